/*
 * Turns a test's journal attempts into the one-page analysis: figures by class, shares by question
 * and changes of mark, then the tables and plain text that show them. Load reads the attempts,
 * treats all versions as one test, lets Of compute what needs no database, and adds question
 * statistics, rosters and heading lines. CompareWith may afterwards replace the changes with those
 * from an earlier test. The table methods only read the finished fields, and Text joins their
 * tables into columns.
 */
#include "viewer/core/WorkAnalysis.h"

#include "viewer/core/NameKey.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/core/ShownText.h"
#include "viewer/core/TestVersions.h"

#include <algorithm>
#include <map>

namespace {

// The spelling most of the attempts have; the first in order among equals.
QString CommonSpelling(const std::map<QString, int> &spellings)
{
    // The map is walked in sorted order and only a strictly greater count replaces the best, so a
    // tie keeps the smaller spelling: with «7А» 3 times and «7а» 3 times the result is «7А». An
    // empty map gives an empty string.
    QString best;
    int most = 0;
    for (const auto &[spelling, count] : spellings) {
        if (count > most) {
            best = spelling;
            most = count;
        }
    }
    return best;
}

// A question nobody answered has no share, so a dash stands in and nothing is divided by zero. The
// cast keeps 3 of 4 at 0.75 instead of an integer 0.
QString ShareOf(int part, int whole)
{
    return whole > 0 ? QuestionStats::ShareText(static_cast<double>(part) / whole) : QStringLiteral("—");
}

// The text table: each column as wide as its widest cell, two spaces between.
QString Columns(const ReportTable &table)
{
    // The headers are measured and printed as just another line, so a long header widens its
    // column too.
    std::vector<QStringList> lines {table.headers};
    lines.insert(lines.end(), table.rows.begin(), table.rows.end());
    std::vector<qsizetype> widths;
    for (const QStringList &line : lines) {
        // Rows may differ in length: the widths grow to the longest seen so far and never shrink,
        // since a smaller size would drop columns already measured.
        widths.resize(std::max<std::size_t>(widths.size(), static_cast<std::size_t>(line.size())));
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[static_cast<std::size_t>(i)]
                = std::max(widths[static_cast<std::size_t>(i)], line[i].size());
    }
    QString text = table.title + QLatin1Char('\n');
    for (const QStringList &line : lines) {
        QString row;
        // The last cell is left unpadded, so lines carry no trailing spaces. With a widest cell of
        // 6, every other cell in that column fills 8 characters.
        for (qsizetype i = 0; i < line.size(); ++i)
            row += i + 1 < line.size() ? line[i].leftJustified(widths[static_cast<std::size_t>(i)] + 2)
                                       : line[i];
        text += row + QLatin1Char('\n');
    }
    return text;
}

QString DateText(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

WorkAnalysis WorkAnalysis::Of(const std::vector<AttemptRow> &attempts, ClassFigures::Basis basis)
{
    WorkAnalysis analysis;
    analysis.basis = basis;
    // The whole and the classes are both computed from this one selection, so every attempt in the
    // whole belongs to exactly one class.
    const std::vector<AttemptRow> chosen = ClassFigures::Chosen(attempts, basis);
    analysis.whole = ClassFigures::Of(chosen, basis);

    // Each class by its key, named as most of its attempts typed it.
    std::map<QString, std::vector<AttemptRow>> ofClass;
    // Counts how often each spelling occurs under a class key. It is filled in the same loop as
    // ofClass, so each key of one exists in the other.
    std::map<QString, std::map<QString, int>> spellings;
    for (const AttemptRow &attempt : chosen) {
        const QString key = NameKey::OfClass(attempt.className);
        ofClass[key].push_back(attempt);
        ++spellings[key][ShownText::OneLine(attempt.className)];
    }
    // The roster stays empty here because finding it takes the journal; Load fills it in.
    for (const auto &[key, rows] : ofClass)
        analysis.classes.push_back(
            {CommonSpelling(spellings[key]), ClassFigures::Of(rows, basis), std::nullopt});
    // The map gave the order of the keys, which may not be that of the names shown.
    std::sort(analysis.classes.begin(), analysis.classes.end(),
        [](const Class &a, const Class &b) { return a.name < b.name; });

    // The first and the last counted attempt of each student who has both.
    analysis.changes = Changes(ClassFigures::Chosen(attempts, ClassFigures::Basis::First),
        ClassFigures::Chosen(attempts, ClassFigures::Basis::Last));
    return analysis;
}

std::vector<WorkAnalysis::Change> WorkAnalysis::Changes(
    const std::vector<AttemptRow> &before, const std::vector<AttemptRow> &after)
{
    // The zero character keeps the two parts apart: without it, name "ab" with class "c" and name
    // "a" with class "bc" would make the same key.
    const auto studentKey = [](const AttemptRow &row) {
        return NameKey::OfName(row.student) + QChar(0) + NameKey::OfClass(row.className);
    };
    // Holds pointers into `before`, which outlives the map; the changes copy what they need. If a
    // student had several marked rows, the last would win.
    std::map<QString, const AttemptRow *> earlier;
    for (const AttemptRow &row : before) {
        if (row.mark)
            earlier[studentKey(row)] = &row;
    }
    std::vector<Change> changes;
    for (const AttemptRow &later : after) {
        // A student is skipped without a mark now, without a marked attempt before, or when both
        // rows are the same attempt, as for someone who wrote once. The check against end() must
        // come before found is dereferenced.
        const auto found = earlier.find(studentKey(later));
        if (!later.mark || found == earlier.end() || found->second->id == later.id)
            continue;
        changes.push_back({ShownText::OneLine(later.student), ShownText::OneLine(later.className),
            *found->second->mark, *later.mark});
    }
    // The class name settles the order of students with the same name.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) {
        return std::pair(a.student, a.className) < std::pair(b.student, b.className);
    });
    return changes;
}

