// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a program run as a child process with pipes on its standard streams. Every read and
// wait is a poll with a time limit, and every wait takes in what both streams carry meanwhile, so the
// child never blocks on a full pipe while the test waits for something else from it.
#pragma once

#include "common/write_fully.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// How the child starts, e.g. ChildSetup().withEnv("XDG_CONFIG_HOME", folder).inFolder(folder).
struct ChildSetup {
    std::vector<std::pair<std::string, std::string>> env;  // set in the child, over this process's own
    std::string folder;                                     // the child's working folder; empty: ours
    bool input = true;                                      // standard input a pipe; false: /dev/null
    bool errorsToOutput = false;                            // standard error into the output pipe

    ChildSetup& withEnv(std::string name, std::string value)
    {
        env.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    ChildSetup& inFolder(std::string path)
    {
        folder = std::move(path);
        return *this;
    }
    ChildSetup& withoutInput()
    {
        input = false;
        return *this;
    }
    ChildSetup& withErrorsInOutput()
    {
        errorsToOutput = true;
        return *this;
    }
};

// The words that run `program`: a cross build's own programs run through the emulator that runs its
// tests, the build machine's tools as they are. For a command line that a shell runs, too.
inline std::vector<std::string> programCommand(const std::string& program)
{
#ifdef CORVINA_TEST_EMULATOR
    if (program.starts_with(CORVINA_TEST_BUILD_DIR "/"))
        return {CORVINA_TEST_EMULATOR, program};
#endif
    return {program};
}

class ChildProcess {
public:
    static constexpr std::chrono::milliseconds kLimit{10'000};

    // Starts `argv` (a bare name is searched on PATH).
    explicit ChildProcess(std::vector<std::string> argv, const ChildSetup& setup = {})
    {
        int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
        if ((setup.input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
            (!setup.errorsToOutput && ::pipe2(err, O_CLOEXEC) != 0)) {
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                closeFd(fd);
            return;
        }
        // Built before the spawn: the test may run threads, so the child does nothing but exec.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& added : setup.env)
                replaced = replaced || entry.starts_with(added.first + "=");
            if (!replaced)
                env.push_back(entry);
        }
        for (const auto& [name, value] : setup.env)
            env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (!argv.empty()) {
            std::vector<std::string> command = programCommand(argv[0]);
            argv.insert(argv.begin(), command.begin(), command.end() - 1);
        }
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (setup.input)
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, setup.errorsToOutput ? out[1] : err[1], STDERR_FILENO);
        if (!setup.folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {in[0], out[1], err[1]})
            closeFd(fd);
        input_ = in[1];
        out_.fd = out[0];
        err_.fd = err[0];
        err_.ended = setup.errorsToOutput;
        if (pid_ > 0)
            pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }

