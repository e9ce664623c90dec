// Test support: one of our programs as a process in a folder of its own (profile under
// folder/config, data files in folder), its standard output and error drained by threads so it never
// blocks on them, and what it uses (CPU, memory, descriptors) read from /proc.
#pragma once

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn, its standard streams redirected, and lets a test talk to it
// and watch it. Two threads copy its output and error into strings guarded by one mutex and signal
// a shared condition variable on each block and at end of stream. The text waits and the exit wait
// sleep on that variable, so no caller reads a pipe itself. The resource figures come from /proc
// by process id and mean something only until the exit status has been collected.
extern char** environ;

namespace robustness {

class ProgramProcess {
public:
    static constexpr std::chrono::seconds kLimit{10};

    // `withInput`: standard input is a pipe the test writes (closeInput() ends it); else /dev/null.
    ProgramProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   bool withInput = false)
    {
        int in[2] = {-1, -1};
        int out[2];
        int err[2];
        // Close-on-exec keeps the raw pipe ends out of the child and of other programs started
        // meanwhile; the copies made by adddup2 below lack the flag and survive. A stray copy of a
        // write end elsewhere would hold back the end of stream.
        if ((withInput && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.emplace_back(*e);
        }
        env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
        // The pointers refer into the strings of env, so every entry must be added before this
        // point: growing the vector later could move them.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (withInput)
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The child changes folder before the program is executed, so a relative program path
        // would be looked up from `folder`, not from the test's own directory.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        // A spawned process inherits the caller's signal mask; the empty one ensures that the
        // SIGTERM sent by stop() is not held back.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must close its copies of the child's ends: while it held a write end itself,
        // the drain threads would never see end of stream.
        if (withInput) {
            ::close(in[0]);
            input_ = in[1];
        }
        ::close(out[1]);
        ::close(err[1]);
        outDrain_ = std::thread([this, fd = out[0]] { drain(fd, output_, outputEnded_); });
        errDrain_ = std::thread([this, fd = err[0]] { drain(fd, errors_, errorsEnded_); });
    }
    ~ProgramProcess()
    {
        // The order matters: the drain threads finish only at end of stream, so the process is
        // killed before they are joined, and they are joined before the strings and mutex they use
        // are destroyed.
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (outDrain_.joinable())
            outDrain_.join();
        if (errDrain_.joinable())
            errDrain_.join();
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }

    bool type(const std::string& text) const
    {
        return input_ >= 0 && ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void closeInput()
    {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    // True once standard error (or output) holds `text`; false when it did not come within the limit.
    bool waitForError(const std::string& text) { return waitFor(errors_, text); }
    bool waitForOutput(const std::string& text) { return waitFor(output_, text); }

    // The exit status once the process has gone (both pipes ended); empty when it did not in time.
    std::optional<int> exitStatus(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        {
            std::unique_lock lock(mutex_);
            // The lock is held only in this block. On a timeout nothing is reaped, so a later call
            // can still collect the status.
            if (!changed_.wait_for(lock, limit, [&] { return outputEnded_ && errorsEnded_; }))
                return std::nullopt;
        }
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return std::nullopt;
        // The id is forgotten once reaped, since the system may reuse it and the destructor would
        // then kill a stranger.
        pid_ = -1;
        // Death by signal is reported as a shell does: SIGKILL (9) gives 137, SIGTERM (15) gives
        // 143, while a normal exit(3) gives 3.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::optional<int> stop()
    {
        ::kill(pid_, SIGTERM);
        return exitStatus();
    }

    std::string errors()
    {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::string output()
    {
        std::lock_guard lock(mutex_);
        return output_;
    }

    // Run time of all its threads so far.
    std::chrono::nanoseconds cpuTime() const
    {
        long long total = 0;
        std::error_code error;
        for (const auto& task :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            long long ns = 0;
            // The first number in schedstat is the thread's time on the CPU in nanoseconds. A
            // thread that ends before its file is read adds nothing.
            if (schedstat >> ns)
                total += ns;
        }
        return std::chrono::nanoseconds(total);
    }
    long residentKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        }
        return -1;
    }
    int openFds() const
    {
        int count = 0;
        std::error_code error;
        // Stepping with an error code ends the count quietly instead of throwing if the process
        // goes away during the listing.
        for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error);
             it != std::filesystem::directory_iterator(); it.increment(error))
            ++count;
        return count;
    }

private:
    void drain(int fd, std::string& into, bool& ended)
    {
        char block[4096];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            // Taken only after read() returns, so a silent program never keeps the waiting test
            // from the lock.
            std::lock_guard lock(mutex_);
            if (got <= 0) {
                ended = true;
                changed_.notify_all();
                break;
            }
            into.append(block, static_cast<std::size_t>(got));
            changed_.notify_all();
        }
        ::close(fd);
    }
    bool waitFor(const std::string& stream, const std::string& text)
    {
        std::unique_lock lock(mutex_);
        // The search covers everything received so far, so text that came before the call counts
        // at once. The wait also gives up early when both streams have ended, as nothing more can
        // arrive.
        changed_.wait_for(lock, kLimit, [&] {
            return stream.find(text) != std::string::npos || (outputEnded_ && errorsEnded_);
        });
        return stream.find(text) != std::string::npos;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    std::thread outDrain_;
    std::thread errDrain_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // This and the three members below are written by the drain threads and must be touched only
    // under mutex_.
    std::string output_;
    std::string errors_;
    bool outputEnded_ = false;
    bool errorsEnded_ = false;
};

}  // namespace robustness
