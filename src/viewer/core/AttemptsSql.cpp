#include "viewer/core/AttemptsSql.h"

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

} // namespace

QString Select(const QString &driverName, const Context &context, bool numbered, QVariantList &values,
    const QString &extraColumn)
{
    const bool voids = context.extras.voids;
    const bool aliases = context.names && !context.names->Aliases().empty();
    const bool verdicts = context.extras.verdicts;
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
    if (numbered) {
        const QString partition = aliases
            ? QStringLiteral("PARTITION BY COALESCE(al.group_student, a.student), COALESCE(al.group_class, "
                             "a.\"class\"), a.test_sha256")
            : QStringLiteral("PARTITION BY a.student, a.\"class\", a.test_sha256");
        if (voids) {
            const QString counted = QStringLiteral("CASE WHEN v.void = 1 THEN 0 ELSE 1 END");
            sql += QStringLiteral("CASE WHEN v.void = 1 THEN 0 ELSE SUM(%1) OVER (%2 ORDER BY %3, a.id "
                                  "ROWS UNBOUNDED PRECEDING) END AS attempt_number, "
                                  "SUM(%1) OVER (%2) AS attempt_total ")
                       .arg(counted, partition, orderTime);
        } else {
            sql += QStringLiteral("ROW_NUMBER() OVER (%1 ORDER BY %2, a.id) AS attempt_number, "
                                  "COUNT(*) OVER (%1) AS attempt_total ")
                       .arg(partition, orderTime);
        }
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
    if (numbered && aliases) {
        sql += QStringLiteral(" LEFT JOIN %1 ON al.student = a.student AND al.cls = a.\"class\"")
                   .arg(AliasTable(driverName));
        values << AliasList(context.names->Aliases());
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
