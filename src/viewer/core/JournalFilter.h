#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlQuery;

// What the teacher narrowed the journal down to. Every part left empty lets every attempt through.
struct JournalFilter {
    // The class as typed into the first window, the empty text included; compared by its key (NameKey).
    std::optional<QString> className;
    QString testSha256; // empty: every test
    QStringList otherVersions; // with testSha256: the hashes of the test's other files, counted with it
    QDate from; // local dates, both inclusive; a null date leaves that end open
    QDate to;
    QString nameSearch; // a part of the student's name, in any case
    // Every spelling of the class and every student whose name holds nameSearch, compared by their keys
    // (JournalNames::Resolve). Without them the class is compared as typed, the name case-blind.
    std::optional<QStringList> classSpellings;
    std::optional<QStringList> students;

    // The condition on the table `attempts` under the alias `a`, starting with " WHERE" (or empty), and
    // the values for its "?" placeholders in order. Every value is bound, never pasted into the text.
    struct Clause {
        QString sql;
        QVariantList values;
    };
    Clause Where(const QString &driverName) const;
};

// Whether the journal is on PostgreSQL (else SQLite), whose SQL differs here and there.
bool IsPostgres(const QString &driverName);

// "column IN (…)" over a list bound as one value, a JSON array of texts: a list of any length takes one
// placeholder.
QString InList(const QString &column, const QString &driverName);
QString JsonList(const QStringList &values);

// Binds the clause's values to a prepared query, in order, after any values already bound.
void BindAll(QSqlQuery &query, const QVariantList &values);

// Sets up a query of a few thousand rows at most to read them in the cheaper way. Qt reads a forward-only
// query from PostgreSQL one row at a time, each row a result of its own with a copy of the columns'
// descriptions, which costs more than the rows themselves: there the rows come at once. SQLite reads a
// forward-only query without keeping the rows.
void ReadAtOnce(QSqlQuery &query);

// The pattern that finds `part` anywhere in a text, letters in either case: each letter becomes the class
// of its two cases, everything else stands for itself. SQLite's GLOB and PostgreSQL's regular expressions
// both take such classes whatever the letters' alphabet, which LIKE and ILIKE do not promise.
QString CaseBlindPattern(const QString &part, const QString &driverName);

// The bound of a local date as the journal's UTC text compares: its local midnight in UTC, to the second,
// without zone; every stored time of that second or later sorts at or after it.
QString UtcBound(QDate localDate);
