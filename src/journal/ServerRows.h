#pragma once

#include "JournalAttempt.h"
#include "TestKey.h"

#include <QSqlDatabase>
#include <QString>

// Everything a class PC and a teacher send to the school's PostgreSQL journal. Values are bound, never
// written into a statement; the connection belongs to the thread that opened it.
namespace ServerRows {

// What became of one attempt sent to the school's server.
enum class Submitted {
    Inserted, // new on the server
    AlreadyThere, // the same attempt was already there (a repeated delivery): counts as delivered
    Conflict, // an attempt with this id but other content is there: not delivered; keep it, log it
    Refused, // the server judged the values invalid: keep it, log it; retrying will not help
    Failed, // connection or server error, or the server's budget for this PC used up: retry later
};

// The PC's one call: hands the attempt to the server's function submit_attempt, which checks it and works
// out the counts, the per cent, the mark and each answer's "right" itself (the PC's own are only compared).
// A server still at journal version 1 takes the attempt as version 1 did (a plain insert); there an id
// already present is a Conflict, since the PC may not read what is there. *error gets a Russian reason for
// every outcome but Inserted and AlreadyThere.
Submitted Submit(QSqlDatabase &server, const JournalAttempt &attempt, QString *error);

// The teacher's side: stores a test's key (ignored when that test's key is already there). False with a
// Russian reason when the key is malformed or the server refuses.
bool StoreTestKey(QSqlDatabase &server, const TestKey &key, QString *error);

} // namespace ServerRows
