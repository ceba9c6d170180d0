// The journal's places on Windows: the machine's setting is read where the package writes it, and the
// user's folder is the profile's local one.

#include "journal/JournalPlaces.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(JournalPlacesOfThisSystem, TheMachinesSettingIsReadWhereThePackageWritesIt)
{
    const JournalPlaces places = JournalPlaces::ThisSystem();
    ASSERT_EQ(places.settings.size(), 2);
    EXPECT_EQ(places.settings.at(0).path, QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\testmark"));
    EXPECT_EQ(places.machine.path, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\testmark"));
    EXPECT_EQ(places.settings.at(1).path, places.machine.path);
    EXPECT_EQ(places.machine.format, QSettings::Registry64Format) << "an x64 package writes the 64-bit view";
    // Group Policy's key, which the administrative template writes.
    EXPECT_EQ(places.policy.path, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\testmark"));
    EXPECT_EQ(places.policy.format, QSettings::Registry64Format);

    QFile package(QStringLiteral(TESTMARK_PACKAGE_SOURCE));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly)) << package.fileName().toStdString();
    const QByteArray source = package.readAll();
    for (const char *value : {"url", "locked"}) {
        const QByteArray written
            = QByteArray("Root=\"HKLM\" Key=\"SOFTWARE\\testmark\\journal\" Name=\"") + value + '"';
        EXPECT_TRUE(source.contains(written)) << written.constData();
    }
}

// The user's folder may go with the profile at logoff; the drop folder is the machine's, where the package
// makes it for its service.
TEST(JournalPlacesOfThisSystem, TheUsersFolderIsOnThisPcAndTheDropFolderIsTheMachines)
{
    const JournalPlaces places = JournalPlaces::ThisSystem();
    EXPECT_TRUE(QDir::isAbsolutePath(places.data)) << places.data.toStdString();
    EXPECT_TRUE(places.data.endsWith(QStringLiteral("/testmark")));
    EXPECT_FALSE(places.fallback.isEmpty());
    EXPECT_NE(places.fallback, places.data);
    const QString common = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData"));
    ASSERT_FALSE(common.isEmpty());
    EXPECT_EQ(places.dropFolder, common + QStringLiteral("/testmark/Доставка"));
}

} // namespace
