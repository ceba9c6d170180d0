#pragma once

#include "JournalPlaces.h"

#include <QString>

#include <optional>

// Where the results journal lives, as written in a journal setting:
//   sqlite:PATH            a file; "sqlite:" alone is journal.sqlite in the user's folder of the journal
//                          (JournalPlaces: ~/.local/share/testmark, %LOCALAPPDATA%\testmark)
//   postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE[?host=SOCKET_DIR]
// User, password and database are percent-decoded as libpq does. The password is kept only to hand it to
// the driver; nothing here prints it.
struct JournalUri {
    enum class Kind { Sqlite, Postgresql };

    Kind kind = Kind::Sqlite;
    QString path; // Sqlite: the file
    QString user; // Postgresql: empty means libpq's default (the login name)
    QString password; // Postgresql: empty means libpq's ways (PGPASSWORD, ~/.pgpass or pgpass.conf)
    QString host; // Postgresql: a name or address; empty when only a socket folder is given
    int port = -1; // Postgresql: -1 means the default
    QString database;
    QString socketDir; // Postgresql: the folder of the Unix socket, wins over host
    // Postgresql: every connection setting comes from this URI alone, none from the environment or a
    // service file (a locked machine's journal: the user of the PC must not redirect it).
    bool pinned = false;

    // The URI or, on failure, nothing and a Russian reason in *error (never the password). dataFolder: the
    // user's folder of the journal (JournalPlaces::data), for a bare "sqlite:".
    static std::optional<JournalUri> Parse(
        const QString &text, QString *error, const QString &dataFolder = JournalPlaces::ThisSystem().data);

    // The URI with the password left out, for messages.
    QString Display() const;
};
