// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/unique_fd.h"
#include "common/write_fully.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs writeFully and sendFully against real pipes and socket pairs, then reads back what arrived.
// Both ends are non-blocking, so a full buffer ends a write with EAGAIN, and drain returns on an
// empty one instead of waiting while the writer is still open.
struct Pair {
    UniqueFd reader;
    UniqueFd writer;
};

Pair pipePair()
{
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    // pipe2 puts the read end in fds[0], which matches the member order of Pair; the two ends of a
    // socket pair are interchangeable.
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

Pair socketPair()
{
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::string drain(int fd)
{
    std::string got;
    char buffer[4096];
    // Ends on 0, when the writer is closed, or on -1, which is EAGAIN once everything has been
    // read.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

}  // namespace

TEST(WriteFully, EveryByteReachesPipesAndSockets)
{
    const std::string text = "GATE-5>USER:hello\r";
    Pair pipe = pipePair();
    EXPECT_EQ(writeFully(pipe.writer.get(), text.data(), text.size()), text.size());
    EXPECT_EQ(drain(pipe.reader.get()), text);
    Pair socket = socketPair();
    EXPECT_EQ(sendFully(socket.writer.get(), text.data(), text.size()), text.size());
    EXPECT_EQ(drain(socket.reader.get()), text);
}

TEST(WriteFully, AFullFdTakesWhatFitsAndTheCountSaysHowMuch)
{
    Pair pair = pipePair();
    const std::string big(1 << 20, 'x');  // more than any pipe buffer
    const std::size_t put = writeFully(pair.writer.get(), big.data(), big.size());
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_GT(put, 0u);
    EXPECT_LT(put, big.size());
    EXPECT_EQ(drain(pair.reader.get()).size(), put);
}

TEST(WriteFully, AGoneSocketPeerIsAShortWriteNotSigpipe)
{
    Pair pair = socketPair();
    // With the other end closed before the send, the kernel answers EPIPE; without MSG_NOSIGNAL in
    // sendFully, SIGPIPE would end the test process.
    pair.reader.reset();
    const char byte = 'x';
    EXPECT_EQ(sendFully(pair.writer.get(), &byte, 1), 0u);
    EXPECT_EQ(errno, EPIPE);
}
