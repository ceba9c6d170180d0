#include "JournalPlaces.h"

#include <QDir>
#include <QStandardPaths>

JournalPlaces::Settings JournalPlaces::SettingsAt(const QString &path)
{
    // The 64-bit view of the registry, where the package (an x64 MSI) writes the machine's setting and where
    // Group Policy Preferences put it, whichever program reads it.
    return {path, QSettings::Registry64Format, QStringLiteral("раздел реестра %1\\journal").arg(path)};
}

JournalPlaces JournalPlaces::ThisSystem()
{
    JournalPlaces places;
    // Where Group Policy's administrative template writes, which no user may change.
    places.policy = SettingsAt(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\testmark"));
    places.policy.shown = QStringLiteral("групповая политика, %1").arg(places.policy.shown);
    // The user's key, then the machine's, which only administrators may change.
    places.settings << SettingsAt(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\testmark"))
                    << SettingsAt(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\testmark"));
    places.machine = places.settings.last();
    // %LOCALAPPDATA%\testmark: the user's alone, and kept on this PC when the profile roams.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        places.data = data + QStringLiteral("/testmark");
    // The user's own temporary folder (%TEMP%).
    const QString temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!temporary.isEmpty())
        places.fallback = temporary + QStringLiteral("/testmark");
    // The machine's drop folder, which the package makes for its delivery service: it outlives a profile that
    // is wiped or restored at logoff. Without the package it is not there, and what is not delivered waits in
    // the user's spool for the next start.
    const QString common = qEnvironmentVariable("ProgramData");
    if (!common.isEmpty())
        places.dropFolder = QDir::fromNativeSeparators(common) + QStringLiteral("/testmark/Доставка");
    return places;
}

const JournalPlaceNames &JournalPlaceNames::ThisSystem()
{
    static const JournalPlaceNames names {
        QStringLiteral("значение url раздела реестра HKEY_CURRENT_USER\\SOFTWARE\\testmark\\journal "
                       "(для всех пользователей — HKEY_LOCAL_MACHINE\\SOFTWARE\\testmark\\journal)"),
        QStringLiteral("значение url в реестре:\nHKEY_CURRENT_USER\\SOFTWARE\\testmark\\journal, затем\n"
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\testmark\\journal"),
        QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf"),
        QString(), // in the user's own profile, which other users cannot read
        QStringLiteral("D:\\Журнал\\journal.sqlite"),
        QStringLiteral("не найдена папка данных пользователя (%LOCALAPPDATA%)"),
    };
    return names;
}