bool WorkAnalysis::CompareWith(const QSqlDatabase &db, const JournalFilter &earlier, const QString &name,
    const JournalFilter &filter, QString *error)
{
    // Both selections use this analysis's own basis, so it must be set before the call. The fields
    // are assigned only after both loads succeed, so a failure leaves the earlier changes in
    // place.
    const auto before = ClassFigures::LoadChosen(db, earlier, basis, error);
    const auto after = ClassFigures::LoadChosen(db, filter, basis, error);
    if (!before || !after)
        return false;
    changes = Changes(*before, *after);
    // ChangesTable tells the two kinds of comparison apart by this name being non-empty, so `name`
    // must not be empty.
    comparedWith = name;
    return true;
}

std::optional<WorkAnalysis> WorkAnalysis::Load(const QSqlDatabase &db, const JournalFilter &chosen,
    ClassFigures::Basis basis, const TestNames &names, QString *error,
    const std::vector<const TestFileInfo *> &versions)
{
    // Works on a copy widened to the other versions, each hash once: for test A with files B and
    // A, only B is added. A single file adds nothing.
    JournalFilter filter = chosen;
    for (const TestFileInfo *version : versions) {
        if (versions.size() > 1 && version->sha256 != filter.testSha256
            && !filter.otherVersions.contains(version->sha256))
            filter.otherVersions << version->sha256;
    }
    // Every attempt of the test through the filter, broken-off ones included: the first attempt may be one,
    // and the comparison needs the first and the last.
    const std::optional<std::vector<AttemptRow>> read = ClassFigures::LoadAttempts(db, filter, false, error);
    if (!read)
        return std::nullopt;
    // Copied because the hashes are overwritten next. That touches only these rows in memory; the
    // filter keeps the real hashes for the queries below.
    std::vector<AttemptRow> attempts = *read;
    // Attempts at any version are attempts at the one test: a retake at the edited file is a retake.
    for (AttemptRow &attempt : attempts)
        attempt.testSha256 = filter.testSha256;
    WorkAnalysis analysis = Of(attempts, basis);
    // The same selection as in Of, passed by attempt ids, so the question shares rest on the same
    // attempts as the class figures.
    const auto stats
        = QuestionStats::Load(db, filter, ClassFigures::Ids(ClassFigures::Chosen(attempts, basis)), error);
    if (!stats)
        return std::nullopt;
    analysis.stats = *stats;
    // Each class's list is looked up by its displayed name, with the other limits of the filter
    // kept. A filter for one class is narrowed to that same class.
    for (Class &c : analysis.classes) {
        JournalFilter ofClass = filter;
        ofClass.className = c.name;
        c.roster = RosterFigures::OfFilter(db, ofClass);
    }
    // Count gets every hash, the test's own first, while `versions` holds only files at hand; the
    // two lengths can therefore differ.
    const TestVersions::Counted counted
        = TestVersions::Count(versions, QStringList {filter.testSha256} + filter.otherVersions);
    if (versions.size() > 1)
        analysis.versions = versions;
    analysis.differing = counted.differing;
    analysis.testName = names.Of(filter.testSha256);
    analysis.heading << QStringLiteral("Тест: %1").arg(analysis.testName);
    if (!counted.line.isEmpty())
        analysis.heading << counted.line;
    if (filter.className)
        analysis.heading << QStringLiteral("Класс: %1").arg(ShownText::OneLine(*filter.className));
    // One valid end is enough for the line; the open end is shown as «…».
    if (filter.from.isValid() || filter.to.isValid())
        analysis.heading << QStringLiteral("Даты: %1 — %2")
                                .arg(filter.from.isValid() ? DateText(filter.from) : QStringLiteral("…"),
                                    filter.to.isValid() ? DateText(filter.to) : QStringLiteral("…"));
    return analysis;
}

