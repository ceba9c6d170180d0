/*
 * Loads the stored answers of one attempt and words them for a table. Load returns them by
 * question number; Cells turns one answer into a line of texts under the titles from Headers,
 * using OptionText for both the chosen and the correct option. The question from the test file may
 * be null, and then bare numbers stand in for its texts.
 */
#include "viewer/core/AttemptAnswers.h"

#include "viewer/core/AttemptsQuery.h"

#include <QSqlError>
#include <QSqlQuery>

namespace AttemptAnswers {

std::optional<std::vector<Answer>> Load(const QSqlDatabase &db, const QString &attemptId, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT number, chosen, \"correct\", \"right\" FROM answers WHERE attempt_id = ? "
                       "ORDER BY number LIMIT ?"));
    query.addBindValue(attemptId);
    // Together with the ordering, the limit keeps the answers with the lowest numbers.
    query.addBindValue(MostAnswers);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    std::vector<Answer> answers;
    while (query.next())
        answers.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
            query.value(3).toInt() == 1});
    // An error midway also ends the loop, and the answers read so far are then dropped rather than
    // shown as complete.
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    return answers;
}

// The titles must stay in the order in which Cells returns its texts.
QStringList Headers()
{
    return {QStringLiteral("№"), QStringLiteral("Вопрос"), QStringLiteral("Ответ ученика"),
        QStringLiteral("Верный ответ"), QStringLiteral("Итог")};
}

QString OptionText(int option, const TestFileInfo::Question *question)
{
    if (option == -1)
        return QStringLiteral("нет ответа");
    if (option < -1)
        return QStringLiteral("неверный номер варианта (%1)").arg(option);
    // Options are stored from 0 and shown from 1. Without a question nothing bounds the number, so
    // it is widened before adding 1, which would overflow the largest int.
    if (!question)
        return QStringLiteral("вариант %1").arg(static_cast<qint64>(option) + 1);
    if (option >= question->options.size())
        return QStringLiteral("%1) — (в файле теста такого варианта нет)")
            .arg(static_cast<qint64>(option) + 1);
    // Option 2 is shown as "3)" and its text. The text is inserted last, so a percent sign and
    // digit in it are not replaced.
    return QStringLiteral("%1) %2").arg(option + 1).arg(question->options[option]);
}

QStringList Cells(const Answer &answer, const TestFileInfo::Question *question)
{
    QString correct = OptionText(answer.correct, question);
    // For the correct option -1 means that choosing nothing was right, so the wording for a
    // missing answer would mislead.
    if (answer.correct == -1)
        correct = QStringLiteral("нет верного варианта: верно не выбрать ни одного");
    return {QString::number(answer.number),
        question ? question->text : QStringLiteral("вопрос %1").arg(answer.number),
        OptionText(answer.chosen, question), correct,
        answer.right ? QStringLiteral("верно") : QStringLiteral("неверно")};
}

} // namespace AttemptAnswers
