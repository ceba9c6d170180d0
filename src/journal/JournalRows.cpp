/*
 * Stores attempts with their answers in a database the caller has opened, along with a mark saying
 * whether an attempt may be sent. Insert, Replace and Remove share one path: Begin opens a
 * transaction, the row helpers run inside it and report success as a bool, and End turns that bool
 * into a commit or a rollback. The mark lives in spool_state, where having no row means final.
 * PendingAttempts lists the ids and marks, and Read then fetches an attempt by its id.
 */
#include "JournalRows.h"

#include "AttemptFields.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// 12:30 at UTC+3 becomes 09:30:00.000Z; in UTC and at a fixed width, the texts sort in time order.
QString JournalTimestamp()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

namespace JournalRows {

namespace {

// Returns false every time, so a caller can report and fail in one expression, as in exec() ||
// Failed(query, error).
bool Failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

namespace {

// The attempt's row and its answers, inside the caller's transaction. *added: whether the row is new (a
// row with the same id already there is left as it is).
bool InsertRows(QSqlDatabase &db, const JournalAttempt &attempt, bool *added, QString *error)
{
    QSqlQuery query(db);
    // ON CONFLICT DO NOTHING without naming the key: PostgreSQL then needs no right but INSERT (naming a
    // conflict column would need SELECT on it, which the class PCs do not have). The key is the only
    // unique constraint, so the conflict can only be a repeated id.
    query.prepare(AttemptFields::InsertAttempt(AttemptFields::Columns::Current)
        + QStringLiteral(" ON CONFLICT DO NOTHING"));
    AttemptFields::Bind(query, attempt, AttemptFields::Columns::Current);
    if (!query.exec())
        return Failed(query, error);
    // An attempt that is already there came with its answers; a repeat adds nothing to it.
    *added = query.numRowsAffected() != 0;
    if (!*added || attempt.answers.isEmpty())
        return true;
    QSqlQuery answer(db);
    if (!answer.prepare(AttemptFields::InsertAnswer() + QStringLiteral(" ON CONFLICT DO NOTHING")))
        return Failed(answer, error);
    // The statement is prepared once and run for each answer: place 0 holds the attempt's id, the
    // answer's own fields follow from place 1.
    for (const JournalAnswer &a : attempt.answers) {
        answer.bindValue(0, attempt.id);
        AttemptFields::Bind(answer, a, 1);
        if (!answer.exec())
            return Failed(answer, error);
    }
    return true;
}

bool DeleteRows(QSqlDatabase &db, const QString &id, QString *error)
{
    QSqlQuery query(db);
    // Answers go first, so none is left pointing at a deleted attempt. Matching no row is a
    // success too, which lets Replace write an attempt for the first time.
    for (const char *sql :
        {"DELETE FROM answers WHERE attempt_id = ?", "DELETE FROM attempts WHERE id = ?"}) {
        query.prepare(QString::fromLatin1(sql));
        query.addBindValue(id);
        if (!query.exec())
            return Failed(query, error);
    }
    return true;
}

bool Begin(QSqlDatabase &db, QString *error)
{
    if (db.transaction())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}

// Commits, or rolls back and says why.
bool End(QSqlDatabase &db, bool ok, QString *error)
{
    if (ok && db.commit())
        return true;
    // When ok is false the failed step has already filled *error. Only a failed commit gives its
    // reason here, read before the rollback can overwrite it.
    if (ok && error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

} // namespace

bool Insert(QSqlDatabase &db, const JournalAttempt &attempt, QString *error, bool *added)
{
    if (!Begin(db, error))
        return false;
    bool isNew = false;
    const bool ok = End(db, InsertRows(db, attempt, &isNew, error), error);
    // A row inserted but not committed does not count as new: a failed commit gives false here.
    if (added)
        *added = ok && isNew;
    return ok;
}

bool Replace(
    QSqlDatabase &db, const JournalAttempt &attempt, const std::optional<QString> &liveRun, QString *error)
{
    if (!Begin(db, error))
        return false;
    bool added = false;
    // The delete must come first: InsertRows leaves an existing id alone, so an attempt stored
    // with 3 answers and now holding 5 would otherwise keep the 3.
    bool ok = DeleteRows(db, attempt.id, error) && InsertRows(db, attempt, &added, error);
    // Still inside the transaction, so the rows and the mark change together. Without liveRun the
    // table is not touched; an empty one makes the attempt final by removing its mark; "run7"
    // stores live with run7 as detail, replacing a held mark too.
    if (ok && liveRun) {
        QSqlQuery state(db);
        if (liveRun->isEmpty()) {
            state.prepare(QStringLiteral("DELETE FROM spool_state WHERE attempt_id = ?"));
            state.addBindValue(attempt.id);
        } else {
            state.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO spool_state (attempt_id, state, detail) VALUES (?, 'live', ?)"));
            state.addBindValue(attempt.id);
            state.addBindValue(*liveRun);
        }
        ok = state.exec() || Failed(state, error);
    }
    return End(db, ok, error);
}

// Can be repeated on an existing spool, whose marks stay. The primary key lets INSERT OR REPLACE
// swap an attempt's mark instead of adding a second.
bool CreateSpoolState(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS spool_state (attempt_id text PRIMARY KEY, "
                                     "state text NOT NULL, detail text NOT NULL)"))
        || Failed(query, error);
}

std::optional<QList<Pending>> PendingAttempts(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT a.id, s.state, s.detail FROM attempts a "
                           "LEFT JOIN spool_state s ON s.attempt_id = a.id ORDER BY a.finished_at, a.id"))) {
        Failed(query, error);
        return std::nullopt;
    }
    QList<Pending> pending;
    while (query.next()) {
        const QString state = query.value(1).toString();
        Pending p;
        p.id = query.value(0).toString();
        // The left join gives NULL for an attempt without a mark, which reads as an empty string:
        // final. An unknown word counts as held, so it does not pass for final.
        p.state = state == QLatin1String("live") ? Pending::Live
            : state.isEmpty()                    ? Pending::Final
                                                 : Pending::Held;
        p.detail = query.value(2).toString();
        pending << p;
    }
    return pending;
}

