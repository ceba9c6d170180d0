/*
 * Turns a filter into a WHERE clause with placeholders and the values that belong to them, in the
 * SQL of the journal's driver. Where adds a condition and its value side by side, so the order of
 * the values is the order of the question marks, and BindAll relies on that order. Lists travel as
 * one JSON text, written by JsonList and unpacked inside the statement by InList. CaseBlindPattern
 * and UtcBound turn a typed name and a calendar date into values the stored texts can be compared
 * with.
 */
#include "viewer/core/JournalFilter.h"

#include "viewer/core/NameKey.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

bool IsPostgres(const QString &driverName)
{
    return driverName == QLatin1String("QPSQL");
}

QString CaseBlindPattern(const QString &part, const QString &driverName)
{
    const bool postgres = IsPostgres(driverName);
    QString pattern = postgres ? QString() : QStringLiteral("*");
    for (const QChar c : part) {
        const QString lower = QString(c).toLower();
        const QString upper = QString(c).toUpper();
        // A letter whose other case is longer than one character, such as ß with SS, cannot go
        // into a class of two and is matched as typed. The part "a?" becomes *[aA][?]* for GLOB
        // and [aA]\? for PostgreSQL.
        if (lower != upper && lower.size() == 1 && upper.size() == 1) {
            pattern += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        } else if (postgres) {
            // In a regular expression a backslash makes any character other than a letter or digit literal.
            if (!c.isLetterOrNumber())
                pattern += QLatin1Char('\\');
            pattern += c;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) {
            pattern += QLatin1Char('[') + QString(c) + QLatin1Char(']'); // GLOB has no escape character
        } else {
            pattern += c;
        }
    }
    // GLOB must match the whole text, so it needs a star at both ends; the ~ operator already
    // finds a match anywhere.
    if (!postgres)
        pattern += QLatin1Char('*');
    return pattern;
}

QString UtcBound(QDate localDate)
{
    const QDateTime midnight(localDate, QTime(0, 0)); // local time, as the teacher's calendar shows it
    // In a zone three hours ahead of UTC, 5 March 2024 gives 2024-03-04T21:00:00.
    return midnight.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

JournalFilter::Clause JournalFilter::Where(const QString &driverName) const
{
    QStringList conditions;
    Clause clause;
    // Resolved spellings take the place of the typed class; with both conditions joined by AND,
    // only the typed spelling would be left.
    if (classSpellings) {
        conditions << InList(QStringLiteral("a.\"class\""), driverName);
        clause.values << JsonList(*classSpellings);
    } else if (className) {
        conditions << QStringLiteral("a.\"class\" = ?");
        clause.values << *className;
    }
    if (!testSha256.isEmpty() && !otherVersions.isEmpty()) {
        conditions << InList(QStringLiteral("a.test_sha256"), driverName);
        clause.values << JsonList(QStringList {testSha256} + otherVersions);
    } else if (!testSha256.isEmpty()) {
        conditions << QStringLiteral("a.test_sha256 = ?");
        clause.values << testSha256;
    }
    if (from.isValid()) {
        conditions << QStringLiteral("a.started_at >= ?");
        clause.values << UtcBound(from);
    }
    if (to.isValid()) {
        conditions << QStringLiteral("a.started_at < ?");
        // The bound is the midnight after the last day, excluded: with `to` at 5 March, an attempt
        // late that evening still passes and one at midnight of 6 March does not.
        clause.values << UtcBound(to.addDays(1));
    }
    const QString name = nameSearch.trimmed();
    if (NameKey::OfName(name).isEmpty()) {
        // nothing to look for: spaces or invisible characters only
    } else if (students) {
        // An empty list matches no attempt, as it must when no student holds the part searched
        // for.
        conditions << InList(QStringLiteral("a.student"), driverName);
        clause.values << JsonList(*students);
    } else if (!name.isEmpty()) {
        conditions << (IsPostgres(driverName) ? QStringLiteral("a.student ~ ?")
                                              : QStringLiteral("a.student GLOB ?"));
        clause.values << CaseBlindPattern(name, driverName);
    }
    if (!conditions.isEmpty())
        clause.sql = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return clause;
}

QString InList(const QString &column, const QString &driverName)
{
    return column
        + (IsPostgres(driverName) ? QStringLiteral(" IN (SELECT json_array_elements_text(CAST(? AS json)))")
                                  : QStringLiteral(" IN (SELECT value FROM json_each(?))"));
}

QString JsonList(const QStringList &values)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

void BindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

void ReadAtOnce(QSqlQuery &query)
{
    // This has to be called before the query is prepared or executed, since the mode cannot change
    // the result of a statement already run.
    query.setForwardOnly(!query.driver() || query.driver()->dbmsType() != QSqlDriver::PostgreSQL);
}
