#include "viewer/core/AttemptsPass.h"

#include "journal/RunningAttempts.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/AttemptsSql.h"
#include "viewer/core/RetakeNumbers.h"
#include "viewer/core/TestNames.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace AttemptsPass {

using AttemptsQuery::Failure;
using AttemptsQuery::Read;

bool ForEach(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<void(const AttemptRow &)> &visit, QString *error, const TestNames *names)
{
    return ForEachWhile(
        db, filter,
        [&visit](const AttemptRow &row) {
            visit(row);
            return true;
        },
        error, names);
}

bool ForEachWhile(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<bool(const AttemptRow &)> &visit, QString *error, const TestNames *names,
    const Order &order)
{
    QString reason;
    const std::optional<JournalNames> spellings = JournalNames::Load(db, &reason);
    if (!spellings) {
        if (error)
            *error = reason;
        return false;
    }
    const std::set<QString> running = RunningAttempts::Of(db, QDateTime::currentDateTimeUtc());
    const std::map<QString, QString> versions = AttemptsQuery::VersionsOf(filter);
    const AttemptsQuery::Context context {JournalExtras::Of(db), &*spellings, &running, &versions};
    const JournalFilter resolved = spellings->Resolve(filter);
    // The rows come a page at a time along the time index, so that the first ones are at hand at once
    // however large the journal; every page is read in one snapshot, so that attempts arriving meanwhile
    // move no row into the next page. What may fail on an older journal (and so end a transaction on the
    // server) was asked above.
    QSqlDatabase connection = db;
    const bool snapshot = connection.transaction();
    if (snapshot && IsPostgres(connection.driverName()))
        QSqlQuery(connection)
            .exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    const auto fail = [&](const QString &why) {
        if (snapshot)
            connection.rollback();
        if (error)
            *error = why;
        return false;
    };
    const auto done = [&] {
        if (snapshot)
            connection.rollback();
        return true;
    };
    // Names the row's test and hands it on; false once the visitor has had enough.
    const auto hand = [&](AttemptRow &row) {
        if (names)
            row.testName = names->Of(row.testSha256);
        return visit(row);
    };
    if (order.column != AttemptColumns::Time) {
        // Numbered in the query itself: nothing else is asked while its rows are read.
        QSqlQuery query = AttemptsQuery::Run(
            db, context, resolved, order.column, order.direction, AttemptsQuery::Numbering::InQuery);
        while (query.isActive() && query.next()) {
            AttemptRow row = Read(query, context);
            if (!hand(row))
                return done();
        }
        if (!query.isActive() || query.lastError().isValid())
            return fail(Failure(query));
        return done();
    }
    // Pages grow up to a bound: few queries for a long print, a short wait for its first rows. Each begins
    // after the last row of the one before, so that none reads again what went before it.
    constexpr qint64 FirstPage = 200;
    constexpr qint64 LargestPage = 3200;
    const QString direction
        = order.direction == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const JournalFilter::Clause where = resolved.Where(db.driverName());
    std::optional<AttemptsSql::After> after;
    RetakeNumbers::Groups groups;
    for (qint64 size = FirstPage;; size = std::min(LargestPage, size * 2)) {
        // One row more tells whether more follow; the page is read whole before its retakes are numbered,
        // as the server would lose the rest of a statement left open to the next one.
        QSqlQuery query = AttemptsSql::RunTimePage(db, context, where, direction, after, 0, size + 1);
        std::vector<AttemptRow> rows;
        AttemptsSql::After last;
        while (query.isActive() && query.next()) {
            if (static_cast<qint64>(rows.size()) < size)
                last = {query.value(AttemptsSql::PartColumn).toInt(),
                    query.value(AttemptsSql::StartedAt).toString(), query.value(AttemptsSql::Id).toString()};
            rows.push_back(Read(query, context));
        }
        if (!query.isActive() || query.lastError().isValid())
            return fail(Failure(query));
        query.finish();
        const bool more = static_cast<qint64>(rows.size()) > size;
        if (more)
            rows.pop_back();
        if (!RetakeNumbers::Number(db, context, rows, &reason, groups))
            return fail(reason);
        for (AttemptRow &row : rows) {
            if (!hand(row))
                return done();
        }
        if (!more)
            break;
        after = last;
    }
    return done();
}

} // namespace AttemptsPass
