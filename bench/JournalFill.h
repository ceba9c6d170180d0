/*
 * Writes a journal file in one pass: it opens the database, creates the schema, then inserts
 * attempts and their answers through two prepared statements inside one transaction. Everything
 * but the random ids is computed from the row index, so files of equal size hold the same
 * students, marks and times. If the journal cannot be opened or its schema made, the process exits
 * with 2.
 */
#pragma once

// A journal of the journal layer's own schema in an SQLite file, filled quickly for the viewer's benchmarks:
// `attempts` finished attempts of ten answers each, a minute apart, 1,000 students of 28 classes at 5 tests.

#include "journal/JournalDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

inline void Fill(const QString &path, int attempts)
{
    JournalUri uri;
    uri.path = path;
    QString error;
    {
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
        if (!db.isOpen() || !CreateJournalSchema(db, &error)) {
            std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
            std::exit(2);
        }
        // SQLite cannot change this setting inside a transaction, so it comes before the
        // transaction starts.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        db.transaction();
        QSqlQuery attempt(db);
        attempt.prepare(
            QStringLiteral("INSERT INTO attempts (id, started_at, finished_at, student, \"class\", "
                           "question_count, correct_count, "
                           "percent, mark, finished, test_sha256, host, os_user, program_version) "
                           "VALUES (?, ?, ?, ?, ?, 10, ?, ?, ?, 1, ?, ?, 'pupil', '1.0')"));
        QSqlQuery answer(db);
        answer.prepare(QStringLiteral(
            "INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") VALUES (?, ?, ?, ?, ?)"));
        const QDateTime first(QDate(2025, 9, 1), QTime(8, 0), QTimeZone::utc());
        for (int i = 0; i < attempts; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString time = first.addSecs(i * 60LL).toString(Qt::ISODate);
            // 7 and 11 share no factor, so eleven rows in a row give each score from 0 to 10 once:
            // 0, 7, 3, 10, 6 and so on.
            const int correct = (i * 7) % 11;
            const int percent = correct * 10;
            const int mark = percent <= 51 ? 2 : percent <= 74 ? 3 : percent <= 91 ? 4 : 5;
            // The order must match the placeholders. Row 9 gets class 7Б: 5 + 9 % 7 and the letter
            // at offset 1.
            for (const QVariant &value : {QVariant(id), QVariant(time), QVariant(time),
                     QVariant(QStringLiteral("Ученик %1").arg(i % 1000)),
                     QVariant(QStringLiteral("%1%2").arg(5 + i % 7).arg(QChar(0x0410 + i % 4))),
                     QVariant(correct), QVariant(percent), QVariant(mark),
                     QVariant(QStringLiteral("test%1").arg(i % 5)),
                     QVariant(QStringLiteral("PC-%1").arg(i % 30))})
                attempt.addBindValue(value);
            attempt.exec();
            for (int n = 1; n <= 10; ++n) {
                answer.addBindValue(id);
                answer.addBindValue(n);
                // The first answers are the right ones, so their number equals the attempt's
                // correct_count.
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.addBindValue(1);
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.exec();
            }
        }
        db.commit();
        db.close();
    }
    // The queries and the handle went out of scope above; Qt warns if a connection is removed
    // while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}
