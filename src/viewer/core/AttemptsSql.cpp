#include "viewer/core/AttemptsSql.h"

#include "viewer/core/ClassFigures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace AttemptsSql {

using AttemptsQuery::Context;
using AttemptsQuery::KeyLimit;
using AttemptsQuery::LastRulings;
using AttemptsQuery::TextLimit;
using AttemptsQuery::WhereAnd;

namespace {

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

// A test's other versions shown with it, as a table "tv" (hash, test) over one bound JSON array: each to
// the test whose attempts its own are placed among.
QString VersionTable(const QString &driverName)
{
    if (IsPostgres(driverName))
        return QStringLiteral(
            "(SELECT e->>0 AS hash, e->>1 AS test FROM json_array_elements(CAST(? AS json)) e) tv");
    return QStringLiteral("(SELECT json_extract(value, '$[0]') AS hash, json_extract(value, '$[1]') AS test "
                          "FROM json_each(?)) tv");
}

QString VersionList(const std::map<QString, QString> &versions)
{
    QJsonArray list;
    for (const auto &[hash, test] : versions)
        list.append(QJsonArray {hash, test});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// The seconds of a stored time "YYYY-MM-DDTHH:MM:SS…" in UTC, as the program writes it, counted from a fixed
// day by whole-number arithmetic alike in both databases; NULL for a text that is not such a time (a zone
// other than UTC included), which then restarts nothing.
QString Seconds(const QString &driverName, const QString &time)
{
    const auto number = [&](int from, int length) {
        return QStringLiteral("CAST(substr(%1, %2, %3) AS BIGINT)").arg(time).arg(from).arg(length);
    };
    const QString month = number(6, 2);
    // Days from a fixed day, March first: the leap day ends a year.
    const QString year
        = QStringLiteral("(%1 - CASE WHEN %2 <= 2 THEN 1 ELSE 0 END)").arg(number(1, 4), month);
    const QString days
        = QStringLiteral("(365 * %1 + %1 / 4 - %1 / 100 + %1 / 400 + (153 * ((%2 + 9) % 12) + 2) / 5 + %3)")
              .arg(year, month, number(9, 2));
    const QString looks = IsPostgres(driverName)
        ? QStringLiteral("%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}'").arg(time)
        : QStringLiteral(
            "%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]*'")
              .arg(time);
    return QStringLiteral("CASE WHEN %1 AND substr(%2, 20) NOT LIKE '%+%' AND substr(%2, 20) NOT LIKE '%-%' "
                          "THEN %3 * 86400 + %4 * 3600 + %5 * 60 + %6 END")
        .arg(looks, time, days, number(12, 2), number(15, 2), number(18, 2));
}

} // namespace

QString Select(const QString &driverName, const Context &context, bool numbered, QVariantList &values,
    const QString &extraColumn)
{
    const bool voids = context.extras.voids;
    const bool aliases = context.names && !context.names->Aliases().empty();
    const bool verdicts = context.extras.verdicts;
    const bool versions = context.versions && !context.versions->empty();
    QString sql
        = QStringLiteral("SELECT %1, %3 AS question_count, %4 AS correct_count, %5 AS percent, %6 AS mark, "
                         "a.finished, %2, ")
              .arg(QStringList {Cut("id", KeyLimit), Cut("started_at", KeyLimit), Cut("student", TextLimit),
                       Cut("\"class\"", TextLimit)}
                       .join(QStringLiteral(", ")),
                  QStringList {Cut("host", TextLimit), Cut("test_sha256", KeyLimit)}.join(
                      QStringLiteral(", ")),
                  JournalExtras::Judged(verdicts, "question_count"),
                  JournalExtras::Judged(verdicts, "correct_count"),
                  JournalExtras::Judged(verdicts, "percent"), JournalExtras::Judged(verdicts, "mark"));
    sql += context.extras.testQuestions ? QStringLiteral("a.test_questions, ") : QStringLiteral("NULL, ");
    // Only a broken-off attempt is told by its answers.
    sql += QStringLiteral(
        "CASE WHEN a.finished = 0 THEN (SELECT COUNT(*) FROM answers n WHERE n.attempt_id = a.id) "
        "END AS answered, ");
    sql += voids ? QStringLiteral("v.void AS voided, %1, %2, %3, ")
                       .arg(Cut(QStringLiteral("v.reason"), TextLimit, QStringLiteral("void_reason")),
                           Cut(QStringLiteral("v.made_at"), KeyLimit, QStringLiteral("void_at")),
                           Cut(QStringLiteral("v.teacher"), TextLimit, QStringLiteral("void_by")))
                 : QStringLiteral("0 AS voided, NULL AS void_reason, NULL AS void_at, NULL AS void_by, ");
    sql += context.extras.evidence
        ? QStringLiteral("%1, %2, a.judged_by, a.claims_differ, ")
              .arg(Cut("received_at", KeyLimit), Cut("client_addr", KeyLimit))
        : QStringLiteral(
            "NULL AS received_at, NULL AS client_addr, NULL AS judged_by, NULL AS claims_differ, ");
    // Only an attempt the server received was judged there; a PC's own journal holds no keys.
    sql += context.extras.evidence && context.extras.tests
        ? QStringLiteral("CASE WHEN a.judged_by IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tests t WHERE "
                         "t.sha256 = a.test_sha256) THEN 1 ELSE 0 END AS test_unknown, ")
        : QStringLiteral("0 AS test_unknown, ");
    sql += verdicts ? QStringLiteral("CASE WHEN r.attempt_id IS NULL THEN 0 ELSE 1 END AS rejudged, "
                                     "COALESCE(r.differs, 0) AS verdict_differs, ")
                    : QStringLiteral("0 AS rejudged, 0 AS verdict_differs, ");
    const QString orderTime = JournalExtras::OrderTime(context.extras.evidence);
    const QString test
        = versions ? QStringLiteral("COALESCE(tv.test, a.test_sha256)") : QStringLiteral("a.test_sha256");
    const QString partition = aliases
        ? QStringLiteral("PARTITION BY COALESCE(al.group_student, a.student), COALESCE(al.group_class, "
                         "a.\"class\"), %1")
              .arg(test)
        : QStringLiteral("PARTITION BY a.student, a.\"class\", %1").arg(test);
    const QString versionJoin = versions
        ? QStringLiteral(" LEFT JOIN %1 ON tv.hash = a.test_sha256").arg(VersionTable(driverName))
        : QString();
    if (numbered) {
        // As RetakeNumbers counts them: a broken-off attempt begun again soon on the same PC was no attempt
        // of its own (rs.restarted); it takes the place of the one that restarted it.
        const QString restarted = QStringLiteral("COALESCE(rs.restarted, 0)");
        const QString counted = voids
            ? QStringLiteral("CASE WHEN v.void = 1 THEN 0 ELSE 1 - %1 END").arg(restarted)
            : QStringLiteral("1 - %1").arg(restarted);
        const QString total = QStringLiteral("SUM(%1) OVER (%2)").arg(counted, partition);
        sql += QStringLiteral("%1SUM(%2) OVER (%3 ORDER BY %4, a.id ROWS UNBOUNDED PRECEDING) + %5%6 AS "
                              "attempt_number, CASE WHEN %7 > 1 THEN %7 ELSE 1 END AS attempt_total ")
                   .arg(voids ? QStringLiteral("CASE WHEN v.void = 1 THEN 0 ELSE ") : QString(), counted,
                       partition, orderTime, restarted, voids ? QStringLiteral(" END") : QString(), total);
    } else {
        sql += QStringLiteral("1 AS attempt_number, 1 AS attempt_total ");
    }
    if (!extraColumn.isEmpty())
        sql += QStringLiteral(", ") + extraColumn + QLatin1Char(' ');
    sql += QStringLiteral("FROM attempts a");
    if (verdicts)
        sql += QStringLiteral(" LEFT JOIN verdicts r ON r.attempt_id = a.id");
    if (voids)
        sql += QStringLiteral(" LEFT JOIN %1 v ON v.attempt_id = a.id").arg(LastRulings());
    if (numbered) {
        // Each attempt that counts, with the next one of its group that counts: a broken-off one that the
        // next began again within ClassFigures::RestartSeconds on the same PC is a restart.
        const QString stop
            = Seconds(driverName, QStringLiteral("COALESCE(NULLIF(a.finished_at, ''), a.started_at)"));
        sql += QStringLiteral(
            " LEFT JOIN (SELECT r.id, CASE WHEN r.finished = 0 AND r.next_host = r.host AND r.next_start - "
            "r.stop "
            "BETWEEN 0 AND %1 THEN 1 ELSE 0 END AS restarted FROM (SELECT a.id, a.finished, a.host, %2 AS "
            "stop, "
            "LEAD(a.host) OVER (%3 ORDER BY %4, a.id) AS next_host, LEAD(%5) OVER (%3 ORDER BY %4, a.id) AS "
            "next_start FROM attempts a%6%7%8%9) r) rs ON rs.id = a.id")
                   .arg(ClassFigures::RestartSeconds)
                   .arg(stop, partition, orderTime, Seconds(driverName, QStringLiteral("a.started_at")),
                       voids ? QStringLiteral(" LEFT JOIN %1 v ON v.attempt_id = a.id").arg(LastRulings())
                             : QString(),
                       aliases ? QStringLiteral(
                           " LEFT JOIN %1 ON al.student = a.student AND al.cls = a.\"class\"")
                                     .arg(AliasTable(driverName))
                               : QString(),
                       versionJoin,
                       voids ? QStringLiteral(" WHERE v.void IS NULL OR v.void = 0") : QString());
        if (aliases)
            values << AliasList(context.names->Aliases());
        if (versions)
            values << VersionList(*context.versions);
    }
    if (numbered && aliases) {
        sql += QStringLiteral(" LEFT JOIN %1 ON al.student = a.student AND al.cls = a.\"class\"")
                   .arg(AliasTable(driverName));
        values << AliasList(context.names->Aliases());
    }
    if (numbered && versions) {
        sql += versionJoin;
        values << VersionList(*context.versions);
    }
    return sql;
}

QString NoTime(const QString &driverName)
{
    return IsPostgres(driverName)
        ? QStringLiteral("(started_at !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}')")
        : QStringLiteral(
            "(started_at NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]*')");
}

namespace {

// The first `limit` attempts through the filter in the order of their times (after `after` when given), as a
// table "p" with one more column, part: those with a time (0), then those without (1). Each part is read
// along an index on the cut time and id (the journal's attempts_started and attempts_no_time), so never the
// whole journal. `values` gets what its placeholders take, in order.
QString TimePage(const QString &driverName, const Context &context, const JournalFilter::Clause &where,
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
            + Select(driverName, context, false, values, QStringLiteral("%1 AS part").arg(part));
        parts += WhereAnd(where, condition) + order + QStringLiteral(" LIMIT ?) k%1").arg(part);
        values << where.values << afterValues << limit;
    }
    return QStringLiteral("(%1) p").arg(parts);
}

} // namespace

QSqlQuery RunTimePage(const QSqlDatabase &db, const Context &context, const JournalFilter::Clause &where,
    const QString &direction, const std::optional<After> &after, qint64 offset, qint64 limit)
{
    QSqlQuery query(db);
    ReadAtOnce(query);
    QVariantList values;
    offset = std::max<qint64>(0, offset);
    // Both parts are read along their indexes only as far as the page reaches, and sorted together there.
    query.prepare(QStringLiteral("SELECT * FROM ")
        + TimePage(db.driverName(), context, where, direction, after, offset + limit, values)
        + QStringLiteral(" ORDER BY part, started_at%1, id%1 LIMIT ? OFFSET ?").arg(direction));
    values << limit << offset;
    BindAll(query, values);
    query.exec();
    return query;
}

} // namespace AttemptsSql
