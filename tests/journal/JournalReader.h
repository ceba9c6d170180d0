/*
 * Gives the tests a direct look into a journal database, apart from the code they are testing, and
 * a readable form of an attempt for gtest's failure messages. A failed open does not throw: the
 * constructor keeps the message, and callers ask isOpen() and error() before they rely on the
 * rest.
 */
#pragma once

#include "journal/JournalDatabase.h"
#include "journal/JournalRows.h"
#include "journal/JournalUri.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <gtest/gtest.h>

#include <ostream>

// Long names are cut to 40 characters, with the full length beside them, and -999 stands for a
// percent or mark that is absent.
inline void PrintTo(const JournalAttempt &a, std::ostream *os)
{
    *os << "attempt " << a.id.toStdString() << " student " << a.student.left(40).toStdString() << " ("
        << a.student.size() << " chars) class " << a.className.left(40).toStdString() << " counts "
        << a.questionCount << "/" << a.correctCount << " percent " << (a.percent ? *a.percent : -999)
        << " mark " << (a.mark ? *a.mark : -999) << " finished " << a.finished << " answers "
        << a.answers.size();
}

// Reads a journal database as the teacher would: every attempt with its answers. Opens and closes its
// own connection on the calling thread.
class JournalReader {
public:
    explicit JournalReader(const JournalUri &uri)
        : m_name(QStringLiteral("reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QString error;
        m_db = OpenJournalDatabase(uri, m_name, &error);
        m_error = error;
    }
    ~JournalReader()
    {
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first. Queries made on db() must be gone by then too.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_db.isOpen(); }
    QString error() const { return m_error; }

    QList<JournalAttempt> all()
    {
        QList<JournalAttempt> attempts;
        QString error;
        const std::optional<QStringList> ids = JournalRows::Ids(m_db, &error);
        EXPECT_TRUE(ids) << error.toStdString();
        if (!ids)
            return attempts;
        for (const QString &id : *ids) {
            std::optional<JournalAttempt> attempt = JournalRows::Read(m_db, id, &error);
            EXPECT_TRUE(attempt) << error.toStdString();
            if (attempt)
                attempts << *attempt;
        }
        return attempts;
    }
    int count(const QString &table)
    {
        QSqlQuery query(m_db);
        // A table name cannot be bound as a value, so it is joined into the text. -1 means
        // failure, distinct from an empty table's 0.
        if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};
