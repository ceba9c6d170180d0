#pragma once

#include "JournalUri.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

// The journal's tables, the same in SQLite and PostgreSQL:
//   journal_meta(schema_version)
//   attempts(id, started_at, finished_at, student, class, question_count, correct_count, percent, mark,
//            finished, test_sha256, host, os_user, program_version)
//   answers(attempt_id, number, chosen, correct, right)
// Times are UTC ISO 8601 text; "class" and "right" are quoted in SQL because they are keywords.
constexpr int kJournalSchemaVersion = 1;

// Adds a connection named connectionName for the URI (QSQLITE or QPSQL) and opens it. On failure the
// connection stays registered but closed, and *error holds a Russian reason without the password.
// A connection is used only on the thread that opened it; QSqlDatabase::removeDatabase ends it.
QSqlDatabase OpenJournalDatabase(const JournalUri &uri, const QString &connectionName, QString *error);
// Closes the connection and removes its name; nothing when there is none. No handle of it may be alive then.
void CloseJournalDatabase(const QString &connectionName);

// Sets up a PostgreSQL session for the journal whatever the environment asked for (date style, time zone)
// and bounds its statements. Nothing to do for SQLite.
bool PrepareJournalSession(QSqlDatabase &db, QString *error);

// The network socket of an open PostgreSQL connection, for a watchdog that ends a step taking too long;
// -1 for anything else.
std::intptr_t JournalConnectionSocket(const QSqlDatabase &db);

// Creates what is missing of the tables and records the schema version. False with a Russian reason
// when the database holds another version or refuses.
bool CreateJournalSchema(QSqlDatabase &db, QString *error);

// The recorded schema version, 0 when the database has no journal yet, -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase &db);

// The SQL statements that create the tables, for the driver's dialect (QSQLITE or QPSQL); the
// administrator's setup file holds the same for PostgreSQL.
QStringList JournalSchemaStatements(const QString &driverName);
