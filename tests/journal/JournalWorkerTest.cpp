// The thread every part of the journal runs its loop on: a body that counts work asked for as done, woken
// by its owner, stopped while it waits or while it is busy, failing, or left to end by itself.

#include "journal/JournalWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Clock = JournalWorker::Clock;
using Lock = JournalWorker::Lock;

// Bounds a wait that should end at once, so that a broken case fails rather than hangs.
Clock::time_point Soon()
{
    return Clock::now() + 60s;
}

// A body as the journal's are: does what was asked, counting it done, until it is stopped.
class Counter {
public:
    explicit Counter(JournalWorker &worker)
        : m_worker(worker)
    { }

    void operator()()
    {
        Lock lock = m_worker.Hold();
        for (;;) {
            m_worker.Wait(
                lock, [&] { return m_worker.Stopping(lock) || m_worker.Asked(lock) > m_worker.Done(lock); });
            if (m_worker.Stopping(lock))
                return;
            m_worker.SetDone(lock, m_worker.Asked(lock));
        }
    }

private:
    JournalWorker &m_worker;
};

TEST(JournalWorkerTest, WorkAskedForBeforeAndAfterTheStartIsDone)
{
    JournalWorker worker(QStringLiteral("test"));
    std::uint64_t first = 0;
    {
        const Lock lock = worker.Hold();
        first = worker.Ask(lock);
    }
    ASSERT_TRUE(worker.Start(Counter(worker)));
    EXPECT_FALSE(worker.Start(Counter(worker))) << "a second start";
    EXPECT_TRUE(worker.WaitDone(first, Soon()));
    std::uint64_t second = 0;
    {
        const Lock lock = worker.Hold();
        second = worker.Ask(lock);
    }
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(worker.WaitDone(second, Soon()));
    EXPECT_TRUE(worker.Stop());
    EXPECT_FALSE(worker.Stop()) << "a second stop";
    const Lock lock = worker.Hold();
    EXPECT_TRUE(worker.Ended(lock));
    EXPECT_TRUE(worker.Fault(lock).isEmpty());
}

TEST(JournalWorkerTest, AWaitForWorkNotDoneEndsAtItsTime)
{
    JournalWorker worker(QStringLiteral("test"));
    ASSERT_TRUE(worker.Start([&] {
        Lock lock = worker.Hold();
        worker.Wait(lock, [&] { return worker.Stopping(lock); });
    }));
    EXPECT_FALSE(worker.WaitDone(1, Clock::now() + 50ms));
}

// The owner changes what it shares under the lock and wakes the thread, which waits for it.
TEST(JournalWorkerTest, TheThreadWokenByItsOwnerSeesTheChange)
{
    JournalWorker worker(QStringLiteral("test"));
    int shared = 0;
    int seen = 0;
    ASSERT_TRUE(worker.Start([&] {
        Lock lock = worker.Hold();
        worker.Wait(lock, [&] { return shared != 0; });
        seen = shared;
    }));
    {
        const Lock lock = worker.Hold();
        shared = 42;
    }
    worker.Wake();
    EXPECT_TRUE(worker.WaitDone(1, Soon())) << "the thread ended";
    EXPECT_EQ(seen, 42);
    EXPECT_TRUE(worker.Stop()) << "a thread that ended by itself is stopped all the same";
}

TEST(JournalWorkerTest, AStopWhileTheThreadWaitsEndsItsWait)
{
    JournalWorker worker(QStringLiteral("test"));
    std::promise<void> waiting;
    bool sawStop = false;
    ASSERT_TRUE(worker.Start([&] {
        Lock lock = worker.Hold();
        waiting.set_value();
        worker.Wait(lock, [&] { return worker.Stopping(lock); });
        sawStop = true;
    }));
    waiting.get_future().wait();
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(sawStop);
}

