/*
 * The thread that uses the connection writes deadlines under the worker's lock and wakes the
 * worker, whose loop sleeps until the nearer of the step's deadline and the overall limit. Past
 * that moment the loop interrupts the socket on each pass until the step is marked as ended.
 */
#include "NetworkWatchdog.h"

#include "base/SocketInterrupt.h"

#include <algorithm>

NetworkWatchdog::NetworkWatchdog(std::function<void()> stuck, std::chrono::milliseconds grace)
    : m_stuck(std::move(stuck))
    , m_grace(grace)
{
    m_worker.Start([this] { Run(); });
}

void NetworkWatchdog::Watch(std::intptr_t socket)
{
    const JournalWorker::Lock lock = m_worker.Hold();
    m_socket = socket;
}

void NetworkWatchdog::Begin(Clock::time_point deadline)
{
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        m_inStep = true;
        m_reported = false;
        m_stepDeadline = deadline;
    }
    m_worker.Wake();
}

void NetworkWatchdog::End()
{
    // No wake is needed: a worker still sleeping towards the old deadline finds no step when it
    // wakes, and waits again.
    const JournalWorker::Lock lock = m_worker.Hold();
    m_inStep = false;
    m_stepDeadline.reset();
}

void NetworkWatchdog::Limit(Clock::time_point deadline)
{
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        // The limit only moves earlier and outlasts steps: 5 s followed by 8 s leaves 5 s.
        m_limit = m_limit ? std::min(*m_limit, deadline) : deadline;
    }
    m_worker.Wake();
}

void NetworkWatchdog::Run()
{
    JournalWorker::Lock lock = m_worker.Hold();
    while (!m_worker.Stopping(lock)) {
        if (!m_inStep) {
            m_worker.Wait(lock);
            continue;
        }
        Clock::time_point deadline = m_stepDeadline.value_or(Clock::time_point::max());
        if (m_limit)
            deadline = std::min(deadline, *m_limit);
        const Clock::time_point now = Clock::now();
        if (now < deadline) {
            m_worker.Wait(lock, deadline);
            continue;
        }
        // Under the lock: Watch(-1) cannot come in between, so the descriptor is still the connection's.
        InterruptSocket(m_socket);
        // With a grace of 250 ms, passes come about 0, 100, 200 and 300 ms after the deadline, and
        // the last one reports.
        if (!m_reported && now - deadline >= m_grace) {
            m_reported = true;
            if (m_stuck) {
                // Unlocked, so the callback may call methods that take this lock. The step may end
                // or change meanwhile, hence the fresh pass afterwards.
                lock.unlock();
                m_stuck();
                lock.lock();
            }
            continue;
        }
        m_worker.Wait(lock, Clock::now() + Repeat);
    }
}
