/*
 * Reads one attempt's answers from the journal and turns them into rows of text. Load brings the
 * answers as stored; JudgeAnswers then overwrites the correct option and the verdict in place
 * where the test's file or the server's key gives a correct option, and keeps the stored pair
 * beside them where it differs. Differing and the note in Cells rest on that pair, so they have
 * something to tell only after JudgeAnswers has run.
 */
#include "viewer/core/AttemptAnswers.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/QuestionTexts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace AttemptAnswers {

std::optional<std::vector<Answer>> Load(const QSqlDatabase &db, const QString &attemptId, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT number, chosen, \"correct\", \"right\" FROM answers WHERE attempt_id = ? "
                       "ORDER BY number LIMIT ?"));
    query.addBindValue(attemptId);
    query.addBindValue(MostAnswers);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    std::vector<Answer> answers;
    while (query.next()) {
        Answer answer;
        answer.number = query.value(0).toInt();
        answer.chosen = query.value(1).toInt();
        answer.correct = query.value(2).toInt();
        answer.right = query.value(3).toInt() == 1;
        answers.push_back(answer);
    }
    // next() returns false both at the end and on a failure, so this check is what tells a whole
    // list from a cut one; a partial list is dropped.
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    return answers;
}

std::optional<std::vector<int>> ServerKey(const QSqlDatabase &db, const QString &sha256)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT correct_options FROM tests WHERE sha256 = ?"));
    query.addBindValue(sha256);
    if (!query.exec() || !query.next())
        return std::nullopt;
    std::vector<int> key;
    for (const QString &option : query.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        key.push_back(option.toInt());
    return key;
}

Judge JudgeAnswers(
    std::vector<Answer> &answers, const TestFileInfo *file, const std::optional<std::vector<int>> &key)
{
    const Judge judge = file ? Judge::File : key ? Judge::ServerKey : Judge::Journal;
    if (judge == Judge::Journal)
        return judge;
    for (Answer &answer : answers) {
        std::optional<int> correct;
        if (file) {
            if (const TestFileInfo::Question *question = QuestionTexts::QuestionOf(file, answer.number))
                correct = question->correct;
        } else if (answer.number >= 1 && static_cast<std::size_t>(answer.number) <= key->size()) {
            // Answer numbers count from 1 and the key from 0: question 3 reads key[2].
            correct = (*key)[static_cast<std::size_t>(answer.number - 1)];
        }
        if (!correct)
            continue; // past the test's questions: what the journal says stands
        // Where no option is correct (-1), leaving the question unanswered, also -1, counts as
        // right.
        const bool right = answer.chosen == *correct;
        // This has to come before the overwriting below. Say the pupil chose 2, the journal stored
        // 2 as correct and right, and the key says 1: the stored pair keeps 2 and true, and the
        // answer becomes 1 and wrong.
        if (*correct != answer.correct || right != answer.right) {
            answer.storedCorrect = answer.correct;
            answer.storedRight = answer.right;
        }
        answer.correct = *correct;
        answer.right = right;
    }
    return judge;
}

int Differing(const std::vector<Answer> &answers)
{
    // storedRight alone is enough to look at: JudgeAnswers sets it together with storedCorrect,
    // even when only the correct option differs.
    return static_cast<int>(std::count_if(
        answers.begin(), answers.end(), [](const Answer &answer) { return answer.storedRight.has_value(); }));
}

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
    // Options are stored from 0 and shown from 1. The sum is done in 64 bits because adding 1 to
    // the largest int would overflow.
    if (!question)
        return QStringLiteral("вариант %1").arg(static_cast<qint64>(option) + 1);
    if (option >= question->options.size())
        return QStringLiteral("%1) — (в файле теста такого варианта нет)")
            .arg(static_cast<qint64>(option) + 1);
    return QStringLiteral("%1) %2").arg(option + 1).arg(question->options[option]);
}

QStringList Cells(const Answer &answer, const TestFileInfo::Question *question)
{
    QString correct = OptionText(answer.correct, question);
    if (answer.correct == -1)
        correct = QStringLiteral("нет верного варианта: верно не выбрать ни одного");
    QString verdict = answer.right ? QStringLiteral("верно") : QStringLiteral("неверно");
    // The two verdicts may read the same, when only the correct option changed. Both texts go in
    // by one arg call, so a "%2" within an option's text is not taken for a place to fill.
    if (answer.storedRight)
        verdict += QStringLiteral(" (в журнале: %1, верный ответ — %2)")
                       .arg(*answer.storedRight ? QStringLiteral("верно") : QStringLiteral("неверно"),
                           OptionText(*answer.storedCorrect, question));
    return {QString::number(answer.number),
        question ? question->text : QStringLiteral("вопрос %1").arg(answer.number),
        OptionText(answer.chosen, question), correct, verdict};
}

} // namespace AttemptAnswers
