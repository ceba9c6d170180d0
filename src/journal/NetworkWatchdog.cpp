#include "NetworkWatchdog.h"

#include "base/SocketInterrupt.h"

#include <algorithm>

NetworkWatchdog::NetworkWatchdog(std::function<void()> stuck, std::chrono::milliseconds grace)
    : m_stuck(std::move(stuck))
    , m_grace(grace)
    , m_thread([this] { Run(); })
{ }

NetworkWatchdog::~NetworkWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void NetworkWatchdog::Watch(std::intptr_t socket)
{
    const std::lock_guard lock(m_mutex);
    m_socket = socket;
}

void NetworkWatchdog::Begin(Clock::time_point deadline)
{
    {
        const std::lock_guard lock(m_mutex);
        m_inStep = true;
        m_reported = false;
        m_stepDeadline = deadline;
    }
    m_wake.notify_all();
}

void NetworkWatchdog::End()
{
    const std::lock_guard lock(m_mutex);
    m_inStep = false;
    m_stepDeadline.reset();
}

void NetworkWatchdog::Limit(Clock::time_point deadline)
{
    {
        const std::lock_guard lock(m_mutex);
        m_limit = m_limit ? std::min(*m_limit, deadline) : deadline;
    }
    m_wake.notify_all();
}

void NetworkWatchdog::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_inStep) {
            m_wake.wait(lock);
            continue;
        }
        Clock::time_point deadline = m_stepDeadline.value_or(Clock::time_point::max());
        if (m_limit)
            deadline = std::min(deadline, *m_limit);
        const Clock::time_point now = Clock::now();
        if (now < deadline) {
            m_wake.wait_until(lock, deadline);
            continue;
        }
        // Under the lock: Watch(-1) cannot come in between, so the descriptor is still the connection's.
        InterruptSocket(m_socket);
        if (!m_reported && now - deadline >= m_grace) {
            m_reported = true;
            if (m_stuck) {
                lock.unlock();
                m_stuck();
                lock.lock();
            }
            continue;
        }
        m_wake.wait_for(lock, kRepeat);
    }
}
