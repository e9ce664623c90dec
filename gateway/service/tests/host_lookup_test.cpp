// SPDX-License-Identifier: GPL-3.0-or-later
// The name lookup before a fetch connects: an answer in time, none, and a name server that is silent.
#include "common/stop_flag.h"
#include "gateway/service/host_lookup.h"
#include "testing/moved_clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A name server that does not answer until the test ends, then answers "no such name". The test
// waits for every lookup it started to return, so none is still inside the resolver at exit.
struct SilentResolver {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    HostResolver resolver()
    {
        return [gate = gate](const std::string&, int) -> std::optional<HostAddress> {
            std::unique_lock lock(gate->mutex);
            ++gate->waiting;
            gate->changed.wait(lock, [&] { return gate->open; });
            --gate->waiting;
            gate->changed.notify_all();
            return std::nullopt;
        };
    }
    ~SilentResolver()
    {
        std::unique_lock lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->waiting == 0; });
    }
};

// Once the lookup blocked the worker for as long as the system's resolver cared to take (about two
// minutes for a silent name server), and a stop did not end it.
TEST(HostLookup, ANameServerThatDoesNotAnswerEndsAtTheDeadlineOrAtAStop)
{
    SilentResolver silent;
    HostAddress found;
    MovedClock clock;
    const auto deadline = clock.now() + 10s;
    clock.advance(10s);
    EXPECT_EQ(lookUpHost("quiet.example", 80, deadline, nullptr, found, silent.resolver(), clock),
              LookupEnd::TimedOut);
    StopFlag stop;
    stop.raise();
    EXPECT_EQ(lookUpHost("quiet.example", 80, clock.now() + 10s, &stop, found, silent.resolver()), LookupEnd::Stopped);
}

TEST(HostLookup, AnAnswerInTimeIsTheAddress)
{
    HostAddress found;
    ASSERT_EQ(lookUpHost("localhost", 8080, std::chrono::steady_clock::now() + 10s, nullptr, found), LookupEnd::Found);
    EXPECT_GT(found.length, 0u);
    EXPECT_EQ(lookUpHost("no-such-host.invalid", 80, std::chrono::steady_clock::now() + 10s, nullptr, found),
              LookupEnd::NotFound);
}

}  // namespace