// Direction gives just 1, 0 or -1, so Raised, Kept and Lowered together add up to the number of
// changes.
int WorkAnalysis::Raised() const
{
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [](const Change &c) { return c.Direction() > 0; }));
}

int WorkAnalysis::Kept() const
{
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [](const Change &c) { return c.Direction() == 0; }));
}

int WorkAnalysis::Lowered() const
{
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [](const Change &c) { return c.Direction() < 0; }));
}

ReportTable WorkAnalysis::FiguresTable() const
{
    ReportTable table;
    table.title = QStringLiteral("Итоги (%1 каждого ученика)").arg(ClassFigures::BasisText(basis));
    table.headers << QStringLiteral("Показатель");
    table.widths.push_back(3);
    // Must stay in step with the headers after the first: each pointer supplies the cells under
    // one header.
    std::vector<const ClassFigures *> columns;
    for (const Class &c : classes) {
        table.headers << c.name;
        columns.push_back(&c.figures);
    }
    // With one class the whole would repeat its column. With no classes it is still added, so the
    // table keeps a column of figures.
    if (classes.size() != 1) {
        table.headers << QStringLiteral("Всего");
        columns.push_back(&whole);
    }
    // The label column keeps its 3 and the rest are filled with 1: two classes give 3, 1, 1, 1,
    // the last for «Всего».
    table.widths.resize(static_cast<std::size_t>(table.headers.size()), 1);
    // The labels come from the whole, and the columns are read by the same index, so Lines() must
    // give every ClassFigures the same lines in the same order.
    const auto lines = whole.Lines();
    for (std::size_t line = 0; line < lines.size(); ++line) {
        QStringList row {line == 0 ? QStringLiteral("Писали") : lines[line].first};
        for (const ClassFigures *figures : columns)
            row << figures->Lines()[line].second;
        table.rows.push_back(row);
    }
    if (std::none_of(classes.begin(), classes.end(), [](const Class &c) { return c.roster.has_value(); }))
        return table;
    // The lists' own count above; who of them did not write or finish goes in a line under the table
    // (RosterLines). «Писали» stays the count of the students counted, those matched to no one of a list
    // included. The whole adds up only when every class has a list.
    const bool everyList
        = std::all_of(classes.begin(), classes.end(), [](const Class &c) { return c.roster.has_value(); });
    // Lists of 25 and 27 students give 52 under «Всего»; if either class has no list, that cell is
    // a dash, since a partial sum would pass for the total.
    QStringList listed {QStringLiteral("По списку")};
    int sum = 0;
    for (const Class &c : classes) {
        listed << (c.roster ? QString::number(c.roster->listed.size()) : QStringLiteral("—"));
        sum += c.roster ? static_cast<int>(c.roster->listed.size()) : 0;
    }
    if (classes.size() != 1)
        listed << (everyList ? QString::number(sum) : QStringLiteral("—"));
    // Goes in front of «Писали», so the listed count is read before the count of those who wrote.
    table.rows.insert(table.rows.begin(), listed);
    return table;
}

QStringList WorkAnalysis::RosterLines() const
{
    QStringList lines;
    for (const Class &c : classes) {
        if (c.roster)
            lines << c.roster->Compact();
    }
    return lines;
}

