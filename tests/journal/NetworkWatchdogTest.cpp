// The watchdog that bounds a network step, on a real pair of connected sockets: a read that nothing answers
// ends at the step's deadline (or at the limit set later), and a step it cannot end is reported.

#include "journal/NetworkWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = NetworkWatchdog::Clock;

class NetworkWatchdogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, m_ends), 0); }
    void TearDown() override
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    // Reads from one end, where the other never writes; true when the read returned (the watchdog ended it)
    // within a minute, which only keeps a broken case from hanging.
    bool readEnds(NetworkWatchdog &watchdog, Clock::time_point deadline)
    {
        watchdog.Watch(m_ends[0]);
        watchdog.Begin(deadline);
        auto read = std::async(std::launch::async, [this] {
            char byte = 0;
            return ::recv(m_ends[0], &byte, 1, 0);
        });
        const bool ended = read.wait_for(60s) == std::future_status::ready;
        watchdog.End();
        if (!ended)
            ::shutdown(m_ends[0], SHUT_RDWR);
        return ended && read.get() == 0;
    }

    int m_ends[2] = {-1, -1};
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

TEST_F(NetworkWatchdogTest, AStepThatEndsInTimeLeavesTheConnectionAlone)
{
    NetworkWatchdog watchdog;
    watchdog.Watch(m_ends[0]);
    watchdog.Begin(Clock::now() + 100ms);
    watchdog.End();
    std::this_thread::sleep_for(300ms); // past the ended step's deadline
    ASSERT_EQ(::send(m_ends[1], "x", 1, 0), 1);
    char byte = 0;
    EXPECT_EQ(::recv(m_ends[0], &byte, 1, 0), 1) << "the socket was shut down after its step ended";
}

TEST_F(NetworkWatchdogTest, AStepWithoutASocketIsReportedOnceAfterItsGrace)
{
    std::atomic<int> reported {0};
    NetworkWatchdog watchdog([&] { ++reported; }, 100ms);
    watchdog.Watch(-1); // libpq still connecting: nothing to shut down
    watchdog.Begin(Clock::now() + 100ms);
    const Clock::time_point until = Clock::now() + 60s;
    while (reported == 0 && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    watchdog.End();
    EXPECT_EQ(reported, 1);
}

} // namespace
