#include "viewer/core/AttemptsQuery.h"

#include "viewer/core/TestNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QTimeZone>
#include <algorithm>
#include <map>
#include <set>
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
    TestQuestions,
    Answered,
    Voided,
    VoidReason,
    VoidAt,
    VoidBy,
    AttemptNumber,
    AttemptTotal
};

std::optional<int> OptionalInt(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// A text column of "a" read up to one character past its bound, under `name`.
QString Cut(const QString &column, int limit, const QString &name)
{
    return QStringLiteral("substr(%1, 1, %2) AS %3").arg(column).arg(limit + 1).arg(name);
}

QString Cut(const char *column, int limit)
{
    const QString name = QLatin1String(column);
    return Cut(QStringLiteral("a.") + name, limit, name);
}

QDateTime UtcTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime)
        time.setTimeZone(QTimeZone::utc()); // stored times are UTC even without the "Z"
    return time;
}

// The spellings that stand for another one's group, as a table "al" (student, cls, group_student,
// group_class) over one bound JSON array.
QString AliasTable(const QString &driverName)
{
    if (IsPostgres(driverName))
        return QStringLiteral(
            "(SELECT e->>0 AS student, e->>1 AS cls, e->>2 AS group_student, e->>3 AS group_class "
            "FROM json_array_elements(CAST(? AS json)) e) al");
    return QStringLiteral(
        "(SELECT json_extract(value, '$[0]') AS student, json_extract(value, '$[1]') AS cls, "
        "json_extract(value, '$[2]') AS group_student, json_extract(value, '$[3]') AS group_class "
        "FROM json_each(?)) al");
}

