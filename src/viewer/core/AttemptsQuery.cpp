#include "viewer/core/AttemptsQuery.h"

#include <QSqlError>
#include <QTimeZone>
#include <algorithm>
#include <map>
#include <tuple>

namespace AttemptsQuery {

namespace {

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
    AttemptNumber,
    AttemptTotal
};

// Every attempt with its place among those of the same student, class and test: a pass over the whole
// journal, sorted twice, which a CSV file or a printout pays once.
// The texts come cut to a bound (Bounded), so that a row any PC could once write holds neither the server's
// reply nor the window; the places count the whole texts.
const QString Numbered = QStringLiteral(
    "SELECT %1, a.question_count, a.correct_count, a.percent, a.mark, a.finished, %2, "
    "ROW_NUMBER() OVER (PARTITION BY a.student, a.\"class\", a.test_sha256 ORDER BY a.started_at, a.id) "
    "AS attempt_number, "
    "COUNT(*) OVER (PARTITION BY a.student, a.\"class\", a.test_sha256) AS attempt_total "
    "FROM attempts a");

// The same columns without the places, which a page of the window fills in afterwards (NumberRetakes).
const QString Plain
    = QStringLiteral("SELECT %1, a.question_count, a.correct_count, a.percent, a.mark, "
                     "a.finished, %2, 1 AS attempt_number, 1 AS attempt_total FROM attempts a");

// A text column read up to one character past its bound, under its own name.
QString Cut(const char *column, int limit)
{
    return QStringLiteral("substr(a.%1, 1, %2) AS %1").arg(QLatin1String(column)).arg(limit + 1);
}

QString Columns(const QString &query)
{
    return query.arg(QStringList {Cut("id", KeyLimit), Cut("started_at", KeyLimit), Cut("student", TextLimit),
                         Cut("\"class\"", TextLimit)}
                         .join(QStringLiteral(", ")),
        QStringList {Cut("host", TextLimit), Cut("test_sha256", KeyLimit)}.join(QStringLiteral(", ")));
}

std::optional<int> OptionalInt(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

} // namespace

QString Bounded(const QString &text, int limit)
{
    qsizetype units = 0;
    int characters = 0;
    while (units < text.size() && characters < limit) {
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
        ++characters;
    }
    return units < text.size() ? text.left(units) + QChar(0x2026) : text;
}

QSqlQuery Run(const QSqlDatabase &db, const JournalFilter &filter, int sortColumn, Qt::SortOrder order,
    Numbering numbering, qint64 offset, qint64 limit)
{
    const JournalFilter::Clause where = filter.Where(db.driverName());
    const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QString orderBy;
    if (sortColumn == AttemptColumns::Attempt) {
        orderBy
            = QStringLiteral("attempt_total") + direction + QStringLiteral(", attempt_number") + direction;
    } else if (sortColumn != AttemptColumns::Time) {
        // Empty values last in either direction, as both databases then agree.
        const QString expression = AttemptColumns::OrderExpression(sortColumn);
        orderBy = QStringLiteral("(%1 IS NULL), %1").arg(expression) + direction;
    }
    const QString timeDirection = sortColumn == AttemptColumns::Time ? direction : QStringLiteral(" DESC");
    orderBy += (orderBy.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("started_at")
        + timeDirection + QStringLiteral(", id") + timeDirection;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool numbered = numbering == Numbering::InQuery || sortColumn == AttemptColumns::Attempt;
    const bool paged = limit >= 0;
    query.prepare(QStringLiteral("SELECT * FROM (") + Columns(numbered ? Numbered : Plain)
        + QStringLiteral(") a") + where.sql + QStringLiteral(" ORDER BY ") + orderBy
        + (paged ? QStringLiteral(" LIMIT ? OFFSET ?") : QString()));
    BindAll(query, where.values);
    if (paged) {
        query.addBindValue(limit);
        query.addBindValue(std::max<qint64>(0, offset));
    }
    query.exec();
    return query;
}

AttemptRow Read(const QSqlQuery &query)
{
    AttemptRow row;
    row.id = Bounded(query.value(Id).toString(), KeyLimit);
    row.startedAtText = Bounded(query.value(StartedAt).toString(), KeyLimit);
    row.startedAt = QDateTime::fromString(row.startedAtText, Qt::ISODateWithMs);
    if (row.startedAt.isValid() && row.startedAt.timeSpec() == Qt::LocalTime)
        row.startedAt.setTimeZone(QTimeZone::utc()); // stored times are UTC even without the "Z"
    row.student = Bounded(query.value(Student).toString(), TextLimit);
    row.className = Bounded(query.value(ClassName).toString(), TextLimit);
    row.questionCount = query.value(QuestionCount).toInt();
    row.correctCount = query.value(CorrectCount).toInt();
    row.percent = OptionalInt(query.value(Percent));
    row.mark = OptionalInt(query.value(Mark));
    row.finished = query.value(Finished).toInt() != 0;
    row.host = Bounded(query.value(Host).toString(), TextLimit);
    row.testSha256 = Bounded(query.value(TestSha256).toString(), KeyLimit);
    row.attemptNumber = query.value(AttemptNumber).toInt();
    row.attemptTotal = query.value(AttemptTotal).toInt();
    return row;
}

bool NumberRetakes(const QSqlDatabase &db, std::vector<AttemptRow> &rows, QString *error)
{
    using Key = std::tuple<QString, QString, QString>;
    std::map<Key, std::vector<std::pair<QString, QString>>> groups; // key to (started_at, id) of its attempts
    for (const AttemptRow &row : rows)
        groups.try_emplace(Key {row.student, row.className, row.testSha256});
    if (groups.empty())
        return true;
    QStringList tuples;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (qsizetype i = 0; i < static_cast<qsizetype>(groups.size()); ++i)
        tuples << QStringLiteral("(?, ?, ?)");
    query.prepare(QStringLiteral("SELECT student, \"class\", test_sha256, started_at, id FROM attempts "
                                 "WHERE (student, \"class\", test_sha256) IN (VALUES %1)")
                      .arg(tuples.join(QStringLiteral(", "))));
    for (const auto &[key, attempts] : groups) {
        query.addBindValue(std::get<0>(key));
        query.addBindValue(std::get<1>(key));
        query.addBindValue(std::get<2>(key));
    }
    if (!query.exec()) {
        if (error)
            *error = Failure(query);
        return false;
    }
    while (query.next()) {
        const auto group = groups.find(
            Key {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
        if (group != groups.end())
            group->second.emplace_back(query.value(3).toString(), query.value(4).toString());
    }
    for (auto &[key, attempts] : groups)
        std::sort(attempts.begin(), attempts.end());
    for (AttemptRow &row : rows) {
        const auto &attempts = groups[Key {row.student, row.className, row.testSha256}];
        const auto at
            = std::lower_bound(attempts.begin(), attempts.end(), std::make_pair(row.startedAtText, row.id));
        row.attemptTotal = std::max<int>(1, static_cast<int>(attempts.size()));
        row.attemptNumber = static_cast<int>(at - attempts.begin()) + 1;
    }
    return true;
}

std::optional<qint64> Count(const QSqlDatabase &db, const JournalFilter &filter)
{
    const JournalFilter::Clause where = filter.Where(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM attempts a") + where.sql);
    BindAll(query, where.values);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool ForEach(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<void(const AttemptRow &)> &visit, QString *error)
{
    return ForEachWhile(
        db, filter,
        [&visit](const AttemptRow &row) {
            visit(row);
            return true;
        },
        error);
}

bool ForEachWhile(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<bool(const AttemptRow &)> &visit, QString *error)
{
    QSqlQuery query = Run(db, filter, AttemptColumns::Time, Qt::DescendingOrder, Numbering::InQuery);
    if (!query.isActive()) {
        if (error)
            *error = Failure(query);
        return false;
    }
    while (query.next()) {
        if (!visit(Read(query))) {
            query.finish();
            return true;
        }
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = Failure(query);
        return false;
    }
    return true;
}

QString Failure(const QSqlQuery &query)
{
    const QString reason = query.lastError().text().trimmed();
    return QStringLiteral("Не удалось прочитать журнал")
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

} // namespace AttemptsQuery
