// SPDX-License-Identifier: GPL-3.0-or-later
// Writing every byte to a file, pipe, pty or socket, past short writes and interruptions.
#pragma once

#include <cstddef>

// Writes until all `size` bytes are out or the fd refuses the rest (an error, a full non-blocking
// fd, a gone peer); returns how many went out, so a caller can keep the rest for later. errno
// tells why when fewer than `size` went (0 when the fd took nothing yet gave no error).
// writeFully is for files, pipes and ptys (write); sendFully for sockets (send without SIGPIPE).
// Each costs one system call when the fd takes all at once: the caller, who opened the fd, says
// which it is rather than a failing call finding out on every write.
std::size_t writeFully(int fd, const void* data, std::size_t size);
std::size_t sendFully(int fd, const void* data, std::size_t size);
