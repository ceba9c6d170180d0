/*
 * Asks Windows how many handles this process holds open.
 */
#include "OpenHandles.h"

#include <windows.h>

long OpenHandleCount()
{
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return static_cast<long>(count);
}
