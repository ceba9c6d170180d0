#include "JournalPlaces.h"

#include <QDir>
#include <QStandardPaths>

JournalPlaces::Settings JournalPlaces::SettingsAt(const QString &path)
{
    return {path, QSettings::IniFormat, QStringLiteral("файл настроек %1").arg(path)};
}

JournalPlaces JournalPlaces::ThisSystem()
{
    JournalPlaces places;
    // testmark/testmark.conf in the user's folder ($XDG_CONFIG_HOME, else ~/.config), then in the system's
    // ($XDG_CONFIG_DIRS, else /etc/xdg). Named .conf, which QSettings would call .ini in IniFormat.
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        places.settings << SettingsAt(folder + QStringLiteral("/testmark/testmark.conf"));
    // The machine's own file, whatever XDG_CONFIG_DIRS says: only root writes /etc.
    places.machine = SettingsAt(QStringLiteral("/etc/xdg/testmark/testmark.conf"));
    // $XDG_DATA_HOME/testmark, else ~/.local/share/testmark; without a home folder Qt would take "/", which
    // is nobody's.
    if (QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME"))
        || QDir::isAbsolutePath(qEnvironmentVariable("HOME")))
        places.data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/testmark");
    // The runtime folder is the user's alone (Qt checks its owner and mode, or makes one under /tmp), and on
    // a file system of its own.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        places.fallback = runtime + QStringLiteral("/testmark");
    // Made by the Debian package for testmark-deliver: /var whatever the install prefix.
    places.dropFolder = QStringLiteral(TESTMARK_DROP_FOLDER);
    return places;
}

const JournalPlaceNames &JournalPlaceNames::ThisSystem()
{
    static const JournalPlaceNames names {
        QStringLiteral("url= в группе [journal] файла testmark/testmark.conf"),
        QStringLiteral("url= в [journal] файла testmark/testmark.conf"),
        QStringLiteral("~/.pgpass"),
        QStringLiteral("Закройте его от других: chmod 600 ~/.pgpass."),
        QStringLiteral("/home/teacher/journal.sqlite"),
        QStringLiteral("не задана домашняя папка (переменная HOME)"),
    };
    return names;
}
