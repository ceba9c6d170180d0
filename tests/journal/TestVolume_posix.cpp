/*
 * Mounts, remounts and detaches a size-limited tmpfs through Linux system calls, which need root.
 */
#include "TestVolume.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

QString MountSmallVolume(const QString &folder, const QString &size)
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to mount a small tmpfs (CI runs as root)");
    // The size goes to tmpfs as a mount option: "64k" becomes "size=64k".
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
            (QStringLiteral("size=") + size).toLatin1().constData())
        != 0)
        return QStringLiteral("this machine does not let root mount a tmpfs");
    return {};
}

bool RemountReadOnly(const QString &folder)
{
    return ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
        == 0;
}

// MNT_DETACH takes the volume out of the tree at once, even while files on it are still open.
void UnmountVolume(const QString &folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
