#pragma once

#include "JournalAttempt.h"

#include <QSqlDatabase>
#include <QString>

// What the PC sends to the school's PostgreSQL server.
namespace ServerRows {

// What became of one attempt sent to the school's server.
enum class Submitted {
    Inserted, // new on the server
    AlreadyThere, // the same attempt was already there (a repeated delivery): counts as delivered
    Conflict, // an attempt with this id but other content is there: not delivered; keep it, log it
    Refused, // the server judged the values invalid: keep it, log it; retrying will not help
    Failed, // connection or server error: retry later
};
Submitted Submit(QSqlDatabase &server, const JournalAttempt &attempt, QString *error);

} // namespace ServerRows
