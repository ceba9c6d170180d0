#pragma once

// A server's journal for the viewer's benchmarks: a database of its own on the benchmark's PostgreSQL
// server, with the journal layer's own schema, filled as JournalFill.h fills an SQLite file.

#include "JournalFill.h"
#include "PostgresServer.h"

#include <QElapsedTimer>

// Prints how long the filling took; false, having said why, when the journal could not be made.
inline bool FillServer(PostgresServer &server, const QString &database, int attempts)
{
    QString error;
    if (!server.createDatabase(database, &error)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
        return false;
    }
    {
        QSqlDatabase db = OpenJournalDatabase(server.uri(database), QStringLiteral("fill"), &error);
        if (!db.isOpen() || !CreateJournalSchema(db, &error)) {
            std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
            return false;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    QElapsedTimer filling;
    filling.start();
    if (!server.psql(PostgresFill(attempts), &error, nullptr, database)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return false;
    }
    std::printf("PostgreSQL: %d attempts written in %.1f s\n", attempts, filling.elapsed() / 1000.0);
    return true;
}
