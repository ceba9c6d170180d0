/*
 * Finds out which optional tables and columns an open journal offers by running statements that
 * name them and taking success or failure as the answer. Of gathers these answers into one struct,
 * one probe for each flag. Judged and OrderTime take such an answer and give the SQL expression
 * that fits it, so a query never names a column the journal lacks.
 */
#include "viewer/core/JournalExtras.h"

#include "viewer/core/JournalFilter.h"

#include <QSqlQuery>

namespace {

bool Readable(const QSqlDatabase &db, const char *sql)
{
    QSqlQuery query(db);
    return query.exec(QString::fromLatin1(sql));
}

} // namespace

bool JournalExtras::HasEvidence(const QSqlDatabase &db)
{
    return Readable(
        db, "SELECT received_at, client_addr, judged_by, claims_differ FROM attempts WHERE 1 = 0");
}

bool JournalExtras::HasKeys(const QSqlDatabase &db)
{
    return Readable(db, "SELECT sha256, title FROM tests WHERE 1 = 0");
}

bool JournalExtras::HasVerdicts(const QSqlDatabase &db)
{
    return Readable(db,
        "SELECT attempt_id, question_count, correct_count, percent, mark, differs FROM verdicts WHERE 1 = 0");
}

QString JournalExtras::Judged(bool verdicts, const char *column)
{
    const QString name = QLatin1String(column);
    // With verdicts, "percent" gives COALESCE(r.percent, a.percent), so the query must join the
    // verdicts as r; without them it gives a.percent and needs no r.
    return verdicts ? QStringLiteral("COALESCE(r.%1, a.%1)").arg(name) : QStringLiteral("a.") + name;
}

QString JournalExtras::OrderTime(bool evidence)
{
    return evidence ? QStringLiteral("COALESCE(a.received_at, a.started_at)")
                    : QStringLiteral("a.started_at");
}

JournalExtras JournalExtras::Of(const QSqlDatabase &db)
{
    JournalExtras extras;
    extras.testQuestions = Readable(db, "SELECT test_questions FROM attempts WHERE 1 = 0");
    extras.voids
        = Readable(db, "SELECT id, attempt_id, made_at, teacher, reason, void FROM voids WHERE 1 = 0");
    extras.tests = HasKeys(db);
    extras.evidence = HasEvidence(db);
    extras.verdicts = HasVerdicts(db);
    extras.counts = KeepsCounts(db);
    return extras;
}

bool JournalExtras::KeepsCounts(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // to_regclass gives NULL for a missing table, which COALESCE turns into false. On SQLite all
    // four named objects must exist: three of them give false.
    const bool asked = IsPostgres(db.driverName())
        ? query.exec(QStringLiteral(
            "SELECT COALESCE(has_table_privilege(to_regclass('attempt_counts'), 'SELECT'), false)"))
        : query.exec(QStringLiteral("SELECT COUNT(*) = 4 FROM sqlite_master WHERE name IN ('attempt_counts', "
                                    "'attempts_counted', 'attempts_uncounted', 'attempts_recounted')"));
    return asked && query.next() && query.value(0).toBool();
}
