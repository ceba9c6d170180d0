#include "base/SocketInterrupt.h"

#include <sys/socket.h>

void InterruptSocket(std::intptr_t socket)
{
    // shutdown, not close: the descriptor stays valid for its owner, who closes it when it sees the error.
    if (socket >= 0)
        ::shutdown(static_cast<int>(socket), SHUT_RDWR);
}
