#pragma once

#include "JournalUri.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

// The journal's tables, the same in SQLite and PostgreSQL:
//   journal_meta(schema_version)
//   attempts(id, started_at, finished_at, student, class, question_count, correct_count, percent, mark,
//            finished, test_sha256, host, os_user, program_version,
//            test_questions, received_at, client_addr, judged_by, claims_differ, submission_sha256)
//   answers(attempt_id, number, chosen, correct, right)
//   tests(sha256, title, question_count, correct_options, added_at)       a test's key
//   voids(id, attempt_id, made_at, teacher, reason, void)                 a teacher's rulings, only added
// Times are UTC ISO 8601 text; "class" and "right" are quoted in SQL because they are keywords. Version 2
// added test_questions and the columns after it, which only the school's server fills (NULL in a file of
// the PC), and the tables tests and voids; share/testmark/postgresql-setup.sql says what each holds. On
// the server the class PCs write only through the function submit_attempt (ServerRows::Submit), and
// attempts.seq numbers the attempts in the order they were stored (a file of the PC has its rowid). Both
// have the indexes the teachers' viewer reads through (attempts_started, attempts_no_time, attempts_student,
// attempts_group_time, attempts_group_stopped).
inline constexpr int CurrentJournalVersion = 2;

// Adds a connection named connectionName for the URI (QSQLITE or QPSQL) and opens it. On failure the
// connection stays registered but closed, and *error holds a Russian reason without the password.
// A connection is used only on the thread that opened it; QSqlDatabase::removeDatabase ends it.
QSqlDatabase OpenJournalDatabase(const JournalUri &uri, const QString &connectionName, QString *error);
// Removes from this process's environment what libpq would take from it for a connection, but the
// credentials (PGUSER, PGPASSWORD, PGPASSFILE): a pinned journal's connections then depend on its URI
// alone. Call it before any thread opens a connection (the environment is the process's, shared).
void ClearConnectionEnvironment();
// Closes the connection and removes its name; nothing when there is none. No handle of it may be alive then.
void CloseJournalDatabase(const QString &connectionName);

// Sets up a PostgreSQL session for the journal whatever the environment asked for (date style, time zone)
// and bounds its statements. Nothing to do for SQLite.
bool PrepareJournalSession(QSqlDatabase &db, QString *error);

// The network socket of an open PostgreSQL connection, for a watchdog that ends a step taking too long;
// -1 for anything else.
std::intptr_t JournalConnectionSocket(const QSqlDatabase &db);

// Creates what is missing of the tables and records the schema version; a journal of version 1 is
// upgraded in place. False with a Russian reason when the database holds a later version or refuses. On
// PostgreSQL a journal of version 1 that this role may not upgrade (the class PCs' role) is left as it is
// and true is returned: the administrator's setup file upgrades it, and until then ServerRows::Submit
// delivers to it the way version 1 takes attempts.
bool CreateJournalSchema(QSqlDatabase &db, QString *error);

// The recorded schema version, 0 when the database has no journal yet, -1 when it cannot be read.
int JournalSchemaVersion(QSqlDatabase &db);

// The SQL statements that create a journal of the current version, for the driver's dialect (QSQLITE or
// QPSQL). For PostgreSQL they are the journal's part of the administrator's setup file (the tables and
// the functions, not the roles and their rights), which the library carries within it.
QStringList JournalSchemaStatements(const QString &driverName);
