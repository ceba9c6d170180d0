#pragma once

#include <QList>
#include <QSettings>
#include <QString>

// Where the journal finds its setting and keeps its files on this system, and how messages name those
// places: JournalPlaces_posix.cpp (the XDG folders, /etc/xdg, the drop folder) or JournalPlaces_windows.cpp
// (the registry, %LOCALAPPDATA%, %TEMP%, the drop folder in %ProgramData%). Tests give places of their own,
// so that nothing they do reaches the real user's or machine's settings and files.
struct JournalPlaces {
    // A place a journal setting is read from through QSettings: a settings file or a registry key, with
    // url= (and at the machine's, locked=) in its group "journal".
    struct Settings {
        QString path; // empty: none
        QSettings::Format format = QSettings::IniFormat;
        QString shown; // for messages, in Russian: "файл настроек …", "раздел реестра …"
    };

    // The administrator's policy (Group Policy's key on Windows), read before any other place: its url= is
    // the setting unless the command line or TESTMARK_JOURNAL gives another, and its locked= locks as the
    // machine's does. None (empty path) on Linux. The program's start-up reads the test folder there too.
    Settings policy;
    // The settings in the order they count after the policy: the user's, then the machine's.
    QList<Settings> settings;
    // The machine's own, which only an administrator can change: its locked= makes its url= the setting and
    // nothing else counts. None (empty path) for a program that only reads the journal.
    Settings machine;
    // The user's own folder of the journal: the spool, and the file a bare "sqlite:" means. Empty when the
    // system knows no such folder (no home folder).
    QString data;
    // The folder that takes the spool when its own place cannot be written. Empty: none.
    QString fallback;
    // The machine's drop folder, which a service of the machine's delivers from. Empty: none, and an attempt
    // not delivered yet stays in the user's spool until the program's next start.
    QString dropFolder;

    static JournalPlaces ThisSystem();
    // A place of settings of this system's kind at `path`: a settings file, a registry key.
    static Settings SettingsAt(const QString &path);
    // The same places without the machine's and the policy's lock, for the teacher's viewer: it only reads
    // the journal, the policy's url= still first.
    JournalPlaces WithoutLock() const;
};

// How the help and the messages name this system's places, in Russian.
struct JournalPlaceNames {
    // Where a user writes the journal's setting: "url= в группе [journal] файла testmark/testmark.conf".
    QString setting;
    // The same for --help, in lines that fit its column.
    QString settingHelp;
    // The user's libpq password file: "~/.pgpass", "%APPDATA%\postgresql\pgpass.conf".
    QString passwordFile;
    // How to keep that file from other users, a sentence; empty where it is the user's alone anyway.
    QString passwordFileGuard;
    // A journal file as a teacher might name one.
    QString exampleFile;
    // Why the user has no folder of the journal (JournalPlaces::data empty).
    QString noDataFolder;

    static const JournalPlaceNames &ThisSystem();
};
