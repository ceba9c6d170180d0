#include "viewer/core/FilterChoices.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalExtras.h"
#include "viewer/core/JournalNames.h"
#include "viewer/core/NameKey.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace FilterChoices {

QStringList Classes(const QSqlDatabase &db)
{
    // One entry per class as the teacher reads it: "7Б", "7б" and "7 Б" are one, shown as most attempts typed
    // it (the filter finds every spelling).
    // A text longer than any list shows is no class a teacher could pick, and read whole it would hold the
    // window for as long as a hostile row makes it: left out, as the names' read leaves it out.
    std::map<QString, std::pair<qint64, QString>> byKey;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(JournalExtras::KeepsCounts(db)
            ? QStringLiteral("SELECT \"class\", SUM(attempts) FROM attempt_counts "
                             "WHERE overlong & 2 = 0 AND length(\"class\") <= ? GROUP BY \"class\"")
            : QStringLiteral("SELECT \"class\", COUNT(*) FROM attempts WHERE length(\"class\") <= ? "
                             "GROUP BY \"class\""));
    query.addBindValue(AttemptsQuery::TextLimit);
    if (query.exec()) {
        while (query.next()) {
            const QString spelling = query.value(0).toString();
            const qint64 count = query.value(1).toLongLong();
            auto [entry, added] = byKey.try_emplace(NameKey::OfClass(spelling), count, spelling);
            if (!added
                && (count > entry->second.first
                    || (count == entry->second.first && spelling < entry->second.second)))
                entry->second = {count, spelling};
        }
    }
    QStringList classes;
    for (const auto &[key, entry] : byKey)
        classes << entry.second;
    std::sort(classes.begin(), classes.end());
    return classes;
}

std::vector<Test> Tests(const QSqlDatabase &db, const std::optional<QString> &className)
{
    std::vector<Test> tests;
    JournalFilter filter;
    filter.className = className;
    QString error; // an unreadable journal offers nothing; the list says why
    const std::optional<JournalFilter> resolved = JournalNames::Resolve(db, filter, &error);
    if (!resolved)
        return tests;
    const JournalFilter::Clause where = resolved->Where(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const std::optional<int> columns
        = JournalExtras::KeepsCounts(db) ? AttemptsQuery::CountedColumns(*resolved) : std::nullopt;
    if (columns)
        query.prepare(QStringLiteral("SELECT a.test_sha256, SUM(a.attempts), MAX(a.last_started) "
                                     "FROM attempt_counts a")
            + AttemptsQuery::WhereAnd(
                where, QStringLiteral("a.overlong & %1 = 0 AND length(a.test_sha256) <= ?").arg(*columns | 4))
            + QStringLiteral(" GROUP BY a.test_sha256 ORDER BY 3 DESC"));
    else
        query.prepare(QStringLiteral("SELECT a.test_sha256, COUNT(*), MAX(a.started_at) FROM attempts a")
            + AttemptsQuery::WhereAnd(where, QStringLiteral("length(a.test_sha256) <= ?"))
            + QStringLiteral(" GROUP BY a.test_sha256 ORDER BY 3 DESC"));
    BindAll(query, where.values);
    query.addBindValue(AttemptsQuery::KeyLimit);
    if (query.exec()) {
        while (query.next())
            tests.push_back({query.value(0).toString(), query.value(1).toLongLong()});
    }
    return tests;
}

} // namespace FilterChoices
