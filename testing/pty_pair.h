// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: an openpty master/slave pair owned once, with the master side read and written
// through poll so a test never blocks for ever on a device that stays silent.
#pragma once

#include "common/write_fully.h"

#include <chrono>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyPair {
public:
    // Opens the pair; ok() tells whether it worked. The slave fd is kept open too, so the master
    // does not see a hang-up while the code under test reopens the slave by its path.
    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            master_ = slave_ = -1;
            return;
        }
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        slavePath_ = name;
    }

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    PtyPair(PtyPair&& other) noexcept
        : master_(other.master_), slave_(other.slave_), slavePath_(std::move(other.slavePath_))
    {
        other.master_ = other.slave_ = -1;
    }
    PtyPair& operator=(PtyPair&& other) noexcept
    {
        if (this != &other) {
            closeAll();
            master_ = other.master_;
            slave_ = other.slave_;
            slavePath_ = std::move(other.slavePath_);
            other.master_ = other.slave_ = -1;
        }
        return *this;
    }
    ~PtyPair() { closeAll(); }

    bool ok() const { return master_ >= 0; }
    int masterFd() const { return master_; }
    // The pair's own slave fd: tcgetattr on it shows the line settings the code under test made.
    int slaveFd() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    // Closes the test's own slave fd, e.g. so that the master sees a hang-up once the code under
    // test closes its fd too.
    void closeSlave()
    {
        if (slave_ >= 0)
            ::close(slave_);
        slave_ = -1;
    }

    // Every byte the master can read until `quiet` passes with nothing new, or `limit` in all.
    std::string readAvailable(std::chrono::milliseconds quiet = std::chrono::milliseconds(100),
                              std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!readOnce(got, quiet))
                break;
        }
        return got;
    }

    // Reads from the master until `count` bytes have come, or `limit` passes; returns what came.
    std::string readExactly(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readOnce(got, left, count - got.size()))
                break;
        }
        return got;
    }

    // Writes all bytes to the master; false when the pty refused them.
    bool write(std::string_view bytes) const { return writeFully(master_, bytes.data(), bytes.size()) == bytes.size(); }

private:
    // One poll and one read; false on timeout, hang-up or error.
    bool readOnce(std::string& got, std::chrono::milliseconds timeout, std::size_t max = 4096) const
    {
        pollfd fd{master_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
        if (ready <= 0 || !(fd.revents & POLLIN))
            return false;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, max < sizeof buffer ? max : sizeof buffer);
        if (n <= 0)
            return false;
        got.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    void closeAll()
    {
        if (master_ >= 0)
            ::close(master_);
        closeSlave();
        master_ = -1;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
