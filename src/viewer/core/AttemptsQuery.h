#pragma once

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <optional>
#include <vector>

// The attempts of the journal through the filter, each with its place among the attempts of the same
// student, class and test. Retakes are counted over the whole journal, so that a filter by date still shows
// that an attempt was a second one.
namespace AttemptsQuery {

// The most characters of a typed text (a name, a class, a PC's name) and of a key (an id, a time, a test's
// hash) that the viewer reads of a row. Any PC could write rows before the server checked them; a longer text
// is cut on the server and ends in "…" here.
constexpr int TextLimit = 200;
constexpr int KeyLimit = 64;
// The text up to `limit` characters, and "…" when it was longer.
QString Bounded(const QString &text, int limit);

// Where the places of retakes come from: the query itself (one pass over the whole journal, for reading
// every row), or NumberRetakes on each page read (for a window that shows its first page at once). Sorting by
// the attempt column always numbers in the query.
enum class Numbering { InQuery, ByPage };

// A forward-only query, already run, over the filtered attempts: newest first unless another column is
// asked for (then newest first among equal values). Check isActive() and lastError() on it. With a limit
// of 0 or more, only that many rows from the offset on.
QSqlQuery Run(const QSqlDatabase &db, const JournalFilter &filter, int sortColumn = AttemptColumns::Time,
    Qt::SortOrder order = Qt::DescendingOrder, Numbering numbering = Numbering::InQuery, qint64 offset = 0,
    qint64 limit = -1);
// Fills in the place of each row among the attempts of its student, class and test in the whole journal,
// with one query for all the rows. False, with the reason in Russian, when the journal cannot be read.
bool NumberRetakes(const QSqlDatabase &db, std::vector<AttemptRow> &rows, QString *error);
// The row the query stands on.
AttemptRow Read(const QSqlQuery &query);
// How many attempts pass the filter; none when the journal cannot be read.
std::optional<qint64> Count(const QSqlDatabase &db, const JournalFilter &filter);
// Visits every attempt through the filter, newest first. False, with the reason in Russian, when the journal
// cannot be read.
bool ForEach(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<void(const AttemptRow &)> &visit, QString *error);
// The same, stopping at the first row for which `visit` says false (a print or an export cancelled); true
// then.
bool ForEachWhile(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<bool(const AttemptRow &)> &visit, QString *error);

// The reason a query failed, in Russian, with the database's own words.
QString Failure(const QSqlQuery &query);

} // namespace AttemptsQuery
