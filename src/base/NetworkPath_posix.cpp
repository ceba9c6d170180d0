/*
 * Answers false without looking at the path or the disk.
 */
#include "NetworkPath.h"

bool IsNetworkPath(const QString &)
{
    return false;
}
