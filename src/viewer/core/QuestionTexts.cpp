/*
 * Turns a question's counts into the text of a table row, and the whole set into a note naming the
 * source and the hardest question. A caller finds the question's text with QuestionOf and passes
 * the result, which may be null, to Cells or Differing; both then fall back to the number. Cells
 * leaves the breakdown by option to ChoicesText, which also accounts for option numbers out of
 * range.
 */
#include "viewer/core/QuestionTexts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace QuestionTexts {

namespace {

// How often each option was chosen, the correct one and the wrong one most chosen marked, then how many
// left the question without an answer. The options are those of the file, or without it those up to the
// highest one chosen, never more than OptionLimit: a number past them (any PC could once write one) is named
// as invalid with its count, not expanded into rows.
QString ChoicesText(const QuestionStat &stat, const TestFileInfo::Question *question)
{
    QStringList choices;
    int options = question ? static_cast<int>(question->options.size()) : 0;
    // Without the file, options 0 and 2 chosen and 3 correct give four rows. The -1 of no answer
    // adds none, as -1 + 1 is 0.
    if (!question) {
        for (const auto &[option, count] : stat.chosen) {
            if (option < OptionLimit)
                options = std::max(options, option + 1);
        }
        if (stat.correctOption >= 0 && stat.correctOption < OptionLimit)
            options = std::max(options, stat.correctOption + 1);
    }
    options = std::min(options, OptionLimit);
    // Options nobody chose are listed too, with a count of 0.
    for (int option = 0; option < options; ++option) {
        const auto found = stat.chosen.find(option);
        const int count = found == stat.chosen.end() ? 0 : found->second;
        QString text = QStringLiteral("%1) ").arg(option + 1);
        // The option's text is appended and not passed through arg, so a "%1" inside it stays as
        // written.
        if (question && option < question->options.size())
            text += question->options[option] + QStringLiteral(" — ");
        text += QString::number(count);
        if (option == stat.correctOption)
            text += QStringLiteral(" (верный)");
        if (stat.IsMostChosenWrong(option))
            text += QStringLiteral(" ← чаще всего выбранный неверный");
        choices << text;
    }
    int named = 0;
    int unnamed = 0;
    int unnamedCount = 0;
    for (const auto &[option, count] : stat.chosen) {
        // No answer (-1) has a line of its own at the end. With a file of four options, a stored 6
        // is past them and is named below as number 7.
        if (option == -1 || (option >= 0 && option < options))
            continue;
        if (named < InvalidNamed) {
            // Widened before adding 1, because the largest int would overflow.
            choices << QStringLiteral("недопустимый номер варианта %1 — %2")
                           .arg(static_cast<qint64>(option) + 1)
                           .arg(count);
            ++named;
        } else {
            ++unnamed;
            unnamedCount += count;
        }
    }
    // With eight invalid numbers, five are named, lowest first, and this line gives the other
    // three and the sum of their counts.
    if (unnamed > 0)
        choices << QStringLiteral("ещё недопустимых номеров: %1 — %2").arg(unnamed).arg(unnamedCount);
    // No row above could carry the mark of the correct option in this case, so it is told
    // separately.
    if (stat.correctOption != -1 && (stat.correctOption < 0 || stat.correctOption >= options))
        choices << QStringLiteral("верный вариант записан с недопустимым номером %1")
                       .arg(static_cast<qint64>(stat.correctOption) + 1);
    // Where the question has no correct option, leaving it unanswered is the right answer, and the
    // line says so.
    if (const auto none = stat.chosen.find(-1); none != stat.chosen.end())
        choices << QStringLiteral("без ответа — %1").arg(none->second)
                + (stat.correctOption == -1 ? QStringLiteral(" (верно: у вопроса нет верного варианта)")
                                            : QString());
    return choices.join(QLatin1Char('\n'));
}

} // namespace

QStringList Headers()
{
    return {QStringLiteral("№"), QStringLiteral("Вопрос"), QStringLiteral("Верно"),
        QStringLiteral("Как выбирали варианты")};
}

QString ChooseTest()
{
    return QStringLiteral("Выберите тест в списке «Тест», чтобы увидеть, как ответили на каждый его вопрос.");
}

QString Note(const std::vector<QuestionStat> &stats, const TestFileInfo *file, const QString &sha256)
{
    const QuestionStat *hardest = nullptr;
    for (const QuestionStat &stat : stats) {
        // Strictly less, so the earliest of equally hard questions is named. Questions nobody
        // answered are passed over, as their share of 0 would always win.
        if (stat.answered > 0 && (!hardest || stat.ShareRight() < hardest->ShareRight()))
            hardest = &stat;
    }
    // Both names go in with one arg call, so a "%2" in the folder's name is not replaced by the
    // file's name.
    QString note = file
        ? QStringLiteral("Тест из файла %1/%2.")
              .arg(QFileInfo(file->path).dir().dirName(), QFileInfo(file->path).fileName())
        : QStringLiteral("Файла этого теста здесь нет (%1): вопросы показаны номерами. Укажите папку "
                         "с тестами в меню «Журнал».")
              .arg(TestFileInfo::ShortHash(sha256));
    if (hardest)
        note += QStringLiteral(" Труднее всего оказался вопрос %1: верно %2.")
                    .arg(hardest->number)
                    .arg(QuestionStats::ShareText(hardest->ShareRight()));
    return note;
}

const TestFileInfo::Question *QuestionOf(const TestFileInfo *file, int number)
{
    // The range is checked before 1 is subtracted, so 0 or a negative number gives null. The
    // pointer leads into the file's own list and is good only while that list is unchanged.
    return file && number >= 1 && number <= static_cast<int>(file->questions.size())
        ? &file->questions[static_cast<std::size_t>(number - 1)]
        : nullptr;
}

QStringList Cells(const QuestionStat &stat, const TestFileInfo::Question *question)
{
    // The cells follow the order of Column and Headers.
    return {QString::number(stat.number),
        question ? question->text : QStringLiteral("вопрос %1").arg(stat.number),
        QStringLiteral("%1 (%2 из %3)")
            .arg(QuestionStats::ShareText(stat.ShareRight()))
            .arg(stat.right)
            .arg(stat.answered),
        ChoicesText(stat, question)};
}

QStringList Differing(const QuestionStat &stat, const TestFileInfo::Question *question)
{
    // Takes the place of Cells for such a question, with as many cells, so the row fits the same
    // table.
    return {QString::number(stat.number),
        question ? question->text : QStringLiteral("вопрос %1").arg(stat.number),
        QStringLiteral("не сложено"), QStringLiteral("вопрос различается в версиях файла")};
}

} // namespace QuestionTexts
