#include "JournalRows.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString JournalTimestamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

namespace JournalRows {

namespace {

bool Failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

QVariant Nullable(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<int>());
}

// Qt binds a null QString as SQL NULL; the journal's texts are never NULL, an empty one is "".
QVariant Text(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

std::optional<int> FromNullable(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

} // namespace

bool Insert(QSqlDatabase &db, const JournalAttempt &attempt, QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // ON CONFLICT DO NOTHING without naming the key: PostgreSQL then needs no right but INSERT (naming a
    // conflict column would need SELECT on it, which the class PCs do not have). The key is the only
    // unique constraint, so the conflict can only be a repeated id.
    query.prepare(QStringLiteral(
        "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
        "correct_count, percent, mark, finished, test_sha256, host, os_user, program_version) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    query.addBindValue(Text(attempt.id));
    query.addBindValue(Text(attempt.startedAt));
    query.addBindValue(Text(attempt.finishedAt));
    query.addBindValue(Text(attempt.student));
    query.addBindValue(Text(attempt.className));
    query.addBindValue(attempt.questionCount);
    query.addBindValue(attempt.correctCount);
    query.addBindValue(Nullable(attempt.percent));
    query.addBindValue(Nullable(attempt.mark));
    query.addBindValue(attempt.finished ? 1 : 0);
    query.addBindValue(Text(attempt.testSha256));
    query.addBindValue(Text(attempt.host));
    query.addBindValue(Text(attempt.osUser));
    query.addBindValue(Text(attempt.programVersion));
    bool ok = query.exec();
    // An attempt that is already there came with its answers; a repeat adds nothing to it.
    const bool added = ok && query.numRowsAffected() != 0;
    if (added && !attempt.answers.isEmpty()) {
        QSqlQuery answer(db);
        ok = answer.prepare(
            QStringLiteral("INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") "
                           "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
        for (qsizetype i = 0; ok && i < attempt.answers.size(); ++i) {
            const JournalAnswer &a = attempt.answers.at(i);
            answer.bindValue(0, attempt.id);
            answer.bindValue(1, a.number);
            answer.bindValue(2, a.chosen);
            answer.bindValue(3, a.correct);
            answer.bindValue(4, a.right ? 1 : 0);
            ok = answer.exec();
        }
        if (!ok)
            Failed(answer, error);
    } else if (!ok) {
        Failed(query, error);
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

std::optional<QStringList> Ids(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id FROM attempts ORDER BY finished_at, id"))) {
        Failed(query, error);
        return std::nullopt;
    }
    QStringList ids;
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

std::optional<JournalAttempt> Read(QSqlDatabase &db, const QString &id, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT started_at, finished_at, student, \"class\", question_count, correct_count, "
                       "percent, mark, finished, test_sha256, host, os_user, program_version "
                       "FROM attempts WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        Failed(query, error);
        return std::nullopt;
    }
    if (!query.next()) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    JournalAttempt attempt;
    attempt.id = id;
    attempt.startedAt = query.value(0).toString();
    attempt.finishedAt = query.value(1).toString();
    attempt.student = query.value(2).toString();
    attempt.className = query.value(3).toString();
    attempt.questionCount = query.value(4).toInt();
    attempt.correctCount = query.value(5).toInt();
    attempt.percent = FromNullable(query.value(6));
    attempt.mark = FromNullable(query.value(7));
    attempt.finished = query.value(8).toInt() != 0;
    attempt.testSha256 = query.value(9).toString();
    attempt.host = query.value(10).toString();
    attempt.osUser = query.value(11).toString();
    attempt.programVersion = query.value(12).toString();

    QSqlQuery answers(db);
    answers.setForwardOnly(true);
    answers.prepare(
        QStringLiteral("SELECT number, chosen, correct, \"right\" FROM answers WHERE attempt_id = ? "
                       "ORDER BY number"));
    answers.addBindValue(id);
    if (!answers.exec()) {
        Failed(answers, error);
        return std::nullopt;
    }
    while (answers.next())
        attempt.answers.append({answers.value(0).toInt(), answers.value(1).toInt(), answers.value(2).toInt(),
            answers.value(3).toInt() != 0});
    return attempt;
}

bool Remove(QSqlDatabase &db, const QString &id, QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    bool ok = query.prepare(QStringLiteral("DELETE FROM answers WHERE attempt_id = ?"));
    query.addBindValue(id);
    ok = ok && query.exec();
    if (ok) {
        ok = query.prepare(QStringLiteral("DELETE FROM attempts WHERE id = ?"));
        query.addBindValue(id);
        ok = ok && query.exec();
    }
    if (!ok) {
        Failed(query, error);
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace JournalRows
