// The watchdog that bounds a network step, on a real pair of connected sockets: a read that nothing answers
// ends at the step's deadline (or at the limit set later), and a step it cannot end is reported.

#include "journal/NetworkWatchdog.h"
#include "TestSockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

using namespace std::chrono_literals;
using Clock = NetworkWatchdog::Clock;

class NetworkWatchdogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_ends.Valid()); }
    // Reads from one end, where the other never writes, on a thread of its own as libpq waits on the
    // journal's; true when the read returned without a byte (the watchdog ended it) within a minute, which
    // only keeps a broken case from hanging.
    bool readEnds(NetworkWatchdog &watchdog, Clock::time_point deadline)
    {
        watchdog.Watch(m_ends.End(0));
        watchdog.Begin(deadline);
        auto read = std::async(std::launch::async, [this] { return m_ends.ReadByte(0); });
        const bool ended = read.wait_for(60s) == std::future_status::ready;
        watchdog.End();
        if (!ended)
            m_ends.Release(0);
        return ended && !read.get();
    }

    SocketPair m_ends;
};

TEST_F(NetworkWatchdogTest, AStepNothingAnswersEndsAtItsDeadline)
{
    NetworkWatchdog watchdog;
    EXPECT_TRUE(readEnds(watchdog, Clock::now() + 200ms));
}

TEST_F(NetworkWatchdogTest, ALimitSetForTheEndCutsAStepWithAFarDeadline)
{
    NetworkWatchdog watchdog;
    watchdog.Limit(Clock::now() + 200ms);
    EXPECT_TRUE(readEnds(watchdog, Clock::now() + 24h)) << "the limit holds for every later step";
}

// libpq waits again and again within one step; an interruption that ends only the wait under way (as on
// Windows) must not let a wait begun after it run on.
TEST_F(NetworkWatchdogTest, AWaitBegunAfterTheDeadlineEndsToo)
{
    NetworkWatchdog watchdog;
    watchdog.Watch(m_ends.End(0));
    watchdog.Begin(Clock::now() + 100ms);
    std::this_thread::sleep_for(300ms); // the deadline has passed, no wait under way
    auto read = std::async(std::launch::async, [this] { return m_ends.ReadByte(0); });
    const bool ended = read.wait_for(60s) == std::future_status::ready;
    watchdog.End();
    if (!ended)
        m_ends.Release(0);
    EXPECT_TRUE(ended && !read.get());
}

TEST_F(NetworkWatchdogTest, AStepThatEndsInTimeLeavesTheConnectionAlone)
{
    NetworkWatchdog watchdog;
    watchdog.Watch(m_ends.End(0));
    watchdog.Begin(Clock::now() + 100ms);
    watchdog.End();
    std::this_thread::sleep_for(300ms); // past the ended step's deadline
    ASSERT_TRUE(m_ends.WriteByte(1));
    EXPECT_TRUE(m_ends.ReadByte(0)) << "the socket was interrupted after its step ended";
}

TEST_F(NetworkWatchdogTest, AStepWithoutASocketIsReportedOnceAfterItsGrace)
{
    std::atomic<int> reported {0};
    NetworkWatchdog watchdog([&] { ++reported; }, 100ms);
    watchdog.Watch(-1); // libpq still connecting: nothing to interrupt
    watchdog.Begin(Clock::now() + 100ms);
    const Clock::time_point until = Clock::now() + 60s;
    while (reported == 0 && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    watchdog.End();
    EXPECT_EQ(reported, 1);
}

} // namespace
