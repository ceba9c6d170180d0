#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// One thread of the journal (the spool's, delivery's, a watchdog's) with what every such thread needs: one
// lock over the state its owner shares with it, one wake-up for both sides, a stop flag, and two counters of
// work asked for and done that others wait on. The body is the owner's loop; it waits with Wait() and ends
// when it sees Stopping(). An exception that escapes the body ends the thread as if it had returned, and is
// logged, so that nobody waits for it for good.
class JournalWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    // name: what the system log calls the thread, should its body fail.
    explicit JournalWorker(QString name);
    // Stop(): the thread ends before the state its body uses goes, so declare the worker after that state.
    ~JournalWorker();
    JournalWorker(const JournalWorker &) = delete;
    JournalWorker &operator=(const JournalWorker &) = delete;

    // Starts the thread with `body`, once, and not after a stop was asked for. False when it did not start.
    bool Start(std::function<void()> body);
    // Asks the thread to stop and waits until its body returned. False, doing nothing, when it never started
    // or was asked to stop before.
    bool Stop();
    // Asks the thread to stop and wakes it; false when it was asked before. A worker that never started
    // has ended.
    bool RequestStop(const Lock &lock);
    // Waits until the body of a thread asked to stop returned.
    void Join();
    // Under the lock: the owner stops waiting for the thread, which ends by itself, touching only what keeps
    // it alive. Waiters of WaitDone() return.
    void Leave(const Lock &lock);

    // The lock over the worker's state and its owner's shared state.
    Lock Hold();
    // Wakes whoever waits: the thread, and those waiting for it (after a change under Hold()).
    void Wake();
    // Under the lock: waits until woken, or until `until`.
    void Wait(Lock &lock, Clock::time_point until = Clock::time_point::max());
    // Under the lock: waits until `ready` holds, or until `until`; whether it holds.
    bool Wait(
        Lock &lock, const std::function<bool()> &ready, Clock::time_point until = Clock::time_point::max());

    // Under the lock.
    bool Started(const Lock &lock) const;
    bool Stopping(const Lock &lock) const;
    // The body returned (or failed), or the worker was stopped before it started.
    bool Ended(const Lock &lock) const;
    bool Left(const Lock &lock) const;
    // Work asked for: one more; the count so far.
    std::uint64_t Ask(const Lock &lock);
    std::uint64_t Asked(const Lock &lock) const;
    // Work done, as the body counts it: at least `done` now (never less than before).
    void SetDone(const Lock &lock, std::uint64_t done);
    std::uint64_t Done(const Lock &lock) const;
    // What ended the body, when it failed; empty otherwise.
    QString Fault(const Lock &lock) const;

    // Waits until at least `done` is done, the thread ended or was left, or `until`; false on timeout.
    bool WaitDone(std::uint64_t done, Clock::time_point until);

private:
    void Run(const std::function<void()> &body);

    const QString m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_started = false;
    bool m_stopping = false;
    bool m_ended = false;
    bool m_left = false;
    std::uint64_t m_asked = 0;
    std::uint64_t m_done = 0;
    QString m_fault;
    std::thread m_thread;
};
