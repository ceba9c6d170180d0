#pragma once

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalExtras.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalNames.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

// The attempts of the journal through the filter, each with its place among the attempts of the same
// student, class and test. Retakes are counted over the whole journal, so that a filter by date still shows
// that an attempt was a second one; names and classes are compared by their keys (JournalNames), and void
// attempts are not counted. Here: the list's pages and what they need; AttemptsPass makes the whole pass.
namespace AttemptsQuery {

// The most characters of a typed text (a name, a class, a PC's name) and of a key (an id, a time, a test's
// hash) that the viewer reads of a row. Any PC could write rows before the server checked them; a longer text
// is cut on the server and ends in "…" here.
inline constexpr int TextLimit = 200;
inline constexpr int KeyLimit = 64;
// The text up to `limit` characters, and "…" when it was longer.
QString Bounded(const QString &text, int limit);

// A stored number, none for NULL.
std::optional<int> OptionalInt(const QVariant &value);
// A stored time, UTC even without the "Z"; invalid when the text is no time.
QDateTime UtcTime(const QString &text);

// Where the places of retakes come from: the query itself (one pass over the whole journal), or
// RetakeNumbers on each page read (for a window that shows its first page at once, and for AttemptsPass).
// Sorting by the attempt column always numbers in the query.
enum class Numbering { InQuery, ByPage };

// What the query needs of the journal besides the filter.
struct Context {
    JournalExtras extras;
    const JournalNames *names = nullptr; // the spellings grouped; null: every spelling stands alone
    const std::set<QString> *running = nullptr; // the attempts still running; null: none
    // The other versions of a test the list shows together with it, each hash to the test's own: their
    // attempts are placed as attempts at one test. Null or empty: each file is a test of its own.
    const std::map<QString, QString> *versions = nullptr;
};

// The versions the filter's test is shown with (JournalFilter::otherVersions), for Context::versions.
std::map<QString, QString> VersionsOf(const JournalFilter &filter);
// The test whose attempts an attempt at the file `sha256` is placed among: its versions' own hash.
QString PlacedTest(const Context &context, const QString &sha256);
// The files whose attempts are placed as attempts at the test `test` (a PlacedTest): itself and its versions.
QStringList PlacedHashes(const Context &context, const QString &test);

// A forward-only query, already run, over the filtered attempts: newest first unless another column is
// asked for (then newest first among equal values); times that are no time last. The filter's class and
// name are compared as JournalNames::Resolve gave them. Check isActive() and lastError() on it. With a limit
// of 0 or more, only that many rows from the offset on; a page newest or oldest first numbered ByPage is
// read along the journal's time indexes, so its cost does not grow with the journal.
QSqlQuery Run(const QSqlDatabase &db, const Context &context, const JournalFilter &filter,
    int sortColumn = AttemptColumns::Time, Qt::SortOrder order = Qt::DescendingOrder,
    Numbering numbering = Numbering::InQuery, qint64 offset = 0, qint64 limit = -1);
// The row the query stands on.
AttemptRow Read(const QSqlQuery &query, const Context &context);
// How many attempts pass the (resolved) filter; none when the journal cannot be read.
// The bits of attempt_counts.overlong of the columns the (resolved) filter compares, when the kept counts
// can answer it: no dates, and no text compared longer than the counts keep as typed.
std::optional<int> CountedColumns(const JournalFilter &filter);
// `kept`: the journal keeps attempt_counts (JournalExtras), which answer a filter without dates.
std::optional<qint64> Count(const QSqlDatabase &db, const JournalFilter &filter, bool kept = false);
// The number of the teachers' last ruling (rulings are only ever added), 0 without any or without the
// table; none when the journal cannot be read. A void or a restoring changes no count of attempts.
std::optional<qint64> LastRuling(const QSqlDatabase &db, const JournalExtras &extras);
// The teachers' last ruling on each attempt that has one, as a table "v" (attempt_id, void, reason, made_at,
// teacher) to join.
QString LastRulings();

// A condition on the attempts "a" that leaves out the void ones; "1 = 1" for a journal without rulings.
QString NotVoid(const JournalExtras &extras);
// The clause's WHERE with one more condition.
QString WhereAnd(const JournalFilter::Clause &clause, const QString &condition);

// The reason a query failed, in Russian, with the database's own words.
QString Failure(const QSqlQuery &query);

} // namespace AttemptsQuery
