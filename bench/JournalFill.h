/*
 * Builds the same synthetic journal in two ways: one function writes rows into an SQLite file
 * through Qt, the other returns a script that makes PostgreSQL generate them itself. Both derive
 * every field except the SQLite ids from the attempt's index by the same arithmetic, so runs on
 * either database see the same marks, classes and times. A change to a formula in one has to be
 * made in the other as well.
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
        // The inner block destroys the handle and both queries before removeDatabase below, which
        // Qt requires of a connection no longer in use.
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
        // A failure ends the whole process with code 2, so a caller gets control back only after
        // this step has succeeded.
        if (!db.isOpen() || !CreateJournalSchema(db, &error)) {
            std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
            std::exit(2);
        }
        // This has to come before the transaction, since SQLite refuses to change the setting
        // inside one.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // One transaction holds all the rows; otherwise SQLite would commit after each insert.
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
            // The LL suffix makes the product 64-bit, so large indexes do not overflow.
            const QString time = first.addSecs(i * 60LL).toString(Qt::ISODate);
            // As 7 and 11 share no factor, any 11 attempts in a row score 0 to 10 once each. Index
            // 1 gives 7 correct, 70 percent and mark 3.
            const int correct = (i * 7) % 11;
            const int percent = correct * 10;
            const int mark = percent <= 51 ? 2 : percent <= 74 ? 3 : percent <= 91 ? 4 : 5;
            // Values bind by position, so their order must follow the question marks above,
            // skipping the columns with literals.
            for (const QVariant &value : {QVariant(id), QVariant(time), QVariant(time),
                     QVariant(QStringLiteral("Ученик %1").arg(i % 1000)),
                     QVariant(QStringLiteral("%1%2").arg(5 + i % 7).arg(QChar(0x0410 + i % 4))),
                     QVariant(correct), QVariant(percent), QVariant(mark),
                     QVariant(QStringLiteral("test%1").arg(i % 5)),
                     QVariant(QStringLiteral("PC-%1").arg(i % 30))})
                attempt.addBindValue(value);
            attempt.exec();
            // The first `correct` answers are right and the rest choose 0, so the rows add up to
            // the attempt's correct_count.
            for (int n = 1; n <= 10; ++n) {
                answer.addBindValue(id);
                answer.addBindValue(n);
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.addBindValue(1);
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// The same journal on PostgreSQL, for psql in a database whose journal schema is made: the answers' keys are
// set aside while the rows go in and made again over all of them at once, which takes a fraction of checking
// ten million rows one by one.
inline QString PostgresFill(int attempts)
{
    // Both inserts compute md5 of the index, so answers find their attempt without a lookup. Keep
    // the space after each modulo sign: arg() would take "%1000" for a placeholder.
    return QStringLiteral(
        "SET maintenance_work_mem = '256MB'; SET synchronous_commit = off; "
        "ALTER TABLE answers DROP CONSTRAINT answers_attempt_id_fkey; "
        "ALTER TABLE answers DROP CONSTRAINT answers_pkey; "
        "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
        "correct_count, percent, mark, finished, test_sha256, host, os_user, program_version) "
        "SELECT md5(i::text), t, t, 'Ученик ' || (i % 1000), (5 + i % 7) || chr(1040 + i % 4), 10, (i * 7) % "
        "11, "
        "((i * 7) % 11) * 10, CASE WHEN (i * 7) % 11 <= 5 THEN 2 WHEN (i * 7) % 11 <= 7 THEN 3 "
        "WHEN (i * 7) % 11 <= 9 THEN 4 ELSE 5 END, 1, 'test' || (i % 5), 'PC-' || (i % 30), 'pupil', '1.0' "
        "FROM generate_series(0, %1 - 1) i, LATERAL (SELECT to_char(timestamp '2025-09-01 08:00' "
        "+ i * interval '1 minute', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') AS t) s; "
        "INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") "
        "SELECT md5(i::text), n, CASE WHEN n <= (i * 7) % 11 THEN 1 ELSE 0 END, 1, "
        "CASE WHEN n <= (i * 7) % 11 THEN 1 ELSE 0 END FROM generate_series(0, %1 - 1) i, "
        "generate_series(1, 10) n; "
        "ALTER TABLE answers ADD PRIMARY KEY (attempt_id, number); "
        "ALTER TABLE answers ADD FOREIGN KEY (attempt_id) REFERENCES attempts (id) ON DELETE CASCADE; "
        "ANALYZE;")
        .arg(attempts);
}
