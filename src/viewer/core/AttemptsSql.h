#pragma once

#include "viewer/core/AttemptsQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

// The texts of the attempts' queries that AttemptsQuery and AttemptsPass run: every attempt with what the
// list shows of it, and the pages along the journal's time indexes.
namespace AttemptsSql {

// The columns of Select, in order.
enum Field {
    Id,
    StartedAt,
    Student,
    ClassName,
    QuestionCount,
    CorrectCount,
    Percent,
    Mark,
    Finished,
    Host,
    TestSha256,
    TestQuestions,
    Answered,
    Voided,
    VoidReason,
    VoidAt,
    VoidBy,
    ReceivedAt,
    ClientAddr,
    JudgedBy,
    ClaimsDiffer,
    TestUnknown,
    Rejudged,
    VerdictDiffers,
    AttemptNumber,
    AttemptTotal
};
// The column of the part in a page along the times: after those of Field.
inline constexpr int PartColumn = AttemptTotal + 1;

// Every attempt with what the list shows of it, and with its place among those of the same student, class
// and test when `numbered`: a pass over the whole journal, sorted twice, which a CSV file or a printout pays
// once. `values` gets what its placeholders take, in order.
// The texts come cut to a bound (AttemptsQuery::Bounded), so that a row any PC could once write holds neither
// the server's reply nor the window; the places count the whole texts.
QString Select(const QString &driverName, const AttemptsQuery::Context &context, bool numbered,
    QVariantList &values, const QString &extraColumn = QString());

// True for a stored time that does not even look like one; such rows sort after every time.
QString NoTime(const QString &driverName);

// Where a page along the times begins: after the row with these cut keys, of this part (0 for the rows with
// a time, 1 for those without).
struct After {
    int part = 0;
    QString startedAt;
    QString id;
};

// A page along the times, `direction` " ASC" or " DESC", from `offset` on or after `after`: those with a
// time, then those without, each read along an index on the cut time and id (the journal's attempts_started
// and attempts_no_time), so never the whole journal. Its rows carry PartColumn.
QSqlQuery RunTimePage(const QSqlDatabase &db, const AttemptsQuery::Context &context,
    const JournalFilter::Clause &where, const QString &direction, const std::optional<After> &after,
    qint64 offset, qint64 limit);

} // namespace AttemptsSql
