#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <set>

// The attempts of a "sqlite:" journal that a program is still recording: marked live by their run, while
// that run holds its lock beside the file (its program has not gone) and the attempt wrote within
// MaxSilence. A server's journal gets an attempt only once it has ended, so none of its attempts runs.
namespace RunningAttempts {

// How long an attempt may go without an answer and still be taken as running where the lock cannot be told
// (a journal another PC's program writes, a folder the viewer may not write to): a double lesson.
constexpr std::chrono::minutes MaxSilence {90};

// The ids; empty where the journal marks none, or cannot be read so.
std::set<QString> Of(const QSqlDatabase &db, const QDateTime &nowUtc);

} // namespace RunningAttempts
