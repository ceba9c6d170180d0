/*
 * Joins a caller's select, the filter's conditions with its names resolved and voided attempts
 * shut out, and the caller's tail into one statement, then runs it.
 */
#include "viewer/core/FilteredQuery.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalExtras.h"
#include "viewer/core/JournalNames.h"

std::optional<QSqlQuery> RunFilteredQuery(const QSqlDatabase &db, const JournalFilter &filter,
    const QString &select, const QString &rest, QString *error, const QVariantList &restValues)
{
    const std::optional<JournalFilter> resolved = JournalNames::Resolve(db, filter, error);
    if (!resolved)
        return std::nullopt;
    const JournalFilter::Clause where = resolved->Where(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        select + AttemptsQuery::WhereAnd(where, AttemptsQuery::NotVoid(JournalExtras::Of(db))) + rest);
    // Values bind by position: the filter's placeholders stand before those in rest, and select
    // must bring none of its own.
    BindAll(query, where.values);
    BindAll(query, restValues);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    return query;
}
