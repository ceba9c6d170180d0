#pragma once

#include "JournalAttempt.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Attempts in a journal database: the local SQLite spool (which for a "sqlite:" journal is the journal
// itself) and, for delivery, the school's PostgreSQL. Every statement binds its values; the connection
// belongs to the thread that opened it.
namespace JournalRows {

// Writes the attempt and its answers in one transaction. A row with the same id already there is left
// as it is (a repeated delivery changes nothing). False with the driver's reason in *error.
bool Insert(QSqlDatabase &db, const JournalAttempt &attempt, QString *error);

// The ids of all attempts, oldest first.
std::optional<QStringList> Ids(QSqlDatabase &db, QString *error);

// One attempt with its answers, or none when it is not there.
std::optional<JournalAttempt> Read(QSqlDatabase &db, const QString &id, QString *error);

// Removes the attempt and its answers.
bool Remove(QSqlDatabase &db, const QString &id, QString *error);

} // namespace JournalRows
