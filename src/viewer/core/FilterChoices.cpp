#include "viewer/core/FilterChoices.h"

#include <QSqlQuery>

namespace FilterChoices {

QStringList Classes(const QSqlDatabase &db)
{
    QStringList classes;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT DISTINCT \"class\" FROM attempts ORDER BY 1"))) {
        while (query.next())
            classes << query.value(0).toString();
    }
    return classes;
}

std::vector<Test> Tests(const QSqlDatabase &db)
{
    std::vector<Test> tests;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT test_sha256, COUNT(*), MAX(started_at) FROM attempts "
                                  "GROUP BY test_sha256 ORDER BY 3 DESC"))) {
        while (query.next())
            tests.push_back({query.value(0).toString(), query.value(1).toLongLong()});
    }
    return tests;
}

} // namespace FilterChoices
