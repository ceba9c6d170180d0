/*
 * Does on Winsock what the test needs from real sockets, with handles held as integers and -1 for
 * none. Both constructors first make sure Winsock is started, then get a loopback listener from
 * the same helper. The pair uses its listener for one connection and drops it, while the silent
 * server keeps its own until destroyed. A failure leaves -1 or port 0 behind, which Valid()
 * reports.
 */
#include "TestSockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Winsock for the process, once: libpq starts it for its own connections only.
bool Started()
{
    // A static local is initialised once even when threads race here, and a failed start is
    // remembered too.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Writes the port only on success, so a caller's 0 still means failure; a listener that could not
// be set up is closed here.
SOCKET Listen(int *port)
{
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return listener;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::closesocket(listener);
        return INVALID_SOCKET;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

} // namespace

// Windows has no socketpair(): two ends of a TCP connection on 127.0.0.1.
SocketPair::SocketPair()
{
    int port = 0;
    const SOCKET listener = Started() ? Listen(&port) : INVALID_SOCKET;
    if (listener == INVALID_SOCKET)
        return;
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (client != INVALID_SOCKET
        && ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        // One thread can do both sides: connect() completes against the listen queue before
        // accept() takes the connection out.
        const SOCKET server = ::accept(listener, nullptr, nullptr);
        if (server != INVALID_SOCKET) {
            m_ends[0] = static_cast<std::intptr_t>(client);
            m_ends[1] = static_cast<std::intptr_t>(server);
        }
    }
    // The ends are set only together, so -1 here means no pair was made and the destructor would
    // not know of this client socket.
    if (m_ends[0] == -1 && client != INVALID_SOCKET)
        ::closesocket(client);
    ::closesocket(listener);
}

SocketPair::~SocketPair()
{
    for (const std::intptr_t end : m_ends) {
        if (end != -1)
            ::closesocket(static_cast<SOCKET>(end));
    }
}

bool SocketPair::ReadByte(int which)
{
    char byte = 0;
    return ::recv(static_cast<SOCKET>(m_ends[which]), &byte, 1, 0) == 1;
}

bool SocketPair::WriteByte(int which)
{
    return ::send(static_cast<SOCKET>(m_ends[which]), "x", 1, 0) == 1;
}

// The null argument cancels whatever this process has pending on the socket, from any thread; the
// waiting recv() fails and ReadByte gives false. Unlike a shutdown, this leaves the connection up.
void SocketPair::Release(int which)
{
    ::CancelIoEx(reinterpret_cast<HANDLE>(static_cast<SOCKET>(m_ends[which])), nullptr);
}

SilentServer::SilentServer()
{
    if (!Started())
        return;
    const SOCKET listener = Listen(&m_port);
    if (listener != INVALID_SOCKET)
        m_listener = static_cast<std::intptr_t>(listener);
}

SilentServer::~SilentServer()
{
    if (m_listener != -1)
        ::closesocket(static_cast<SOCKET>(m_listener));
}

bool SilentServer::DrainOne()
{
    const SOCKET connection = ::accept(static_cast<SOCKET>(m_listener), nullptr, nullptr);
    if (connection == INVALID_SOCKET)
        return false;
    char byte = 0;
    while (::recv(connection, &byte, 1, 0) > 0) { }
    ::closesocket(connection);
    return true;
}
