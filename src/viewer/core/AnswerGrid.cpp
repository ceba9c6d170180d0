/*
 * Builds a table of one row per student and one column per question from the journal's database,
 * then turns it into CSV. Load first gathers the attempts that are not void, newest first, and
 * picks one per student: those ClassFigures chose, then a fallback for students still without a
 * row. It then settles class spellings, sorts, and reads the answers of the picked attempts in a
 * second query. The row vectors are sized only after that query, because an answer can raise the
 * number of questions. Csv relies on this: every row has exactly as many entries as the header has
 * question columns.
 */
#include "viewer/core/AnswerGrid.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalNames.h"
#include "viewer/core/NameKey.h"
#include "viewer/core/ShownText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>

// Returns nullopt when a query or a helper load fails. A filter that matches nothing is no
// failure: it gives a grid without rows.
std::optional<AnswerGrid> AnswerGrid::Load(const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, std::optional<int> questions, QString *error)
{
    const std::optional<JournalNames> names = JournalNames::Load(db, error);
    if (!names)
        return std::nullopt;
    const AttemptsQuery::Context context {JournalExtras::Of(db), &*names};
    // The descending time order matters beyond reading: the fallback below walks this list
    // forwards for the newest attempt and backwards for the oldest.
    QSqlQuery query = AttemptsQuery::Run(db, context, names->Resolve(filter), AttemptColumns::Time,
        Qt::DescendingOrder, AttemptsQuery::Numbering::ByPage);
    std::vector<AttemptRow> attempts;
    while (query.isActive() && query.next()) {
        AttemptRow row = AttemptsQuery::Read(query, context);
        if (!row.voided)
            attempts.push_back(std::move(row));
    }
    // The loop ends in the same way at the last row and on an error, so the two are told apart
    // here.
    if (!query.isActive() || query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }

    // The attempt the figures count for each student; else another of theirs (the list is newest first).
    const auto counted = ClassFigures::LoadChosen(db, filter, basis, error);
    if (!counted)
        return std::nullopt;
    const QStringList countedIds = ClassFigures::Ids(*counted);
    const std::set<QString> countedSet(countedIds.begin(), countedIds.end());
    std::vector<AttemptRow> chosen;
    for (const AttemptRow &row : attempts) {
        if (countedSet.count(row.id) > 0)
            chosen.push_back(row);
    }
    std::set<std::pair<QString, QString>> seen;
    const auto keyOf = [](const AttemptRow &row) {
        return std::make_pair(NameKey::OfName(row.student), NameKey::OfClass(row.className));
    };
    for (const AttemptRow &row : chosen)
        seen.insert(keyOf(row));
    // On the first attempts, a student's first, which was broken off; else the newest.
    const auto other = [&](const AttemptRow &row) {
        // insert reports true only for a key not seen yet, so the first attempt met for a student
        // wins and later ones are passed over.
        if (seen.insert(keyOf(row)).second)
            chosen.push_back(row);
    };
    if (basis == ClassFigures::Basis::First)
        std::for_each(attempts.rbegin(), attempts.rend(), other);
    else
        std::for_each(attempts.begin(), attempts.end(), other);
    // Each class as most of its attempts typed it, as the filter offers it: one class, not three spellings.
    std::map<QString, std::map<QString, int>> spellings; // class key to spelling to attempts
    // Counted over all attempts read, not just the chosen ones: with "7А" typed three times and
    // "7а" once under one key, the row shows "7А" even if its own attempt typed "7а".
    for (const AttemptRow &row : attempts)
        ++spellings[NameKey::OfClass(row.className)][row.className];
    for (AttemptRow &row : chosen) {
        const std::map<QString, int> &typed = spellings[NameKey::OfClass(row.className)];
        row.className = std::max_element(typed.begin(), typed.end(), [](const auto &a, const auto &b) {
            return a.second < b.second; // the first of the most typed, in order
        })->first;
    }
    // Sorted after the spellings are settled, since the class as shown breaks ties between equal
    // names.
    std::sort(chosen.begin(), chosen.end(), [](const AttemptRow &a, const AttemptRow &b) {
        const int byName
            = QString::localeAwareCompare(NameKey::OfName(a.student), NameKey::OfName(b.student));
        if (byName != 0)
            return byName < 0;
        return QString::localeAwareCompare(a.className, b.className) < 0;
    });

    AnswerGrid grid;
    grid.questions = std::clamp(questions.value_or(0), 0, MostQuestions);
    std::map<QString, std::size_t> rowOf;
    QJsonArray ids;
    for (AttemptRow &attempt : chosen) {
        // The index is the size before the row is appended, and the id is read before the attempt
        // is moved away below.
        rowOf.emplace(attempt.id, grid.rows.size());
        ids.append(attempt.id);
        if (attempt.testQuestions)
            grid.questions = std::max(grid.questions, std::clamp(*attempt.testQuestions, 0, MostQuestions));
        grid.rows.push_back({std::move(attempt), {}, {}});
    }
    if (grid.rows.empty())
        return grid;
    QSqlQuery answers(db);
    answers.setForwardOnly(true);
    answers.prepare(
        QStringLiteral(
            "SELECT attempt_id, number, \"right\", chosen FROM answers WHERE number BETWEEN 1 AND ? AND ")
        + InList(QStringLiteral("attempt_id"), db.driverName()));
    answers.addBindValue(MostQuestions);
    // The ids travel as one JSON array in a single bound value, so the statement has the same
    // number of parameters for any number of rows.
    answers.addBindValue(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    if (!answers.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(answers);
        return std::nullopt;
    }
    // Held back until the width is known: if the test states 20 questions but an answer has number
    // 25, all rows must get 25 entries.
    std::vector<std::tuple<std::size_t, int, int, int>> cells;
    while (answers.next()) {
        const auto row = rowOf.find(answers.value(0).toString());
        if (row == rowOf.end())
            continue;
        const int number = answers.value(1).toInt();
        grid.questions = std::max(grid.questions, number);
        cells.emplace_back(row->second, number, answers.value(2).toInt() == 1 ? 1 : 0,
            std::max(-1, answers.value(3).toInt()));
    }
    for (Row &row : grid.rows) {
        row.answers.assign(static_cast<std::size_t>(grid.questions), -1);
        row.chosen.assign(static_cast<std::size_t>(grid.questions), -1);
    }
    // The query admits numbers from 1 to MostQuestions and questions is at least the largest read,
    // so number - 1 is a valid index.
    for (const auto &[row, number, right, option] : cells) {
        grid.rows[row].answers[static_cast<std::size_t>(number - 1)] = right;
        grid.rows[row].chosen[static_cast<std::size_t>(number - 1)] = option;
    }
    return grid;
}

CsvWriter AnswerGrid::Csv() const
{
    QStringList header = {QStringLiteral("Ученик"), QStringLiteral("Класс"), QStringLiteral("Дата и время"),
        QStringLiteral("Итог"), QStringLiteral("Оценка")};
    for (int question = 1; question <= questions; ++question)
        header << QString::number(question);
    for (int question = 1; question <= questions; ++question)
        header << QStringLiteral("Вариант %1").arg(question);
    CsvWriter csv(header);
    for (const Row &row : rows) {
        QStringList fields = {CsvWriter::Field(ShownText::Plain(row.attempt.student)),
            CsvWriter::Field(ShownText::Plain(row.attempt.className)),
            CsvWriter::Field(AttemptColumns::LocalTime(row.attempt.startedAt), false),
            CsvWriter::Field(AttemptColumns::OutcomeText(row.attempt), false),
            row.attempt.mark ? QString::number(*row.attempt.mark) : QString()};
        for (const int answer : row.answers)
            fields << (answer < 0 ? QString() : QString::number(answer));
        // Options are stored from 0 and written from 1, so 2 becomes "3". Widening before the
        // addition keeps the largest int from overflowing.
        for (const int option : row.chosen)
            fields << (option < 0 ? QString() : QString::number(static_cast<qint64>(option) + 1));
        csv.AddLine(fields);
    }
    return csv;
}
