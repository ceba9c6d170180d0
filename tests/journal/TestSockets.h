#pragma once

#include <cstdint>

// Real sockets for the journal's network cases, on this system's calls (TestSockets_posix.cpp,
// TestSockets_windows.cpp): a connected pair, and a server that takes connections and never answers.
class SocketPair {
public:
    SocketPair();
    ~SocketPair();
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;

    bool Valid() const { return m_ends[0] != -1 && m_ends[1] != -1; }
    std::intptr_t End(int which) const { return m_ends[which]; }
    // Waits for a byte on one end: true when one came, false when the read ended without one (the
    // connection shut down, the wait cancelled).
    bool ReadByte(int which);
    bool WriteByte(int which);
    // Ends a read still waiting on that end, when a case failed.
    void Release(int which);

private:
    std::intptr_t m_ends[2] = {-1, -1};
};

// Listens on 127.0.0.1 at a free port and says nothing to whoever connects.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool Valid() const { return m_port != 0; }
    int Port() const { return m_port; }
    // Takes the first connection and reads it until the other side has closed it; false when none came.
    bool DrainOne();

private:
    std::intptr_t m_listener = -1;
    int m_port = 0;
};
