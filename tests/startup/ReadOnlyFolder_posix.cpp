#include "ReadOnlyFolder.h"

#include "TestVolume.h"

#include <QFile>

#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QString &folder)
    : m_folder(folder)
{
    if (::geteuid() == 0) {
        m_skip = MountSmallVolume(folder, QStringLiteral("1m"));
        m_mounted = m_skip.isEmpty();
    }
}

bool ReadOnlyFolder::Seal(const QString &file)
{
    m_file = file;
    m_sealed = m_mounted ? RemountReadOnly(m_folder)
                         : QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return m_sealed;
}

void ReadOnlyFolder::Open()
{
    if (m_mounted) {
        UnmountVolume(m_folder);
        m_mounted = false;
    } else if (m_sealed) {
        QFile::setPermissions(
            m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_sealed = false;
}