// A stop asked for in the middle of a piece of work waits for it: nothing the body was doing is cut off.
TEST(JournalWorkerTest, AStopWhileTheThreadIsBusyWaitsForTheWork)
{
    JournalWorker worker(QStringLiteral("test"));
    std::promise<void> busy;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished {false};
    ASSERT_TRUE(worker.Start([&] {
        busy.set_value();
        released.wait();
        finished = true;
    }));
    busy.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { return worker.Stop(); });
    {
        Lock lock = worker.Hold();
        ASSERT_TRUE(worker.Wait(
            lock, [&] { return worker.Stopping(lock); }, Soon()));
        EXPECT_FALSE(worker.Ended(lock)) << "stopping, but the work is still under way";
    }
    release.set_value();
    EXPECT_TRUE(stopped.get());
    EXPECT_TRUE(finished);
}

struct Fault {
    const char *name;
    std::function<void()> thrown;
    const char *logged;
};

void PrintTo(const Fault &fault, std::ostream *os)
{
    *os << fault.name;
}

class JournalWorkerFaultTest : public testing::TestWithParam<Fault> { };

// A body that fails ends its thread as one that returned: those who wait for its work are not kept waiting,
// and the failure is kept.
TEST_P(JournalWorkerFaultTest, AFailedBodyEndsItsThreadAndIsKept)
{
    JournalWorker worker(QStringLiteral("test"));
    ASSERT_TRUE(worker.Start(GetParam().thrown));
    EXPECT_TRUE(worker.WaitDone(1, Soon())) << "a wait for work it will never do";
    {
        const Lock lock = worker.Hold();
        EXPECT_TRUE(worker.Ended(lock));
        EXPECT_EQ(worker.Fault(lock), QString::fromLatin1(GetParam().logged));
    }
    EXPECT_TRUE(worker.Stop());
}

const Fault FailingBodies[] = {
    {"StandardException", [] { throw std::runtime_error("the disk is gone"); }, "the disk is gone"},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
    {"SomethingElse", [] { throw 7; }, "an unknown exception"},
};

INSTANTIATE_TEST_SUITE_P(Faults, JournalWorkerFaultTest, testing::ValuesIn(FailingBodies),
    [](const testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

TEST(JournalWorkerTest, AWorkerStoppedBeforeItStartedHasEndedAndNeverStarts)
{
    JournalWorker worker(QStringLiteral("test"));
    EXPECT_FALSE(worker.Stop()) << "nothing to stop";
    {
        const Lock lock = worker.Hold();
        EXPECT_TRUE(worker.RequestStop(lock));
        EXPECT_FALSE(worker.RequestStop(lock)) << "asked before";
        EXPECT_TRUE(worker.Ended(lock));
    }
    bool ran = false;
    EXPECT_FALSE(worker.Start([&] { ran = true; }));
    EXPECT_TRUE(worker.WaitDone(1, Soon()));
    EXPECT_FALSE(ran);
}

// Left behind, the thread goes on alone, kept alive by what its body holds, and ends by itself later.
TEST(JournalWorkerTest, AThreadLeftBehindEndsByItselfAfterItsOwnerLetGo)
{
    struct Owner {
        std::promise<void> *gone = nullptr;
        JournalWorker worker {QStringLiteral("test")};
        ~Owner() { gone->set_value(); }
    };
    std::promise<void> gone;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    auto owner = std::make_shared<Owner>();
    owner->gone = &gone;
    ASSERT_TRUE(owner->worker.Start([owner, released] { released.wait(); }));
    {
        const Lock lock = owner->worker.Hold();
        EXPECT_TRUE(owner->worker.RequestStop(lock));
        owner->worker.Leave(lock);
    }
    EXPECT_TRUE(owner->worker.WaitDone(1, Soon())) << "a wait for a thread left behind";
    std::future<void> hasGone = gone.get_future();
    owner.reset();
    EXPECT_NE(hasGone.wait_for(0s), std::future_status::ready) << "the thread still holds its owner";
    release.set_value();
    hasGone.wait();
}

} // namespace
