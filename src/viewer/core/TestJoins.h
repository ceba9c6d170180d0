#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <utility>

// The test files a teacher joined by hand as versions of one test, kept in the journal (test_joins): their
// files need not be at hand, nor have one title. A join is a pair of hashes; the newest word on a pair
// counts, and a test is joined to every test it reaches through joins.
class TestJoins {
public:
    // Two versions of one test, the smaller hash first.
    using Pair = std::pair<QString, QString>;

    // The joins in the journal; none at all in a journal without their table (written before it had one).
    // None when the journal cannot be read; the reason then goes to `error`.
    static std::optional<TestJoins> Load(const QSqlDatabase &db, QString *error);
    // Joins the two tests (joined) or takes their join apart. False with the reason in Russian.
    static bool Save(QSqlDatabase &db, const QString &a, const QString &b, bool joined, QString *error);

    // The tests joined to `sha256`, directly or through others, without itself, in order.
    QStringList Of(const QString &sha256) const;
    // Those joined to it directly: what taking a join apart can undo.
    QStringList Direct(const QString &sha256) const;
    bool Empty() const { return m_pairs.empty(); }

private:
    std::set<Pair> m_pairs;
};
