#include "base/SocketInterrupt.h"

#include <mswsock.h>
#include <windows.h>
#include <winsock2.h>

void InterruptSocket(std::intptr_t socket)
{
    if (socket < 0)
        return;
    const auto handle = static_cast<SOCKET>(socket);
    // Shutting the socket down alone wakes no call blocked on it (neither select() nor recv(), under Wine
    // at least), but makes every later recv() and send() fail. The wait under way is an I/O request of the
    // socket's handle: cancelling it ends the call with an error. closesocket() would end it too, but would
    // free the handle's number for another handle before its owner closes it again.
    ::shutdown(handle, SD_BOTH);
    ::CancelIoEx(reinterpret_cast<HANDLE>(handle), nullptr);
    // A layered provider hands out a handle of its own over the base provider's, on which the I/O runs.
    SOCKET base = INVALID_SOCKET;
    DWORD size = 0;
    if (::WSAIoctl(handle, SIO_BASE_HANDLE, nullptr, 0, &base, sizeof base, &size, nullptr, nullptr) == 0
        && base != INVALID_SOCKET && base != handle)
        ::CancelIoEx(reinterpret_cast<HANDLE>(base), nullptr);
}
