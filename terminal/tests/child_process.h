// Test support: a program run as a child with pipes on its standard streams, read through poll with
// a time limit, and its exit awaited on a pidfd, so no test sleeps or blocks for ever.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    // Starts `argv` (searched on PATH) with `env` added to this process's environment.
    ChildProcess(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> env = {})
    {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
        if (pid_ > 0)
            pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }

    ~ChildProcess()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        for (int fd : {stdin_, stdout_, stderr_, pidfd_})
            if (fd >= 0)
                ::close(fd);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    pid_t pid() const { return pid_; }

    bool write(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(stdin_, bytes.data() + done, bytes.size() - done);
            if (put <= 0)
                return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    void closeInput()
    {
        if (stdin_ >= 0)
            ::close(stdin_);
        stdin_ = -1;
    }

    // The next whole line of standard output (without its LF), or nothing when `limit` passes.
    std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return nextLine(stdout_, outBuffer_, limit);
    }
    std::optional<std::string> readErrorLine(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        return nextLine(stderr_, errBuffer_, limit);
    }

    // Waits for the exit; the exit status, or nothing when it did not end within `limit`.
    std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        if (status_)
            return status_;
        pollfd fd{pidfd_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(limit.count())) <= 0)
            return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return std::nullopt;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    // Ends a child that is still running (our own child only) and reaps it.
    void stop()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGTERM);
            if (!waitExit(std::chrono::seconds(5))) {
                ::kill(pid_, SIGKILL);
                waitExit(std::chrono::seconds(5));
            }
        }
    }

private:
    static std::optional<std::string> nextLine(int fd, std::string& buffer, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto lf = buffer.find('\n'); lf != std::string::npos) {
                std::string line = buffer.substr(0, lf);
                buffer.erase(0, lf + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::string outBuffer_, errBuffer_;
    std::optional<int> status_;
};
