#pragma once

#include "JournalAttempt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Attempts in a journal database: the local SQLite spool (which for a "sqlite:" journal is the journal
// itself) and the school's PostgreSQL as far as the tests and the teacher's tools fill it. Every statement
// binds its values; the connection belongs to the thread that opened it.
namespace JournalRows {

// Writes the attempt and its answers in one transaction. A row with the same id already there is left
// as it is (a repeated delivery changes nothing); *added says whether it was new. False with the driver's
// reason in *error.
bool Insert(QSqlDatabase &db, const JournalAttempt &attempt, QString *error, bool *added = nullptr);

// The ids of all attempts, oldest first.
std::optional<QStringList> Ids(QSqlDatabase &db, QString *error);

// One attempt with its answers, or none when it is not there.
std::optional<JournalAttempt> Read(QSqlDatabase &db, const QString &id, QString *error);

// Removes the attempt and its answers.
bool Remove(QSqlDatabase &db, const QString &id, QString *error);

// The spool of a PostgreSQL journal also says of each attempt whether it may be sent (table spool_state):
// an attempt still running is "live", owned by the run of the program that records it, and stays until
// that run ends it or is gone; one the server would not take is "held" for the administrator.
struct Pending {
    enum State { Final, Live, Held };
    QString id;
    State state = Final;
    QString detail; // Live: the run that owns it; Held: why
};
bool CreateSpoolState(QSqlDatabase &db, QString *error);
// Writes the attempt as it stands now in place of what the database held of it, in one transaction. In a
// spool with spool_state, liveRun says whether it is live (owned by that run) or final (empty); a journal
// without that table (a "sqlite:" journal) takes none.
bool Replace(
    QSqlDatabase &db, const JournalAttempt &attempt, const std::optional<QString> &liveRun, QString *error);
std::optional<QList<Pending>> PendingAttempts(QSqlDatabase &db, QString *error);
bool SetState(
    QSqlDatabase &db, const QString &id, Pending::State state, const QString &detail, QString *error);

} // namespace JournalRows