ReportTable WorkAnalysis::QuestionsTable(const TestFileInfo *file) const
{
    ReportTable table;
    table.title = QStringLiteral("Вопросы");
    table.headers = {QStringLiteral("№"), QStringLiteral("Вопрос"), QStringLiteral("Верно"),
        QStringLiteral("Чаще всего выбранный неверный ответ")};
    table.widths = {1, 9, 3, 7};
    for (const QuestionStat &stat : stats) {
        // May be null; the row then has no question text and its options appear by number alone.
        const TestFileInfo::Question *question = QuestionTexts::QuestionOf(file, stat.number);
        QString wrong = QStringLiteral("—");
        if (!stat.mostChosenWrong.empty()) {
            QStringList options;
            int times = 0;
            // Options are stored from 0 and shown from 1, so option 2 reads «3. …» with its text
            // or «вариант 3» without it. The range check covers a journal option the file does not
            // have. One share is printed for the whole list, taken from its last option, so the
            // listed options must be equally frequent.
            for (const int option : stat.mostChosenWrong) {
                const auto found = stat.chosen.find(option);
                times = found == stat.chosen.end() ? 0 : found->second;
                const bool named = question && option >= 0 && option < question->options.size();
                // The number is filled in before the text: a chained arg() would otherwise replace
                // a "%2" that occurs in the option's own words.
                options << (named ? QStringLiteral("%1. %2")
                                        .arg(option + 1)
                                        .arg(ShownText::OneLine(question->options[option]))
                                  : QStringLiteral("вариант %1").arg(option + 1));
            }
            wrong = QStringLiteral("%1 — %2").arg(
                options.join(QStringLiteral("; ")), ShareOf(times, stat.answered));
        }
        // binary_search needs `differing` in ascending order. Such a question gets the row made by
        // QuestionTexts::Differing instead of summed figures, and is never tinted.
        if (std::binary_search(differing.begin(), differing.end(), stat.number)) {
            QStringList row = QuestionTexts::Differing(stat, question);
            row[QuestionTexts::Question] = question ? ShownText::OneLine(question->text) : QString();
            table.rows.push_back(row);
            table.tinted.push_back(false);
            continue;
        }
        table.rows.push_back(
            {QString::number(stat.number), question ? ShownText::OneLine(question->text) : QString(),
                QStringLiteral("%1 (%2 из %3)")
                    .arg(ShareOf(stat.right, stat.answered))
                    .arg(stat.right)
                    .arg(stat.answered),
                wrong});
        // One entry for each row, as in the branch above, to keep the two lists aligned. Exactly
        // half right is not tinted: 1 of 4 is, 2 of 4 is not.
        table.tinted.push_back(stat.ShareRight() < 0.5);
    }
    return table;
}

ReportTable WorkAnalysis::ChangesTable() const
{
    ReportTable table;
    const QString counts
        = QStringLiteral("повысили %1, подтвердили %2, понизили %3").arg(Raised()).arg(Kept()).arg(Lowered());
    if (comparedWith.isEmpty()) {
        table.title = QStringLiteral("Первая и последняя попытка: ") + counts;
        table.headers = {QStringLiteral("Ученик"), QStringLiteral("Класс"), QStringLiteral("Первая"),
            QStringLiteral("Последняя"), QStringLiteral("Итог")};
    } else {
        // Both values go in through one arg() call, so a percent sign in the test's name is not
        // taken for a placeholder.
        table.title = QStringLiteral("Сравнение с тестом «%1» (%2): ")
                          .arg(comparedWith, ClassFigures::BasisText(basis))
            + counts;
        table.headers = {QStringLiteral("Ученик"), QStringLiteral("Класс"), QStringLiteral("Тогда"),
            QStringLiteral("Теперь"), QStringLiteral("Итог")};
    }
    table.widths = {6, 2, 2, 2, 3};
    // The verdict uses the same Direction as the counts in the title, so the rows and the title
    // agree.
    for (const Change &change : changes) {
        const int direction = change.Direction();
        table.rows.push_back(
            {change.student, change.className, QString::number(change.first), QString::number(change.last),
                direction > 0       ? QStringLiteral("повысил(а)")
                    : direction < 0 ? QStringLiteral("понизил(а)")
                                    : QStringLiteral("подтвердил(а)")});
    }
    return table;
}

QString WorkAnalysis::Text(const TestFileInfo *file) const
{
    // The page follows a fixed order: heading, figures with the roster lines right under them,
    // questions, and the changes only when there are some.
    QString text
        = QStringLiteral("Анализ работы\n") + heading.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    text += Columns(FiguresTable());
    for (const QString &line : RosterLines())
        text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += Columns(QuestionsTable(file));
    if (!changes.empty())
        text += QLatin1Char('\n') + Columns(ChangesTable());
    return text;
}
