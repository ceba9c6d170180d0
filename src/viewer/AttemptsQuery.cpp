/*
 * Reads attempts from the journal database, filtered and sorted, and turns result rows into
 * AttemptRow values. Run builds and executes the statement; Read decodes the row the query stands
 * on, so next() must have succeeded first. ForEach joins the two for a whole pass, while Count
 * asks only how many rows match. A filter gives a piece of SQL together with the values for its
 * placeholders, and both must reach the same query.
 */
#include "AttemptsQuery.h"

#include <QSqlError>
#include <QTimeZone>

namespace AttemptsQuery {

namespace {

// Positions in the result, in the order of the SELECT list in Numbered. Read finds its values by
// these numbers, so a column added to one list must take the same place in the other.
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

// Attempts of one student, class and test are numbered oldest first, the id deciding between equal
// times. Of three such attempts the second gets attempt_number 2 and attempt_total 3.
const QString Numbered = QStringLiteral(
    "SELECT a.id, a.started_at, a.student, a.\"class\", a.question_count, a.correct_count, a.percent, "
    "a.mark, "
    "a.finished, a.host, a.test_sha256, "
    "ROW_NUMBER() OVER (PARTITION BY a.student, a.\"class\", a.test_sha256 ORDER BY a.started_at, a.id) "
    "AS attempt_number, "
    "COUNT(*) OVER (PARTITION BY a.student, a.\"class\", a.test_sha256) AS attempt_total "
    "FROM attempts a");

std::optional<int> OptionalInt(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

} // namespace

QSqlQuery Run(const QSqlDatabase &db, const JournalFilter &filter, int sortColumn, Qt::SortOrder order)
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
    // Time and id end each ordering, so rows equal in the chosen column still have a definite
    // order: newest first, unless time itself is sorted ascending.
    const QString timeDirection = sortColumn == AttemptColumns::Time ? direction : QStringLiteral(" DESC");
    orderBy += (orderBy.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("started_at")
        + timeDirection + QStringLiteral(", id") + timeDirection;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The filter stands outside the numbered subquery. If it hides the first of two attempts, the
    // other still reads as 2 of 2. The alias is "a" inside and outside, as in Count, so one clause
    // text fits both statements.
    query.prepare(QStringLiteral("SELECT * FROM (") + Numbered + QStringLiteral(") a") + where.sql
        + QStringLiteral(" ORDER BY ") + orderBy);
    BindAll(query, where.values);
    query.exec();
    return query;
}

AttemptRow Read(const QSqlQuery &query)
{
    AttemptRow row;
    row.id = query.value(Id).toString();
    row.startedAt = QDateTime::fromString(query.value(StartedAt).toString(), Qt::ISODateWithMs);
    // setTimeZone keeps the clock reading and changes only its zone: "2026-03-10T06:00:00" becomes
    // 06:00 UTC, whatever the computer's own zone is.
    if (row.startedAt.isValid() && row.startedAt.timeSpec() == Qt::LocalTime)
        row.startedAt.setTimeZone(QTimeZone::utc()); // stored times are UTC even without the "Z"
    row.student = query.value(Student).toString();
    row.className = query.value(ClassName).toString();
    row.questionCount = query.value(QuestionCount).toInt();
    row.correctCount = query.value(CorrectCount).toInt();
    row.percent = OptionalInt(query.value(Percent));
    row.mark = OptionalInt(query.value(Mark));
    row.finished = query.value(Finished).toInt() != 0;
    row.host = query.value(Host).toString();
    row.testSha256 = query.value(TestSha256).toString();
    row.attemptNumber = query.value(AttemptNumber).toInt();
    row.attemptTotal = query.value(AttemptTotal).toInt();
    return row;
}

std::optional<qint64> Count(const QSqlDatabase &db, const JournalFilter &filter)
{
    const JournalFilter::Clause where = filter.Where(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM attempts a") + where.sql);
    BindAll(query, where.values);
    // An empty result means the query failed; a journal without matches gives 0.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool ForEach(const QSqlDatabase &db, const JournalFilter &filter,
    const std::function<void(const AttemptRow &)> &visit, QString *error)
{
    QSqlQuery query = Run(db, filter);
    // Run returns its query even when execution failed; an inactive query is how that shows.
    if (!query.isActive()) {
        if (error)
            *error = Failure(query);
        return false;
    }
    while (query.next())
        visit(Read(query));
    // next() also returns false when reading breaks off, so only lastError tells that from the
    // end. By then visit has already received the rows before the break.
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
