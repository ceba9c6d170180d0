#pragma once

#include "JournalWorker.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// Bounds the network steps of one thread's server connection from a thread of its own. A server whose
// process stopped after taking the connection leaves libpq waiting in poll() for good: its machine's kernel
// still acknowledges every packet, so neither TCP keepalives nor tcp_user_timeout end the wait. At a step's
// deadline the watchdog interrupts the connection's socket (base/SocketInterrupt), which ends the wait; the
// step fails as if the server had gone, and the connection is opened again later. It does so again every
// Repeat until the step ends: on Windows an interruption ends only the wait under way, and libpq may be
// just about to begin the next one.
class NetworkWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds Repeat {100};

    // stuck: called on the watchdog's thread, once per step, when a step outlives its deadline by `grace`
    // although the socket was interrupted or none was known (libpq still connecting, or Qt's driver running
    // its own set-up statements before the connection is handed out); none: nothing.
    explicit NetworkWatchdog(std::function<void()> stuck = {}, std::chrono::milliseconds grace = {});

    // The socket of the connection now open (-1: none). Set to -1 before the connection is closed, so that a
    // descriptor number used again is never interrupted.
    void Watch(std::intptr_t socket);
    // A step begins that must end by `deadline` (or by the limit, when that is earlier).
    void Begin(Clock::time_point deadline);
    // The step ended in time or not.
    void End();
    // From now on every step, the one under way included, ends by `deadline` at the latest.
    void Limit(Clock::time_point deadline);

private:
    void Run();

    const std::function<void()> m_stuck;
    const std::chrono::milliseconds m_grace;
    // Under the worker's lock.
    std::intptr_t m_socket = -1;
    bool m_inStep = false;
    bool m_reported = false;
    std::optional<Clock::time_point> m_stepDeadline;
    std::optional<Clock::time_point> m_limit;
    JournalWorker m_worker {QStringLiteral("watchdog")};
};
