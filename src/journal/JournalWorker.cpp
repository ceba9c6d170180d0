/*
 * Runs an owner's loop on one thread and lets others stop it, wait for it or follow its progress.
 * One mutex guards the flags, the counters and the fault, and one condition variable serves both
 * sides, so changes wake all waiters and each rechecks its own condition. Methods taking a Lock
 * rely on the caller holding it through Hold(); Start, Stop and WaitDone lock the mutex themselves
 * and would deadlock if called under it.
 */
#include "JournalWorker.h"

#include "JournalLog.h"

#include <algorithm>
#include <exception>

JournalWorker::JournalWorker(QString name)
    : m_name(std::move(name))
{ }

JournalWorker::~JournalWorker()
{
    // Stop() does not join if RequestStop() came earlier; the owner must then have called Join()
    // or Leave(), since destroying a joinable std::thread terminates the program.
    Stop();
}

bool JournalWorker::Start(std::function<void()> body)
{
    const std::lock_guard lock(m_mutex);
    if (m_started || m_stopping)
        return false;
    m_started = true;
    m_thread = std::thread([this, body = std::move(body)] { Run(body); });
    return true;
}

void JournalWorker::Run(const std::function<void()> &body)
{
    QString fault;
    try {
        body();
    } catch (const std::exception &e) {
        fault = QString::fromLocal8Bit(e.what());
    } catch (...) {
        fault = QStringLiteral("an unknown exception");
    }
    if (!fault.isEmpty())
        LogJournalProblem(
            SystemLogLevel::Error, QStringLiteral("the journal's %1 thread failed: %2").arg(m_name, fault));
    {
        // Set together, so whoever sees Ended() also reads the final fault.
        const std::lock_guard lock(m_mutex);
        m_fault = fault;
        m_ended = true;
    }
    m_wake.notify_all();
}

bool JournalWorker::Stop()
{
    {
        // The lock is released before Join(), because Run needs it to finish.
        const Lock lock(m_mutex);
        if (!m_started || !RequestStop(lock))
            return false;
    }
    Join();
    return true;
}

bool JournalWorker::RequestStop(const Lock &)
{
    if (m_stopping)
        return false;
    m_stopping = true;
    // No Run will set this for a thread that never started, and WaitDone would otherwise keep
    // waiting.
    if (!m_started)
        m_ended = true;
    m_wake.notify_all();
    return true;
}

void JournalWorker::Join()
{
    if (!m_thread.joinable())
        return;
    // A thread that held the last share of its owner ends it on itself, and cannot wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void JournalWorker::Leave(const Lock &)
{
    m_left = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.detach();
}

JournalWorker::Lock JournalWorker::Hold()
{
    return Lock(m_mutex);
}

void JournalWorker::Wake()
{
    m_wake.notify_all();
}

void JournalWorker::Wait(Lock &lock, Clock::time_point until)
{
    // This wait may also end without a wake-up, so the caller must recheck its condition.
    if (until == Clock::time_point::max())
        m_wake.wait(lock);
    else
        m_wake.wait_until(lock, until);
}

bool JournalWorker::Wait(Lock &lock, const std::function<bool()> &ready, Clock::time_point until)
{
    if (until == Clock::time_point::max()) {
        m_wake.wait(lock, ready);
        return true;
    }
    return m_wake.wait_until(lock, until, ready);
}

bool JournalWorker::Started(const Lock &) const
{
    return m_started;
}

bool JournalWorker::Stopping(const Lock &) const
{
    return m_stopping;
}

bool JournalWorker::Ended(const Lock &) const
{
    return m_ended;
}

bool JournalWorker::Left(const Lock &) const
{
    return m_left;
}

std::uint64_t JournalWorker::Ask(const Lock &)
{
    ++m_asked;
    m_wake.notify_all();
    // The new count serves as a ticket: after two requests this returns 3, and WaitDone(3) is met
    // once SetDone reaches 3.
    return m_asked;
}

std::uint64_t JournalWorker::Asked(const Lock &) const
{
    return m_asked;
}

void JournalWorker::SetDone(const Lock &, std::uint64_t done)
{
    // A late, lower report cannot undo progress: 5 followed by 3 stays 5.
    m_done = std::max(m_done, done);
    m_wake.notify_all();
}

std::uint64_t JournalWorker::Done(const Lock &) const
{
    return m_done;
}

QString JournalWorker::Fault(const Lock &) const
{
    return m_fault;
}

bool JournalWorker::WaitDone(std::uint64_t done, Clock::time_point until)
{
    Lock lock(m_mutex);
    // True may also mean that the thread ended or was left, so compare Done() when the work itself
    // matters.
    return Wait(
        lock, [&] { return m_done >= done || m_ended || m_left; }, until);
}
