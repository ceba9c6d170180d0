#pragma once

#include <QSqlDatabase>
#include <QString>
#include <map>

// How the teacher knows each test: the journal keeps only its file's SHA-256. A name comes from the test
// file when it is at hand (its title or file name), else from the title a viewer stored with the test's key
// in the journal (table tests), else from the hash.
class TestNames {
public:
    // The titles the journal keeps; none for a journal without them or a role that may not read them.
    static TestNames Load(const QSqlDatabase &db);

    // A name for the test, in place of one the journal gave.
    void Set(const QString &sha256, const QString &name);
    // Its name, or "тест 1a2b3c4d".
    QString Of(const QString &sha256) const;
    // Whether it has a name other than its hash.
    bool Knows(const QString &sha256) const { return m_names.count(sha256) > 0; }

private:
    std::map<QString, QString> m_names;
};
