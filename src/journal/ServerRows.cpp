#include "ServerRows.h"

#include "AttemptFields.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace ServerRows {

namespace {

// SQLSTATEs that the server gives for the function's arguments: class 22 (data exception, which the
// function's own refusals use) and class 23 (a constraint). Anything else is the server's or the network's.
bool IsRefusal(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    // An error without an SQLSTATE, as when the connection broke, has an empty code and so is no
    // refusal.
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"));
}

QString Reason(const QSqlError &error)
{
    // Driver texts carry server messages and never the connection's password. A refusal's own message is
    // its first line; the rest names the function's line.
    QString text = error.text().trimmed();
    if (IsRefusal(error)) {
        // For a refusal, "ERROR:  bad mark" with more lines after it comes out as "bad mark"; the
        // 6 below is the length of "ERROR:". Other errors keep their whole text.
        text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (text.startsWith(QLatin1String("ERROR:")))
            text = text.mid(6).trimmed();
    }
    return text.isEmpty() ? QStringLiteral("неизвестная ошибка базы данных") : text;
}

// The common ending of a failed statement. The error pointer may be null; the outcome does not
// depend on it.
Submitted Fail(const QSqlError &failure, QString *error)
{
    if (error)
        *error = Reason(failure);
    return IsRefusal(failure) ? Submitted::Refused : Submitted::Failed;
}

// A server whose journal is still at version 1: the plain inserts that version takes, each id once.
Submitted SubmitToVersion1(QSqlDatabase &server, const JournalAttempt &attempt, QString *error)
{
    static std::atomic<bool> told {false};
    if (!told.exchange(true))
        qWarning("testmark: журнал на сервере версии 1 не проверяет попытки; администратору сервера нужно "
                 "снова выполнить postgresql-setup.sql (psql -d БАЗА -f "
                 "/usr/share/testmark/postgresql-setup.sql)");
    if (!server.transaction())
        return Fail(server.lastError(), error);
    QSqlQuery query(server);
    query.prepare(AttemptFields::InsertAttempt(AttemptFields::Columns::Version1));
    AttemptFields::Bind(query, attempt, AttemptFields::Columns::Version1);
    bool ok = query.exec();
    QSqlError failure = query.lastError();
    if (ok && !attempt.answers.isEmpty()) {
        QSqlQuery answer(server);
        ok = answer.prepare(AttemptFields::InsertAnswer());
        for (qsizetype i = 0; ok && i < attempt.answers.size(); ++i) {
            answer.bindValue(0, attempt.id);
            AttemptFields::Bind(answer, attempt.answers.at(i), 1);
            ok = answer.exec();
        }
        if (!ok)
            failure = answer.lastError();
    }
    if (!ok) {
        server.rollback();
        if (failure.nativeErrorCode() == QLatin1String("23505")) {
            if (error)
                *error
                    = QStringLiteral("на сервере уже есть попытка с этим номером; журнал на сервере версии 1 "
                                     "не позволяет сравнить её с этой");
            return Submitted::Conflict;
        }
        return Fail(failure, error);
    }
    if (!server.commit()) {
        const QSqlError commitFailure = server.lastError();
        server.rollback();
        return Fail(commitFailure, error);
    }
    return Submitted::Inserted;
}

} // namespace

Submitted Submit(QSqlDatabase &server, const JournalAttempt &attempt, QString *error)
{
    if (server.driverName() != QLatin1String("QPSQL")) {
        if (error)
            *error = QStringLiteral("журнал не на сервере PostgreSQL");
        return Submitted::Failed;
    }
    // PostgreSQL's text cannot hold a zero character; the driver would cut the statement there.
    for (const QString *text : AttemptFields::Texts(attempt)) {
        if (text->contains(QChar(0))) {
            if (error)
                *error = QStringLiteral("попытка не отправлена: в тексте есть нулевой символ");
            return Submitted::Refused;
        }
    }
    // Beyond what the server takes: not sent at all, so that nobody pays for carrying it there.
    if (const QString beyond = AttemptFields::OverLimits(attempt); !beyond.isEmpty()) {
        if (error)
            *error = beyond;
        return Submitted::Refused;
    }
    // In a transaction of its own, judged by its commit: the driver hands over the function's answer as soon
    // as the row arrives, before the server has committed what the answer speaks of, and a commit that then
    // fails (a full disk, the server's end) would leave an attempt taken for delivered that the server lost.
    if (!server.transaction())
        return Fail(server.lastError(), error);
    QSqlQuery query(server);
    query.setForwardOnly(true);
    bool ok = query.prepare(AttemptFields::CallSubmit());
    if (ok) {
        AttemptFields::Bind(query, attempt, AttemptFields::Columns::Current);
        query.addBindValue(AttemptFields::AnswerArray(attempt.answers));
        ok = query.exec() && query.next();
    }
    if (!ok) {
        const QSqlError failure = query.lastError();
        query.finish();
        server.rollback();
        // No such function: the server's journal is still at version 1.
        if (failure.nativeErrorCode() == QLatin1String("42883"))
            return SubmitToVersion1(server, attempt, error);
        return Fail(failure, error);
    }
    const QString outcome = query.value(0).toString();
    query.finish();
    if (!server.commit()) {
        const QSqlError failure = server.lastError();
        server.rollback();
        return Fail(failure, error);
    }
    if (outcome == QLatin1String("inserted"))
        return Submitted::Inserted;
    if (outcome == QLatin1String("already"))
        return Submitted::AlreadyThere;
    if (outcome == QLatin1String("later")) {
        if (error)
            *error = QStringLiteral("сервер принял с этого компьютера много попыток за последний час; "
                                    "попытка будет отправлена позже");
        return Submitted::Failed;
    }
    if (error)
        *error = outcome == QLatin1String("conflict")
            ? QStringLiteral("на сервере уже есть другая попытка с этим номером")
            : QStringLiteral("сервер ответил непонятно: «%1»").arg(outcome.left(100));
    return outcome == QLatin1String("conflict") ? Submitted::Conflict : Submitted::Failed;
}

bool StoreTestKey(QSqlDatabase &server, const TestKey &key, QString *error)
{
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    QString problem;
    if (!sha256.match(key.sha256).hasMatch())
        problem = QStringLiteral("SHA-256 теста не из 64 шестнадцатеричных цифр");
    else if (key.title.size() > 1000)
        problem = QStringLiteral("название теста длиннее 1000 знаков");
    else if (key.questionCount < 0)
        problem = QStringLiteral("отрицательное число вопросов");
    QStringList options;
    for (const int option : key.correctOptions) {
        if (option < -1 || option > 99999)
            problem = QStringLiteral("номер верного варианта вне допустимых значений");
        options << QString::number(option);
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("ключ теста не сохранён: %1").arg(problem);
        return false;
    }
    QSqlQuery query(server);
    // Without naming the key: the teacher's role needs no right but INSERT for it.
    query.prepare(QStringLiteral("INSERT INTO tests (sha256, title, question_count, correct_options) "
                                 "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    query.addBindValue(key.sha256);
    query.addBindValue(AttemptFields::SqlText(key.title));
    query.addBindValue(key.questionCount);
    query.addBindValue(options.join(QLatin1Char(',')));
    if (!query.exec()) {
        if (error)
            *error = Reason(query.lastError());
        return false;
    }
    return true;
}

} // namespace ServerRows
