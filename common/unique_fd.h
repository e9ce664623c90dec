// SPDX-License-Identifier: GPL-3.0-or-later
// One owner for one file descriptor: closed when the owner goes, never twice, never copied.
#pragma once

#include <utility>

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    // The source is left empty (-1), so only the new owner closes.
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it; the caller owns it from here.
    int release() { return std::exchange(fd_, -1); }
    // Closes what is held (if anything) and takes `fd`.
    void reset(int fd = -1);
    // Closes now and says whether close(2) succeeded (errno tells why not); true when empty.
    // A writer that must know its data reached the file asks this instead of leaving it to the owner.
    bool close();

private:
    int fd_ = -1;
};
