/*
 * Keeps teachers' joins as rows of test_joins and works out from them which tests belong together.
 * Save only adds rows, also for taking a join apart, and Load replays them so that the last row on
 * a pair decides. Of and Direct answer from the pairs Load collected, so a saved change shows only
 * after another Load.
 */
#include "viewer/core/TestJoins.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TeacherTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <map>

namespace {

// As the table's columns allow.
constexpr qsizetype LongestHash = 64;

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// One order for both directions: without it, a join saved as (a, b) and undone as (b, a) would
// count as two pairs, and the join would stay.
TestJoins::Pair Ordered(const QString &a, const QString &b)
{
    return a < b ? TestJoins::Pair {a, b} : TestJoins::Pair {b, a};
}

} // namespace

std::optional<TestJoins> TestJoins::Load(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT sha_a, sha_b, joined FROM test_joins ORDER BY id"))) {
        // A missing table gives an empty set of joins, not a failure, so a caller can tell it from
        // a journal that could not be read.
        if (TeacherTables::Missing(query.lastError()))
            return TestJoins {};
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    // Later rows overwrite earlier ones, which is why the query orders by id: rows 1, 0 for a pair
    // leave it apart, rows 1, 0, 1 leave it joined.
    std::map<Pair, bool> newest;
    while (query.next())
        newest[Ordered(query.value(0).toString(), query.value(1).toString())] = query.value(2).toInt() == 1;
    // next() returns false at the end and on an error alike; without this check a half-read table
    // would pass for the whole.
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    TestJoins joins;
    for (const auto &[pair, joined] : newest) {
        if (joined && pair.first != pair.second)
            joins.m_pairs.insert(pair);
    }
    return joins;
}

bool TestJoins::Save(QSqlDatabase &db, const QString &a, const QString &b, bool joined, QString *error)
{
    if (a.isEmpty() || b.isEmpty() || a.size() > LongestHash || b.size() > LongestHash)
        return Fail(error, QStringLiteral("Версии теста не записаны: у теста нет хеша файла."));
    if (a == b)
        return Fail(error, QStringLiteral("Это один и тот же файл теста: выберите другой тест."));
    const Pair pair = Ordered(a, b);
    QSqlError failure;
    if (TeacherTables::Insert(db,
            QStringLiteral("INSERT INTO test_joins (sha_a, sha_b, joined, teacher) VALUES (?, ?, ?, ?)"),
            {pair.first, pair.second, joined ? 1 : 0, Rulings::Teacher()}, &failure))
        return true;
    const QString said = failure.text().trimmed();
    // Insert has already tried to add the table where it may, so this is a journal it does not
    // change or could not.
    if (TeacherTables::Missing(failure))
        return Fail(error,
            QStringLiteral("В этом журнале нельзя отметить версии теста: он записан старой версией testmark "
                           "(нет таблицы test_joins). Журнал на сервере обновляет администратор, снова "
                           "выполнив postgresql-setup.sql; файл журнала обновит testmark этой версии."));
    // 42501 is PostgreSQL's code for insufficient privilege.
    if (failure.nativeErrorCode() == QLatin1String("42501"))
        return Fail(error,
            QStringLiteral("Версии теста может отмечать только роль учителя (testmark_teacher), а журнал "
                           "открыт с другой ролью. Ответ сервера: %1")
                .arg(said));
    return Fail(error, QStringLiteral("Версии теста не записаны: %1").arg(said));
}

// Follows joins from test to test: with a-b and b-c joined, a gives b and c. `reached` also stops
// the walk from going round a ring of joins for ever.
QStringList TestJoins::Of(const QString &sha256) const
{
    std::set<QString> reached {sha256};
    QStringList next {sha256};
    while (!next.isEmpty()) {
        const QString at = next.takeLast();
        for (const QString &other : Direct(at)) {
            if (reached.insert(other).second)
                next << other;
        }
    }
    reached.erase(sha256);
    return {reached.begin(), reached.end()};
}

QStringList TestJoins::Direct(const QString &sha256) const
{
    QStringList direct;
    for (const Pair &pair : m_pairs) {
        if (pair.first == sha256)
            direct << pair.second;
        else if (pair.second == sha256)
            direct << pair.first;
    }
    direct.sort();
    return direct;
}
