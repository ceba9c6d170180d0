/*
 * Replaces the permissions with the owner's alone, adding execute for folders, which cannot be
 * entered without it.
 */
#include "OwnerOnly.h"

#include <QFile>
#include <QFileInfo>

bool MakeOwnerOnly(const QString &path)
{
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFileInfo(path).isDir())
        mode |= QFileDevice::ExeOwner;
    return QFile::setPermissions(path, mode);
}
