// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// Sends the same bytes through a pty pair in each direction, then checks that silence reads as
// empty and that a move hands over the open descriptor.
TEST(PtyPair, CarriesBytesBothWaysAndTimesOutOnSilence)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_FALSE(pty.slavePath().empty());
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &tio), 0);
    ::cfmakeraw(&tio);
    // Without raw mode the terminal would translate the carriage return and hold input back until
    // a line ended.
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &tio), 0);

    // The explicit length keeps the zero byte from ending the string.
    const std::string bytes("\xC0\x00\x0D\x0A\xFF", 5);
    ASSERT_TRUE(pty.write(bytes));
    char buffer[5];
    ASSERT_EQ(::read(pty.slaveFd(), buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), bytes);

    ASSERT_EQ(::write(pty.slaveFd(), bytes.data(), bytes.size()), 5);
    EXPECT_EQ(pty.readExactly(5), bytes);
    EXPECT_EQ(pty.readAvailable(std::chrono::milliseconds(20)), "");
}

TEST(PtyPair, MoveLeavesTheSourceEmpty)
{
    PtyPair a;
    ASSERT_TRUE(a.ok());
    const int master = a.masterFd();
    PtyPair b(std::move(a));
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(b.masterFd(), master);
    // F_GETFD fails on a closed descriptor.
    EXPECT_NE(::fcntl(master, F_GETFD), -1);
}

}  // namespace
