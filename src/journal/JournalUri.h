#pragma once

#include <QString>

#include <optional>

// Where the results journal lives, as written in a journal setting:
//   sqlite:PATH            a file; "sqlite:" alone is $XDG_DATA_HOME/testmark/journal.sqlite
//   postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE[?host=SOCKET_DIR]
// User, password and database are percent-decoded as libpq does. The password is kept only to hand it to
// the driver; nothing here prints it.
struct JournalUri {
    enum class Kind { Sqlite, Postgresql };

    Kind kind = Kind::Sqlite;
    QString path; // Sqlite: the file
    QString user; // Postgresql: empty means libpq's default (the login name)
    QString password; // Postgresql: empty means libpq's ways (PGPASSWORD, ~/.pgpass)
    QString host; // Postgresql: a name or address; empty when only a socket folder is given
    int port = -1; // Postgresql: -1 means the default
    QString database;
    QString socketDir; // Postgresql: the folder of the Unix socket, wins over host

    // The URI or, on failure, nothing and a Russian reason in *error (never the password).
    static std::optional<JournalUri> Parse(const QString &text, QString *error);

    // The URI with the password left out, for messages.
    QString Display() const;
};

// The file a bare "sqlite:" means, and the folder the spool lives in: $XDG_DATA_HOME/testmark.
QString JournalDataDir();
QString DefaultJournalSqlitePath();
