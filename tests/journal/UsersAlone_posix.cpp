/*
 * Compares the permissions exactly, so a missing bit fails as well as an extra one.
 */
#include "UsersAlone.h"

#include <QFileInfo>
#include <gtest/gtest.h>

void ExpectTheUsersAlone(const QString &path, SpoolPart part)
{
    QFileDevice::Permissions mode = QFileDevice::ReadUser | QFileDevice::WriteUser;
    if (part == SpoolPart::Folder)
        mode |= QFileDevice::ExeUser;
    // The mask drops Qt's separate owner bits (0x7000) and keeps those of user, group and others.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0FFF, mode) << path.toStdString();
}