bool SetState(
    QSqlDatabase &db, const QString &id, Pending::State state, const QString &detail, QString *error)
{
    QSqlQuery query(db);
    // Final is the absence of a row, so detail is ignored for it.
    if (state == Pending::Final) {
        query.prepare(QStringLiteral("DELETE FROM spool_state WHERE attempt_id = ?"));
        query.addBindValue(id);
    } else {
        query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO spool_state (attempt_id, state, detail) VALUES (?, ?, ?)"));
        query.addBindValue(id);
        query.addBindValue(state == Pending::Live ? QStringLiteral("live") : QStringLiteral("held"));
        query.addBindValue(detail);
    }
    return query.exec() || Failed(query, error);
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
    query.prepare(QStringLiteral("SELECT %1 FROM attempts WHERE id = ?")
                      .arg(AttemptFields::AttemptColumns(AttemptFields::Columns::Current)));
    query.addBindValue(id);
    if (!query.exec()) {
        Failed(query, error);
        return std::nullopt;
    }
    // Not found and failed both return nullopt; an emptied *error marks the first.
    if (!query.next()) {
        if (error)
            error->clear();
        return std::nullopt;
    }
    JournalAttempt attempt = AttemptFields::AttemptFromRow(query);

    QSqlQuery answers(db);
    answers.setForwardOnly(true);
    answers.prepare(QStringLiteral("SELECT %1 FROM answers WHERE attempt_id = ? ORDER BY number")
                        .arg(AttemptFields::AnswerColumns()));
    answers.addBindValue(id);
    if (!answers.exec()) {
        Failed(answers, error);
        return std::nullopt;
    }
    while (answers.next())
        attempt.answers.append(AttemptFields::AnswerFromRow(answers));
    return attempt;
}

bool Remove(QSqlDatabase &db, const QString &id, QString *error)
{
    if (!Begin(db, error))
        return false;
    return End(db, DeleteRows(db, id, error), error);
}

} // namespace JournalRows
