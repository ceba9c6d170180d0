/*
 * Wraps blocking POSIX sockets, with descriptors held as integers and -1 for none. A constructor
 * that fails throws nothing and leaves -1 or port 0, so a caller checks Valid() before the other
 * calls. The destructors close what was opened.
 */
#include "TestSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SocketPair::SocketPair()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
        m_ends[0] = ends[0];
        m_ends[1] = ends[1];
    }
}

SocketPair::~SocketPair()
{
    for (const std::intptr_t end : m_ends) {
        if (end != -1)
            ::close(static_cast<int>(end));
    }
}

bool SocketPair::ReadByte(int which)
{
    char byte = 0;
    return ::recv(static_cast<int>(m_ends[which]), &byte, 1, 0) == 1;
}

bool SocketPair::WriteByte(int which)
{
    return ::send(static_cast<int>(m_ends[which]), "x", 1, 0) == 1;
}

// Shutting down, not closing, wakes a recv() blocked in another thread: it returns 0 and ReadByte
// gives false. The descriptor stays valid until the destructor closes it.
void SocketPair::Release(int which)
{
    ::shutdown(static_cast<int>(m_ends[which]), SHUT_RDWR);
}

SilentServer::SilentServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return;
    m_listener = listener;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so bind() picks a free one and getsockname() writes it back into the
    // address.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(listener, 16) == 0
        && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    if (m_listener != -1)
        ::close(static_cast<int>(m_listener));
}

bool SilentServer::DrainOne()
{
    const int connection = ::accept(static_cast<int>(m_listener), nullptr, nullptr);
    if (connection < 0)
        return false;
    char byte = 0;
    // Bytes are thrown away until recv() gives 0 for a closed connection or -1 for an error;
    // either ends the loop.
    while (::recv(connection, &byte, 1, 0) > 0) { }
    ::close(connection);
    return true;
}
