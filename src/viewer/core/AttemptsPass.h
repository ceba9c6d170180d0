#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class TestNames;

// The whole pass over the filtered attempts that a CSV file, a printout and --list make: every row with its
// place among the retakes, read page by page in one snapshot of the journal.
namespace AttemptsPass {

// The order of a pass: a column of the list (AttemptColumns) and its direction, as the list is sorted.
struct Order {
    int column = 0; // AttemptColumns::Time
    Qt::SortOrder direction = Qt::DescendingOrder;
};

// Visits every attempt through the filter, newest first, its test named by `names` when given: page by page
// in one snapshot of the journal, so that the first rows come at once. False, with the reason in Russian,
// when the journal cannot be read.
bool ForEach(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<void(const AttemptRow &)> &visit, QString *error, const TestNames *names = nullptr);
// The same, stopping at the first row for which `visit` says false (a print or an export cancelled); true
// then. In another order than by time the rows come from one query sorted on the server.
bool ForEachWhile(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<bool(const AttemptRow &)> &visit, QString *error, const TestNames *names = nullptr,
    const Order &order = {});

} // namespace AttemptsPass
