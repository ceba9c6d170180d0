#include "viewer/core/QuestionStats.h"

#include "viewer/core/FilteredQuery.h"
#include "viewer/core/JournalExtras.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

bool QuestionStat::IsMostChosenWrong(int option) const
{
    return std::find(mostChosenWrong.begin(), mostChosenWrong.end(), option) != mostChosenWrong.end();
}

namespace QuestionStats {

std::vector<int> MostChosenWrong(const QuestionStat &stat)
{
    int most = 0;
    std::vector<int> options;
    for (const auto &[option, count] : stat.chosen) {
        if (option < 0 || option == stat.correctOption || count < most)
            continue;
        if (count > most)
            options.clear();
        most = count;
        options.push_back(option);
    }
    // Several wrong options chosen once each point at no common mistake, only at slips.
    if (most == 1 && options.size() > 1)
        options.clear();
    return options;
}

std::optional<std::vector<QuestionStat>> Load(
    const QSqlDatabase &db, const JournalFilter &filter, const QStringList &attempts, QString *error)
{
    // SQLite would walk every answer in the journal and look its attempt up, four times slower with a
    // test chosen: it begins with the filtered attempts and looks their answers up instead (a CROSS JOIN
    // keeps the order there). PostgreSQL plans the join itself.
    const bool postgres = IsPostgres(db.driverName());
    QString join = postgres ? QStringLiteral("answers n JOIN attempts a ON a.id = n.attempt_id")
                            : QStringLiteral("attempts a CROSS JOIN answers n ON n.attempt_id = a.id");
    // On the school's server an answer is judged by the test's key where the server holds it, whatever
    // correct option the PC sent; only the server keeps keys.
    QString correct = QStringLiteral("n.\"correct\"");
    QString right = QStringLiteral("n.\"right\"");
    if (postgres && JournalExtras::HasKeys(db)) {
        join += QStringLiteral(" LEFT JOIN (SELECT t.sha256, CAST(string_to_array(t.correct_options, ',') AS "
                               "integer[]) AS options FROM tests t) k ON k.sha256 = a.test_sha256");
        const QString keyed = QStringLiteral("k.options[n.number]");
        correct = QStringLiteral("COALESCE(%1, %2)").arg(keyed, correct);
        right = QStringLiteral("CASE WHEN %1 IS NULL THEN %2 WHEN n.chosen = %1 THEN 1 ELSE 0 END")
                    .arg(keyed, right);
    }
    std::optional<QSqlQuery> query = RunFilteredQuery(db, filter,
        QStringLiteral("SELECT n.number, n.chosen, MAX(%1), COUNT(*), SUM(%2) FROM ").arg(correct, right)
            + join,
        QStringLiteral(" AND ") + InList(QStringLiteral("a.id"), db.driverName())
            + QStringLiteral(" GROUP BY n.number, n.chosen ORDER BY n.number, n.chosen"),
        error, {JsonList(attempts)});
    if (!query)
        return std::nullopt;
    std::vector<QuestionStat> stats;
    while (query->next()) {
        const int number = query->value(0).toInt();
        if (stats.empty() || stats.back().number != number) {
            stats.emplace_back();
            stats.back().number = number;
        }
        QuestionStat &stat = stats.back();
        const int count = query->value(3).toInt();
        stat.correctOption = query->value(2).toInt();
        stat.chosen[query->value(1).toInt()] += count;
        stat.answered += count;
        stat.right += query->value(4).toInt();
    }
    for (QuestionStat &stat : stats)
        stat.mostChosenWrong = MostChosenWrong(stat);
    return stats;
}

std::optional<MarkCounts> LoadMarks(const QSqlDatabase &db, const JournalFilter &filter, QString *error)
{
    // A later verdict by the test's key counts in place of the mark first stored.
    const bool verdicts = JournalExtras::HasVerdicts(db);
    const QString mark = JournalExtras::Judged(verdicts, "mark");
    std::optional<QSqlQuery> query = RunFilteredQuery(db, filter,
        QStringLiteral("SELECT %1, COUNT(*) FROM attempts a%2")
            .arg(mark, verdicts ? QStringLiteral(" LEFT JOIN verdicts r ON r.attempt_id = a.id") : QString()),
        QStringLiteral(" AND a.finished = 1 AND %1 BETWEEN 2 AND 5 GROUP BY %1").arg(mark), error);
    if (!query)
        return std::nullopt;
    MarkCounts marks;
    while (query->next())
        marks.counts[static_cast<std::size_t>(query->value(0).toInt() - 2)] = query->value(1).toInt();
    return marks;
}

QString ShareText(double share)
{
    // 2 of 3 gives 66.67 and so "67 %".
    return QStringLiteral("%1 %").arg(static_cast<int>(std::lround(share * 100)));
}

} // namespace QuestionStats
