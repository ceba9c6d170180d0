/*
 * Always answers with a reason to skip, so the other two functions have no volume to act on.
 */
#include "TestVolume.h"

QString MountSmallVolume(const QString &, const QString &)
{
    return QStringLiteral(
        "Windows lets no test make a small volume of its own (the Linux build's case mounts a "
        "tmpfs)");
}

bool RemountReadOnly(const QString &)
{
    return false;
}

void UnmountVolume(const QString &) { }
