// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/unique_fd.h"

#include <cerrno>
#include <type_traits>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Follows one descriptor through moves, resets, releases and closes, probing its raw number with
// isOpen to see whether the kernel still has it. F_GETFD changes nothing and fails on a closed
// number. The answer means something only while no later open has reused that number, so the tests
// open nothing between a close and its probe.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

UniqueFd openNull()
{
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

}  // namespace

static_assert(!std::is_copy_constructible_v<UniqueFd> && !std::is_copy_assignable_v<UniqueFd>);

TEST(UniqueFd, ClosesOnceWhenTheLastOwnerGoes)
{
    int raw = -1;
    {
        UniqueFd first = openNull();
        raw = first.get();
        ASSERT_TRUE(first.valid());
        UniqueFd second(std::move(first));
        EXPECT_EQ(first.get(), -1);
        EXPECT_EQ(second.get(), raw);
        UniqueFd third;
        third = std::move(second);
        EXPECT_EQ(second.get(), -1);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(UniqueFd, AssignmentAndResetCloseWhatWasHeld)
{
    UniqueFd held = openNull();
    const int old = held.get();
    // The new descriptor is opened before the assignment closes the old one, so it cannot get the
    // same number and make isOpen(old) true.
    held = openNull();
    EXPECT_FALSE(isOpen(old)) << "the descriptor replaced by a move stays open";
    const int next = held.get();
    held = std::move(held);
    EXPECT_TRUE(isOpen(next)) << "a move onto itself closed the descriptor";
    held.reset();
    EXPECT_FALSE(isOpen(next));
    EXPECT_FALSE(held.valid());
}

TEST(UniqueFd, ReleaseHandsOverAndCloseReportsFailure)
{
    UniqueFd held = openNull();
    const int raw = held.release();
    EXPECT_FALSE(held.valid());
    EXPECT_TRUE(isOpen(raw));
    UniqueFd again(raw);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(isOpen(raw));
    EXPECT_TRUE(again.close()) << "closing an empty owner is no failure";
    // Nothing is behind this number any more, so close(2) has to fail.
    UniqueFd stale(raw);  // already closed behind the owner's back
    errno = 0;
    EXPECT_FALSE(stale.close());
    EXPECT_EQ(errno, EBADF);
    // close() empties the owner before calling close(2), so even after a failure the destructor
    // has nothing left to close.
    EXPECT_FALSE(stale.valid());
}