QString AliasList(const std::vector<JournalNames::Alias> &aliases)
{
    QJsonArray list;
    for (const JournalNames::Alias &alias : aliases)
        list.append(
            QJsonArray {alias.spelling.first, alias.spelling.second, alias.group.first, alias.group.second});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Every attempt with what the list shows of it, and with its place among those of the same student, class
// and test when `numbered`: a pass over the whole journal, sorted twice, which a CSV file or a printout pays
// once. `values` gets what its placeholders take, in order.
// The texts come cut to a bound (Bounded), so that a row any PC could once write holds neither the server's
// reply nor the window; the places count the whole texts.
QString Select(const QString &driverName, const Journal &journal, bool numbered, QVariantList &values,
    const QString &extraColumn = QString())
{
    const bool voids = journal.extras.voids;
    const bool aliases = journal.names && !journal.names->Aliases().empty();
    QString sql
        = QStringLiteral("SELECT %1, a.question_count, a.correct_count, a.percent, a.mark, a.finished, "
                         "%2, ")
              .arg(QStringList {Cut("id", KeyLimit), Cut("started_at", KeyLimit), Cut("student", TextLimit),
                       Cut("\"class\"", TextLimit)}
                       .join(QStringLiteral(", ")),
                  QStringList {Cut("host", TextLimit), Cut("test_sha256", KeyLimit)}.join(
                      QStringLiteral(", ")));
    sql += journal.extras.testQuestions ? QStringLiteral("a.test_questions, ") : QStringLiteral("NULL, ");
    // Only a broken-off attempt is told by its answers.
    sql += QStringLiteral(
        "CASE WHEN a.finished = 0 THEN (SELECT COUNT(*) FROM answers n WHERE n.attempt_id = a.id) "
        "END AS answered, ");
    sql += voids ? QStringLiteral("v.void AS voided, %1, %2, %3, ")
                       .arg(Cut(QStringLiteral("v.reason"), TextLimit, QStringLiteral("void_reason")),
                           Cut(QStringLiteral("v.made_at"), KeyLimit, QStringLiteral("void_at")),
                           Cut(QStringLiteral("v.teacher"), TextLimit, QStringLiteral("void_by")))
                 : QStringLiteral("0 AS voided, NULL AS void_reason, NULL AS void_at, NULL AS void_by, ");
    if (numbered) {
        const QString partition = aliases
            ? QStringLiteral("PARTITION BY COALESCE(al.group_student, a.student), COALESCE(al.group_class, "
                             "a.\"class\"), a.test_sha256")
            : QStringLiteral("PARTITION BY a.student, a.\"class\", a.test_sha256");
        if (voids) {
            const QString counted = QStringLiteral("CASE WHEN v.void = 1 THEN 0 ELSE 1 END");
            sql += QStringLiteral(
                "CASE WHEN v.void = 1 THEN 0 ELSE SUM(%1) OVER (%2 ORDER BY a.started_at, a.id "
                "ROWS UNBOUNDED PRECEDING) END AS attempt_number, "
                "SUM(%1) OVER (%2) AS attempt_total ")
                       .arg(counted, partition);
        } else {
            sql += QStringLiteral("ROW_NUMBER() OVER (%1 ORDER BY a.started_at, a.id) AS attempt_number, "
                                  "COUNT(*) OVER (%1) AS attempt_total ")
                       .arg(partition);
        }
    } else {
        sql += QStringLiteral("1 AS attempt_number, 1 AS attempt_total ");
    }
    if (!extraColumn.isEmpty())
        sql += QStringLiteral(", ") + extraColumn + QLatin1Char(' ');
    sql += QStringLiteral("FROM attempts a");
    if (voids)
        sql += QStringLiteral(" LEFT JOIN %1 v ON v.attempt_id = a.id").arg(LastRulings());
    if (numbered && aliases) {
        sql += QStringLiteral(" LEFT JOIN %1 ON al.student = a.student AND al.cls = a.\"class\"")
                   .arg(AliasTable(driverName));
        values << AliasList(journal.names->Aliases());
    }
    return sql;
}

// True for a stored time that does not even look like one; such rows sort after every time.
QString NoTime(const QString &driverName)
{
    return IsPostgres(driverName)
        ? QStringLiteral("(started_at !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}')")
        : QStringLiteral(
            "(started_at NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]*')");
}

// Where a page along the times begins: after the row with these cut keys, of this part (0 for the rows with
// a time, 1 for those without).
struct After {
    int part = 0;
    QString startedAt;
    QString id;
};

// The column of the part in a page along the times: after those of Field.
constexpr int PartColumn = AttemptTotal + 1;

// The first `limit` attempts through the filter in the order of their times (after `after` when given), as a
// table "p" with one more column, part: those with a time (0), then those without (1). Each part is read
// along an index on the cut time and id (the journal's attempts_started and attempts_no_time), so never the
// whole journal. `values` gets what its placeholders take, in order.
QString TimePage(const QString &driverName, const Journal &journal, const JournalFilter::Clause &where,
    const QString &direction, const std::optional<After> &after, qint64 limit, QVariantList &values)
{
    const QString time = QStringLiteral("substr(a.started_at, 1, %1)").arg(KeyLimit + 1);
    const QString id = QStringLiteral("substr(a.id, 1, %1)").arg(KeyLimit + 1);
    const QString order = QStringLiteral(" ORDER BY %1%3, %2%3").arg(time, id, direction);
    const QString beyond
        = direction.contains(QLatin1String("DESC")) ? QStringLiteral("<") : QStringLiteral(">");
    QString parts;
    for (const int part : {0, 1}) {
        QString condition = part == 0 ? QStringLiteral("NOT ") + NoTime(driverName) : NoTime(driverName);
        QVariantList afterValues;
        if (after && after->part > part) {
            condition += QStringLiteral(" AND 1 = 0");
        } else if (after && after->part == part) {
            // The first key alone bounds the index's range; the second decides among equal times.
            condition += QStringLiteral(" AND %1 %3= ? AND (%1 %3 ? OR %2 %3 ?)").arg(time, id, beyond);
            afterValues << after->startedAt << after->startedAt << after->id;
        }
        if (part == 1)
            parts += QStringLiteral(" UNION ALL ");
        parts += QStringLiteral("SELECT * FROM (")
            + Select(driverName, journal, false, values, QStringLiteral("%1 AS part").arg(part));
        parts += WhereAnd(where, condition) + order + QStringLiteral(" LIMIT ?) k%1").arg(part);
        values << where.values << afterValues << limit;
    }
    return QStringLiteral("(%1) p").arg(parts);
}

// A page along the times, from `offset` on or after `after`.
QSqlQuery RunTimePage(const QSqlDatabase &db, const Journal &journal, const JournalFilter::Clause &where,
    const QString &direction, const std::optional<After> &after, qint64 offset, qint64 limit)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QVariantList values;
    offset = std::max<qint64>(0, offset);
    // Both parts are read along their indexes only as far as the page reaches, and sorted together there.
    query.prepare(QStringLiteral("SELECT * FROM ")
        + TimePage(db.driverName(), journal, where, direction, after, offset + limit, values)
        + QStringLiteral(" ORDER BY part, started_at%1, id%1 LIMIT ? OFFSET ?").arg(direction));
    values << limit << offset;
    BindAll(query, values);
    query.exec();
    return query;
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

QString LastRulings()
{
    return QStringLiteral("(SELECT w.attempt_id, w.void, w.reason, w.made_at, w.teacher FROM voids w "
                          "WHERE w.id IN (SELECT MAX(x.id) FROM voids x GROUP BY x.attempt_id))");
}

QString NotVoid(const JournalExtras &extras)
{
    if (!extras.voids)
        return QStringLiteral("1 = 1");
    return QStringLiteral("a.id NOT IN (SELECT v.attempt_id FROM %1 v WHERE v.void = 1)").arg(LastRulings());
}

QString WhereAnd(const JournalFilter::Clause &clause, const QString &condition)
{
    return (clause.sql.isEmpty() ? QStringLiteral(" WHERE ") : clause.sql + QStringLiteral(" AND "))
        + condition;
}

QSqlQuery Run(const QSqlDatabase &db, const Journal &journal, const JournalFilter &filter, int sortColumn,
    Qt::SortOrder order, Numbering numbering, qint64 offset, qint64 limit)
{
    const QString driver = db.driverName();
    const JournalFilter::Clause where = filter.Where(driver);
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
    orderBy += (orderBy.isEmpty() ? QString() : QStringLiteral(", ")) + NoTime(driver)
        + QStringLiteral(", started_at") + timeDirection + QStringLiteral(", id") + timeDirection;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool numbered = numbering == Numbering::InQuery || sortColumn == AttemptColumns::Attempt;
    const bool paged = limit >= 0;
    QVariantList values;
    // A page of the list as it opens and as it is polled.
    if (paged && !numbered && sortColumn == AttemptColumns::Time)
        return RunTimePage(db, journal, where, direction, std::nullopt, offset, limit);
    query.prepare(QStringLiteral("SELECT * FROM (") + Select(driver, journal, numbered, values)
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

AttemptRow Read(const QSqlQuery &query)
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
    // A broken-off attempt's per cent and mark would be of the questions it saw, not of the test.
    if (row.finished) {
        row.percent = OptionalInt(query.value(Percent));
        row.mark = OptionalInt(query.value(Mark));
    }
    row.host = Bounded(query.value(Host).toString(), TextLimit);
    row.testSha256 = Bounded(query.value(TestSha256).toString(), KeyLimit);
    row.testQuestions = OptionalInt(query.value(TestQuestions));
    row.answered = OptionalInt(query.value(Answered));
    row.voided = query.value(Voided).toInt() == 1;
    row.voidReason = Bounded(query.value(VoidReason).toString(), TextLimit);
    row.voidAt = UtcTime(query.value(VoidAt).toString());
    row.voidBy = Bounded(query.value(VoidBy).toString(), TextLimit);
    row.attemptNumber = query.value(AttemptNumber).toInt();
    row.attemptTotal = query.value(AttemptTotal).toInt();
    return row;
}

namespace {

// An attempt of a group, as the places of retakes compare them.
struct GroupAttempt {
    QString startedAt;
    QString id;
    bool voided;
    bool operator<(const GroupAttempt &other) const
    {
        return std::tie(startedAt, id) < std::tie(other.startedAt, other.id);
    }
};
// The attempts of each group's spelling at each test, in order.
using RetakeGroups = std::map<std::pair<JournalNames::Spelling, QString>, std::vector<GroupAttempt>>;

// NumberRetakes, reading only the groups not in `groups` yet and keeping them there: a whole pass reads each
// student's attempts once however many pages they fall on.
bool NumberRetakesWith(const QSqlDatabase &db, const Journal &journal, std::vector<AttemptRow> &rows,
    QString *error, RetakeGroups &groups)
{
    using Spelling = JournalNames::Spelling;
    using Attempt = GroupAttempt;
    using Key = RetakeGroups::key_type; // the group's spelling and the test
    const auto groupOf = [&journal](const AttemptRow &row) {
        const Spelling spelling {row.student, row.className};
        return journal.names ? journal.names->Group(spelling) : spelling;
    };
    std::vector<Key> added;
    QJsonArray wanted; // every spelling of the new groups, with the test
    for (const AttemptRow &row : rows) {
        const Spelling group = groupOf(row);
        if (!groups.try_emplace(Key {group, row.testSha256}).second)
            continue;
        added.push_back(Key {group, row.testSha256});
        const std::vector<Spelling> members
            = journal.names ? journal.names->Members(group) : std::vector<Spelling> {group};
        for (const Spelling &member : members)
            wanted.append(QJsonArray {member.first, member.second, row.testSha256});
    }
    if (rows.empty())
        return true;
    const bool postgres = IsPostgres(db.driverName());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The cut texts lead to the rows along the journal's attempts_student index; the whole ones decide.
    query.prepare(QStringLiteral(
        "SELECT a.student, a.\"class\", a.test_sha256, a.started_at, a.id, %1 FROM (%3) w JOIN attempts a "
        "ON substr(a.student, 1, 201) = substr(w.student, 1, 201) "
        "AND substr(a.\"class\", 1, 201) = substr(w.cls, 1, 201) "
        "AND substr(a.test_sha256, 1, 65) = substr(w.test, 1, 65)%2 "
        "WHERE a.student = w.student AND a.\"class\" = w.cls AND a.test_sha256 = w.test")
                      .arg(journal.extras.voids ? QStringLiteral("v.void") : QStringLiteral("0"),
                          journal.extras.voids
                              ? QStringLiteral(" LEFT JOIN %1 v ON v.attempt_id = a.id").arg(LastRulings())
                              : QString(),
                          postgres
                              ? QStringLiteral(
                                  "SELECT DISTINCT e->>0 AS student, e->>1 AS cls, e->>2 AS test "
                                  "FROM json_array_elements(CAST(? AS json)) e")
                              : QStringLiteral(
                                  "SELECT DISTINCT json_extract(value, '$[0]') AS student, "
                                  "json_extract(value, '$[1]') AS cls, json_extract(value, '$[2]') AS test "
                                  "FROM json_each(?)")));
    query.addBindValue(QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact)));
    const auto forget = [&] {
        for (const Key &key : added)
            groups.erase(key);
        return false;
    };
    if (!wanted.isEmpty() && !query.exec()) {
        if (error)
            *error = Failure(query);
        return forget();
    }
    const std::set<Key> fresh(added.begin(), added.end());
    while (!wanted.isEmpty() && query.next()) {
        const Spelling spelling {query.value(0).toString(), query.value(1).toString()};
        const Key key {journal.names ? journal.names->Group(spelling) : spelling, query.value(2).toString()};
        if (fresh.count(key))
            groups[key].push_back(
                {query.value(3).toString(), query.value(4).toString(), query.value(5).toInt() == 1});
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = Failure(query);
        return forget();
    }
    for (const Key &key : added) {
        std::vector<Attempt> &attempts = groups[key];
        std::sort(attempts.begin(), attempts.end());
    }
    for (AttemptRow &row : rows) {
        const std::vector<Attempt> &attempts = groups[Key {groupOf(row), row.testSha256}];
        int total = 0;
        int number = 0;
        for (const Attempt &attempt : attempts) {
            if (attempt.voided)
                continue;
            ++total;
            if (std::tie(attempt.startedAt, attempt.id) <= std::tie(row.startedAtText, row.id))
                number = total;
        }
        row.attemptTotal = std::max(1, total);
        row.attemptNumber = row.voided ? 0 : std::max(1, number);
    }
    return true;
}

} // namespace

