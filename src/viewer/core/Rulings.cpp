/*
 * Stores a ruling as a new row in the voids table over the caller's database connection. The
 * reason is checked before any SQL runs, so a refused ruling leaves the journal untouched. The row
 * is signed with an account name taken from the environment, and a failed insert is turned into a
 * Russian message chosen by the kind of database error.
 */
#include "viewer/core/Rulings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

namespace Rulings {

QString Teacher()
{
    // USER is the usual variable on Unix and USERNAME on Windows; with neither set, a fixed word
    // keeps the teacher column from being empty.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = QStringLiteral("учитель");
    return name.left(255);
}

bool Record(QSqlDatabase &db, const QString &attemptId, bool setAside, const QString &reason, QString *error)
{
    // The caller may pass null for error and still learn of the failure from the result.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString text = reason.trimmed();
    // The trimmed text is tested, so a reason of spaces alone counts as missing; restoring an
    // attempt passes without one.
    if (setAside && text.isEmpty())
        return fail(QStringLiteral("Укажите причину, по которой попытка аннулируется."));
    if (text.size() > LongestReason)
        return fail(QStringLiteral("Причина длиннее %1 знаков.").arg(LongestReason));
    QSqlQuery query(db);
    // The columns the teachers' role may fill; the server sets the ruling's number and time. A restoring
    // without a reason is stored with an empty one: Qt binds an empty text as NULL, which the column refuses.
    query.prepare(QStringLiteral(
        "INSERT INTO voids (attempt_id, teacher, reason, void) VALUES (?, ?, COALESCE(?, ''), ?)"));
    query.addBindValue(attemptId);
    query.addBindValue(Teacher());
    query.addBindValue(text);
    query.addBindValue(setAside ? 1 : 0);
    if (query.exec())
        return true;
    const QSqlError failure = query.lastError();
    const QString said = failure.text().trimmed();
    // 42P01 is PostgreSQL's code for an undefined table; SQLite is recognised by its message
    // instead.
    if (failure.nativeErrorCode() == QLatin1String("42P01") || said.contains(QLatin1String("no such table")))
        return fail(
            QStringLiteral("В этом журнале нельзя аннулировать попытки: он записан старой версией testmark "
                           "(нет таблицы voids). Журнал на сервере обновляет администратор, снова выполнив "
                           "postgresql-setup.sql; файл журнала обновит testmark этой версии при следующей "
                           "попытке."));
    // 42501 is PostgreSQL's code for insufficient privilege.
    if (failure.nativeErrorCode() == QLatin1String("42501"))
        return fail(
            QStringLiteral("Аннулировать попытки может только роль учителя (testmark_teacher), а журнал "
                           "открыт с другой ролью. Откройте его как учитель, например: testmark-journal "
                           "--journal postgresql://testmark_teacher@СЕРВЕР/testmark. Ответ сервера: %1")
                .arg(said));
    return fail(QStringLiteral("Решение по попытке не записано: %1").arg(said));
}

} // namespace Rulings
