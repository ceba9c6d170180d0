#pragma once

#include <QString>

// A folder on a small volume of its own, for a spool or journal on a full or read-only disk: a tmpfs that
// root mounts on Linux (TestVolume_posix.cpp). Windows lets no test make one (TestVolume_windows.cpp).
// Mount: empty when done, else why not, for the case to skip with.
QString MountSmallVolume(const QString &folder, const QString &size);
bool RemountReadOnly(const QString &folder);
void UnmountVolume(const QString &folder);