bool NumberRetakes(
    const QSqlDatabase &db, const Journal &journal, std::vector<AttemptRow> &rows, QString *error)
{
    RetakeGroups groups;
    return NumberRetakesWith(db, journal, rows, error, groups);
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

std::optional<qint64> LastRuling(const QSqlDatabase &db, const JournalExtras &extras)
{
    if (!extras.voids)
        return 0;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM voids")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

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
    const std::function<bool(const AttemptRow &)> &visit, QString *error, const TestNames *names)
{
    QString reason;
    const std::optional<JournalNames> spellings = JournalNames::Load(db, &reason);
    if (!spellings) {
        if (error)
            *error = reason;
        return false;
    }
    const Journal journal {JournalExtras::Of(db), &*spellings};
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
    // Pages grow up to a bound: few queries for a long print, a short wait for its first rows. Each begins
    // after the last row of the one before, so that none reads again what went before it.
    constexpr qint64 FirstPage = 200;
    constexpr qint64 LargestPage = 3200;
    const JournalFilter::Clause where = resolved.Where(db.driverName());
    std::optional<After> after;
    RetakeGroups groups;
    for (qint64 size = FirstPage;; size = std::min(LargestPage, size * 2)) {
        // One row more tells whether more follow; the page is read whole before its retakes are numbered,
        // as the server would lose the rest of a statement left open to the next one.
        QSqlQuery query = RunTimePage(db, journal, where, QStringLiteral(" DESC"), after, 0, size + 1);
        std::vector<AttemptRow> rows;
        After last;
        while (query.isActive() && query.next()) {
            if (static_cast<qint64>(rows.size()) < size)
                last = {query.value(PartColumn).toInt(), query.value(StartedAt).toString(),
                    query.value(Id).toString()};
            rows.push_back(Read(query));
        }
        if (!query.isActive() || query.lastError().isValid())
            return fail(Failure(query));
        query.finish();
        const bool more = static_cast<qint64>(rows.size()) > size;
        if (more)
            rows.pop_back();
        if (!NumberRetakesWith(db, journal, rows, &reason, groups))
            return fail(reason);
        for (AttemptRow &row : rows) {
            if (names)
                row.testName = names->Of(row.testSha256);
            if (!visit(row)) {
                if (snapshot)
                    connection.rollback();
                return true;
            }
        }
        if (!more)
            break;
        after = last;
    }
    if (snapshot)
        connection.rollback();
    return true;
}

QString Failure(const QSqlQuery &query)
{
    const QString reason = query.lastError().text().trimmed();
    return QStringLiteral("Не удалось прочитать журнал")
        + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

} // namespace AttemptsQuery
