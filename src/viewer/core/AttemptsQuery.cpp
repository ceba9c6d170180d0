/*
 * Composes the SQL that reads attempts through a filter and turns each result row into an
 * AttemptRow. Run joins the select list, the filter and the order into one statement, or hands a
 * plain page by time to RunTimePage; the caller then steps the query and passes it to Read with
 * the same Context. Nothing is kept between calls: spellings, running attempts and test versions
 * all travel in that Context. The remaining functions count attempts, find the last ruling and
 * supply SQL conditions and test groupings.
 */
#include "viewer/core/AttemptsQuery.h"

#include "viewer/core/AttemptsSql.h"
#include "viewer/core/NameKey.h"

#include <QSqlError>
#include <QTimeZone>
#include <algorithm>

namespace AttemptsQuery {

using namespace AttemptsSql;

std::optional<int> OptionalInt(const QVariant &value)
{
    // QVariant turns NULL into 0 in toInt, which would make a missing mark look like a mark of 0.
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

QDateTime UtcTime(const QString &text)
{
    // Qt reads a text without a zone as local time. Setting the zone keeps the clock reading, so
    // "10:00:00" becomes 10:00 UTC; a conversion to UTC would shift it by the PC's offset.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime)
        time.setTimeZone(QTimeZone::utc()); // stored times are UTC even without the "Z"
    return time;
}

QString Bounded(const QString &text, int limit)
{
    qsizetype units = 0;
    int characters = 0;
    while (units < text.size() && characters < limit) {
        // A surrogate pair is one character but two UTF-16 units, so a cut never splits it. The
        // select reads one character past the limit: with a limit of 200, a text arriving with 201
        // is known to be longer and gets the "…".
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
        ++characters;
    }
    return units < text.size() ? text.left(units) + QChar(0x2026) : text;
}

QString LastRulings()
{
    // The highest id for each attempt is its latest ruling, so an attempt set aside and later
    // restored appears once, with void = 0.
    return QStringLiteral("(SELECT w.attempt_id, w.void, w.reason, w.made_at, w.teacher FROM voids w "
                          "WHERE w.id IN (SELECT MAX(x.id) FROM voids x GROUP BY x.attempt_id))");
}

std::map<QString, QString> VersionsOf(const JournalFilter &filter)
{
    std::map<QString, QString> versions;
    if (!filter.testSha256.isEmpty())
        for (const QString &other : filter.otherVersions)
            versions.emplace(other, filter.testSha256);
    return versions;
}

QString PlacedTest(const Context &context, const QString &sha256)
{
    if (!context.versions)
        return sha256;
    // A hash without an entry stands for itself, as COALESCE(tv.test, a.test_sha256) does in
    // Select; both must agree, or the two ways of numbering would group retakes differently.
    const auto found = context.versions->find(sha256);
    return found == context.versions->end() ? sha256 : found->second;
}

QStringList PlacedHashes(const Context &context, const QString &test)
{
    // The test's own hash comes first, and the loop skips it if it is also listed among its
    // versions, so no hash is repeated.
    QStringList hashes {test};
    if (context.versions)
        for (const auto &[hash, own] : *context.versions)
            if (own == test && hash != test)
                hashes << hash;
    return hashes;
}

QString NotVoid(const JournalExtras &extras)
{
    if (!extras.voids)
        return QStringLiteral("1 = 1");
    return QStringLiteral("a.id NOT IN (SELECT v.attempt_id FROM %1 v WHERE v.void = 1)").arg(LastRulings());
}

QString WhereAnd(const JournalFilter::Clause &clause, const QString &condition)
{
    // A non-empty clause already begins with WHERE. The condition goes last, so the values of its
    // placeholders must be bound after the clause's.
    return (clause.sql.isEmpty() ? QStringLiteral(" WHERE ") : clause.sql + QStringLiteral(" AND "))
        + condition;
}

QSqlQuery Run(const QSqlDatabase &db, const Context &context, const JournalFilter &filter, int sortColumn,
    Qt::SortOrder order, Numbering numbering, qint64 offset, qint64 limit)
{
    const QString driver = db.driverName();
    const JournalFilter::Clause where = filter.Where(driver);
    const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    QString orderBy;
    if (sortColumn == AttemptColumns::Attempt) {
        // Attempts with equal totals stay together: descending gives 3 of 3, 2 of 3, 1 of 3, then
        // 2 of 2.
        orderBy
            = QStringLiteral("attempt_total") + direction + QStringLiteral(", attempt_number") + direction;
    } else if (sortColumn != AttemptColumns::Time) {
        // Empty values last in either direction, as both databases then agree.
        const QString expression = AttemptColumns::OrderExpression(sortColumn);
        // The NULL test takes no direction, and false sorts before true, so only the values
        // themselves turn round.
        orderBy = QStringLiteral("(%1 IS NULL), %1").arg(expression) + direction;
    }
    // Time and then id settle ties, newest first under any other column. Without the id, rows with
    // equal times could change places between two pages read by offset.
    const QString timeDirection = sortColumn == AttemptColumns::Time ? direction : QStringLiteral(" DESC");
    orderBy += (orderBy.isEmpty() ? QString() : QStringLiteral(", ")) + NoTime(driver)
        + QStringLiteral(", started_at") + timeDirection + QStringLiteral(", id") + timeDirection;

    QSqlQuery query(db);
    // Without numbering in the query every row carries 1 of 1, which would leave nothing to sort
    // the attempt column by.
    const bool numbered = numbering == Numbering::InQuery || sortColumn == AttemptColumns::Attempt;
    const bool paged = limit >= 0;
    if (paged)
        ReadAtOnce(query);
    else
        query.setForwardOnly(true);
    QVariantList values;
    // A page of the list as it opens and as it is polled.
    if (paged && !numbered && sortColumn == AttemptColumns::Time)
        return RunTimePage(db, context, where, direction, std::nullopt, offset, limit);
    // The filter stands outside the numbered select, so places are counted before rows are left
    // out: a second attempt stays 2 of 2 when a date filter hides the first. Select fills `values`
    // while this text is built, and placeholders are positional: first its values, then the
    // filter's, then limit and offset.
    query.prepare(QStringLiteral("SELECT * FROM (") + Select(driver, context, numbered, values)
        + QStringLiteral(") a") + where.sql + QStringLiteral(" ORDER BY ") + orderBy
        + (paged ? QStringLiteral(" LIMIT ? OFFSET ?") : QString()));
    BindAll(query, values);
    BindAll(query, where.values);
    if (paged) {
        query.addBindValue(limit);
        query.addBindValue(std::max<qint64>(0, offset));
    }
    query.exec();
    return query;
}

AttemptRow Read(const QSqlQuery &query, const Context &context)
{
    AttemptRow row;
    row.id = Bounded(query.value(Id).toString(), KeyLimit);
    row.startedAtText = Bounded(query.value(StartedAt).toString(), KeyLimit);
    row.startedAt = UtcTime(row.startedAtText);
    row.student = Bounded(query.value(Student).toString(), TextLimit);
    row.className = Bounded(query.value(ClassName).toString(), TextLimit);
    row.questionCount = query.value(QuestionCount).toInt();
    row.correctCount = query.value(CorrectCount).toInt();
    row.finished = query.value(Finished).toInt() != 0;
    // An unfinished attempt absent from the running set is a broken-off one.
    row.running = !row.finished && context.running && context.running->contains(row.id);
    // A broken-off attempt's per cent and mark would be of the questions it saw, not of the test.
    if (row.finished) {
        row.percent = OptionalInt(query.value(Percent));
        row.mark = OptionalInt(query.value(Mark));
    }
    row.host = Bounded(query.value(Host).toString(), TextLimit);
    row.testSha256 = Bounded(query.value(TestSha256).toString(), KeyLimit);
    row.testQuestions = OptionalInt(query.value(TestQuestions));
    row.answered = OptionalInt(query.value(Answered));
    // NULL reads as 0 here, so an attempt without a ruling is not void.
    row.voided = query.value(Voided).toInt() == 1;
    row.voidReason = Bounded(query.value(VoidReason).toString(), TextLimit);
    row.voidAt = UtcTime(query.value(VoidAt).toString());
    row.voidBy = Bounded(query.value(VoidBy).toString(), TextLimit);
    row.receivedAtText = Bounded(query.value(ReceivedAt).toString(), KeyLimit);
    row.receivedAt = UtcTime(row.receivedAtText);
    row.clientAddr = Bounded(query.value(ClientAddr).toString(), KeyLimit);
    row.judgedBy = query.value(JudgedBy).toString();
    row.claimsDiffer = query.value(ClaimsDiffer).toInt() == 1;
    row.testUnknown = query.value(TestUnknown).toInt() == 1;
    row.rejudged = query.value(Rejudged).toInt() == 1;
    row.verdictDiffers = query.value(VerdictDiffers).toInt() == 1;
    // With ByPage numbering these are the placeholders 1 and 1 until RetakeNumbers::Number has
    // gone over the page. Numbered in the query, a void attempt has number 0.
    row.attemptNumber = query.value(AttemptNumber).toInt();
    row.attemptTotal = query.value(AttemptTotal).toInt();
    return row;
}

std::optional<int> CountedColumns(const JournalFilter &filter)
{
    // One valid bound is enough to rule out the kept counts.
    if (filter.from.isValid() || filter.to.isValid())
        return std::nullopt;
    const auto fits = [](const QStringList &texts) {
        return std::all_of(texts.begin(), texts.end(),
            [](const QString &text) { return text.size() <= JournalNames::LongestName; });
    };
    // The bits are 1 for the student, 2 for the class and 4 for the test, so a filter by class and
    // test gives 6. A result of 0 means that no text is compared, unlike nullopt, which sends
    // Count to the attempts themselves.
    int columns = 0;
    if (filter.classSpellings || filter.className) {
        if (!fits(filter.classSpellings.value_or(QStringList {filter.className.value_or(QString())})))
            return std::nullopt;
        columns |= 2;
    }
    if (!filter.testSha256.isEmpty()) {
        if (!fits({filter.testSha256}))
            return std::nullopt;
        columns |= 4;
    }
    if (!NameKey::OfName(filter.nameSearch.trimmed()).isEmpty()) {
        if (!filter.students || !fits(*filter.students))
            return std::nullopt; // a part of a name is looked for in the names themselves
        columns |= 1;
    }
    return columns;
}

std::optional<qint64> Count(const QSqlDatabase &db, const JournalFilter &filter, bool kept)
{
    const JournalFilter::Clause where = filter.Where(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Both tables are called "a", so one WHERE and its values serve either statement. With a mask
    // of 6, a kept row whose overlong is 1 still counts, while one with 4 is left out. COALESCE
    // gives 0 when no row matches, as SUM is then NULL.
    const std::optional<int> columns = kept ? CountedColumns(filter) : std::nullopt;
    // A text kept empty for its length is left out where the filter compares it: no filter's text is that
    // long.
    if (columns)
        query.prepare(
            QStringLiteral("SELECT CAST(COALESCE(SUM(a.attempts), 0) AS bigint) FROM attempt_counts a")
            + WhereAnd(where, QStringLiteral("a.overlong & %1 = 0").arg(*columns)));
    else
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM attempts a") + where.sql);
    BindAll(query, where.values);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<qint64> LastRuling(const QSqlDatabase &db, const JournalExtras &extras)
{
    // Without the table the number stays 0, so a caller comparing it with an earlier one sees no
    // change.
    if (!extras.voids)
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // MAX over an empty table is NULL; turning it into 0 keeps "no rulings yet" apart from a
    // failed read, which gives nullopt.
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM voids")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

QString Failure(const QSqlQuery &query)
{
    const QString reason = query.lastError().text().trimmed();
    return QStringLiteral("Не удалось прочитать журнал")
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

} // namespace AttemptsQuery
