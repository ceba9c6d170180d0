/*
 * Builds the printable report of a filtered journal: the heading, and for one chosen test also the
 * class's figures, the roster lines, the table of questions and the lines on their power. Build
 * loads the chosen attempts first and takes both the figures and the question statistics from
 * them, so the two describe the same attempts. If a load it depends on fails, it returns none
 * instead of a partial report. The list of attempts is made apart from it: AttemptsTable sets the
 * columns, then AddAttempt fills one row at a time.
 */
#include "viewer/core/JournalReport.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/QuestionPower.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/core/RosterFigures.h"
#include "viewer/core/ShownText.h"

#include <algorithm>
#include <array>

namespace {

QString Date(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString Dates(const JournalFilter &filter)
{
    // A range of one day is written as that single date. Past this check at most one end is set,
    // so the next two cases cannot hide each other.
    if (filter.from.isValid() && filter.to.isValid())
        return filter.from == filter.to
            ? Date(filter.from)
            : QStringLiteral("с %1 по %2").arg(Date(filter.from), Date(filter.to));
    if (filter.from.isValid())
        return QStringLiteral("с %1").arg(Date(filter.from));
    if (filter.to.isValid())
        return QStringLiteral("по %1").arg(Date(filter.to));
    return QStringLiteral("за всё время");
}

} // namespace

ReportTable JournalReport::FiguresTable(const ClassFigures &figures)
{
    ReportTable table;
    table.title = QStringLiteral("Итоги класса (%1 каждого ученика)").arg(figures.BasisText());
    table.headers = {QStringLiteral("Показатель"), QStringLiteral("Значение")};
    table.widths = {2, 1};
    for (const auto &[label, value] : figures.Lines())
        table.rows.push_back({label, value});
    return table;
}

ReportTable JournalReport::AttemptsTable(const JournalFilter &filter)
{
    // Time, student, class, test, correct, per cent, mark, outcome, PC, attempt.
    constexpr std::array<double, AttemptColumns::Count> Widths = {11, 18, 6, 16, 7, 6, 6, 12, 9, 7};
    ReportTable table;
    table.title = QStringLiteral("Попытки");
    for (int column = 0; column < AttemptColumns::Count; ++column) {
        // With a single file chosen the test would be the same in every row. With other versions
        // counted in, rows can come from different files and the column stays.
        if (column == AttemptColumns::Test && !filter.testSha256.isEmpty() && filter.otherVersions.isEmpty())
            continue;
        // The column's number is kept beside its header and width, so that AddAttempt puts each
        // cell under the right header although a column may be left out.
        table.columns.push_back(column);
        table.headers << AttemptColumns::Header(column);
        table.widths.push_back(Widths[static_cast<std::size_t>(column)]);
    }
    return table;
}

void JournalReport::AddAttempt(ReportTable &table, const AttemptRow &attempt)
{
    QStringList cells;
    // The table has to come from AttemptsTable: with no columns set, the row would have no cells.
    for (const int column : table.columns)
        cells << AttemptColumns::Text(attempt, column);
    table.rows.push_back(std::move(cells));
    // The flags are matched to rows by position, so both lists grow to the number of rows and the
    // last entry belongs to the row just added.
    table.tinted.resize(table.rows.size());
    table.tinted.back() = attempt.IsRetake();
    table.greyed.resize(table.rows.size());
    table.greyed.back() = attempt.voided;
}

std::optional<JournalReport> JournalReport::Build(const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, const TestNames &names, const TestFileInfo *file, QString *error,
    const std::vector<int> &differing)
{
    JournalReport report;
    report.title = QStringLiteral("Журнал результатов");
    report.heading << QStringLiteral("Тест: %1")
                          .arg(filter.testSha256.isEmpty() ? QStringLiteral("все тесты")
                                                           : names.Of(filter.testSha256));
    report.heading << QStringLiteral("Класс: %1")
                          .arg(filter.className ? ShownText::OneLine(*filter.className)
                                                : QStringLiteral("все классы"));
    report.heading << QStringLiteral("Даты: %1").arg(Dates(filter));
    if (!filter.nameSearch.trimmed().isEmpty())
        report.heading << QStringLiteral("Ученик: «%1»").arg(ShownText::OneLine(filter.nameSearch.trimmed()));
    // Without a chosen test the report ends with its heading; this is a success, and `error` stays
    // untouched.
    if (filter.testSha256.isEmpty())
        return report;

    const auto chosen = ClassFigures::LoadChosen(db, filter, basis, error);
    if (!chosen)
        return std::nullopt;
    const ClassFigures figures = ClassFigures::Of(*chosen, basis);
    report.figures = FiguresTable(figures);
    report.marks = figures.marks;
    // A roster that cannot be had only leaves its lines out, unlike the loads around it, which end
    // the report.
    if (const auto roster = RosterFigures::OfFilter(db, filter))
        report.rosterLines = roster->Lines();
    const auto stats = QuestionStats::Load(db, filter, ClassFigures::Ids(*chosen), error);
    if (!stats)
        return std::nullopt;
    ReportTable questions;
    questions.title = QStringLiteral("Вопросы (%1 каждого ученика)").arg(ClassFigures::BasisText(basis));
    questions.headers = QuestionTexts::Headers();
    questions.widths = {1, 10, 3, 8};
    for (const QuestionStat &stat : *stats) {
        const TestFileInfo::Question *question = QuestionTexts::QuestionOf(file, stat.number);
        // binary_search needs `differing` in ascending order; in an unsorted list a number could
        // be missed and its question shown as an ordinary one.
        const bool differs = std::binary_search(differing.begin(), differing.end(), stat.number);
        questions.rows.push_back(
            differs ? QuestionTexts::Differing(stat, question) : QuestionTexts::Cells(stat, question));
        // A question is tinted when fewer than half got it right: a share of 0.49 is, 0.5 is not.
        // One that differs is never tinted, whatever its share. One flag is added per row, which
        // keeps the two lists in step.
        questions.tinted.push_back(!differs && stat.ShareRight() < 0.5);
    }
    report.questions = std::move(questions);
    report.stats = *stats;
    // The power is loaded by filter and basis on its own, not from the attempts chosen above, so a
    // failure here still discards the finished tables.
    const auto powers = QuestionPower::Load(db, filter, basis, error);
    if (!powers)
        return std::nullopt;
    report.powerLines = QuestionPower::Lines(*powers);
    return report;
}