    ~ChildProcess()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, out_.fd, err_.fd, pidfd_})
            closeFd(fd);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    pid_t pid() const { return pid_; }

    // Sends `number` while the child has not been reaped (so never to a reused pid).
    void signal(int number) const
    {
        if (pid_ > 0 && !status_)
            ::kill(pid_, number);
    }

    // Writes all of `bytes` to its standard input; false when the pipe took them not.
    bool write(const std::string& bytes) { return writeFully(input_, bytes.data(), bytes.size()) == bytes.size(); }
    void closeInput() { closeFd(input_); }

    // The next whole line of standard output or error (without its LF); nothing when `limit` passes
    // or the stream ends first.
    std::optional<std::string> readLine(std::chrono::milliseconds limit = kLimit) { return nextLine(out_, limit); }
    std::optional<std::string> readErrorLine(std::chrono::milliseconds limit = kLimit)
    {
        return nextLine(err_, limit);
    }

    // The next `count` bytes of standard output, or fewer when `limit` passes or the stream ends.
    std::string readBytes(std::size_t count, std::chrono::milliseconds limit = kLimit)
    {
        waitUntil([&] { return out_.text.size() - out_.at >= count; }, limit, false);
        std::string bytes = out_.text.substr(out_.at, count);
        out_.at += bytes.size();
        return bytes;
    }

    // True once everything standard output (error) has carried holds `text`.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit = kLimit)
    {
        return waitUntil([&] { return out_.text.find(text) != std::string::npos; }, limit, false);
    }
    bool waitForError(const std::string& text, std::chrono::milliseconds limit = kLimit)
    {
        return waitUntil([&] { return err_.text.find(text) != std::string::npos; }, limit, false);
    }

    // Everything the stream has carried so far, lines already read included.
    std::string output()
    {
        collect();
        return out_.text;
    }
    std::string errors()
    {
        collect();
        return err_.text;
    }

    // Takes in what waits in the pipes, without waiting; for a test that waits on something else
    // while the child writes much.
    void collect()
    {
        while (pump(0, false)) {
        }
    }

    // Waits for the exit; the exit status (128 + the signal's number for a signal), or nothing when
    // it did not end within `limit`.
    std::optional<int> waitExit(std::chrono::milliseconds limit = kLimit)
    {
        waitUntil([&] { return reaped(); }, limit, true);
        return status_;
    }
    bool running() { return started() && !waitExit(std::chrono::milliseconds(0)); }

    // SIGTERM, and its exit status; SIGKILL when it did not end within the limit (then nothing).
    std::optional<int> stop()
    {
        if (status_ || pid_ <= 0)
            return status_;
        ::kill(pid_, SIGTERM);
        if (const auto status = waitExit())
            return status;
        ::kill(pid_, SIGKILL);
        waitExit();
        return std::nullopt;
    }

private:
    struct Stream {
        int fd = -1;
        std::string text;    // all it has carried
        std::size_t at = 0;  // what readLine and readBytes have taken of it
        bool ended = false;
    };

    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    static std::optional<std::string> takeLine(Stream& stream)
    {
        const auto lf = stream.text.find('\n', stream.at);
        if (lf == std::string::npos)
            return std::nullopt;
        std::string line = stream.text.substr(stream.at, lf - stream.at);
        stream.at = lf + 1;
        return line;
    }
    std::optional<std::string> nextLine(Stream& stream, std::chrono::milliseconds limit)
    {
        waitUntil([&] { return stream.text.find('\n', stream.at) != std::string::npos; }, limit, false);
        return takeLine(stream);
    }

    bool reaped()
    {
        if (status_)
            return true;
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_)
            return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    // Until `done`, taking in output; false when `limit` passes first or nothing more can come.
    template <class Done>
    bool waitUntil(Done done, std::chrono::milliseconds limit, bool onExit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done())
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (!pump(left.count() > 0 ? static_cast<int>(left.count()) : 0, onExit))
                return done();
        }
    }

    // One poll of the open streams (and of the exit, with `onExit`), then one read of each that is
    // ready; false when nothing was ready within `timeout` or nothing is left to wait on.
    bool pump(int timeout, bool onExit)
    {
        pollfd fds[3];
        Stream* streams[3] = {};
        nfds_t n = 0;
        for (Stream* s : {&out_, &err_}) {
            if (!s->ended && s->fd >= 0) {
                streams[n] = s;
                fds[n++] = {s->fd, POLLIN, 0};
            }
        }
        if (onExit && pidfd_ >= 0 && !status_)
            fds[n++] = {pidfd_, POLLIN, 0};
        if (n == 0)
            return false;
        int ready = 0;
        do
            ready = ::poll(fds, n, timeout);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return false;
        for (nfds_t i = 0; i < n; ++i) {
            if (!streams[i] || fds[i].revents == 0)
                continue;
            char block[4096];
            const ssize_t got = ::read(fds[i].fd, block, sizeof block);
            if (got > 0)
                streams[i]->text.append(block, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                streams[i]->ended = true;
        }
        return true;
    }

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int input_ = -1;
    Stream out_, err_;
    std::optional<int> status_;
};
