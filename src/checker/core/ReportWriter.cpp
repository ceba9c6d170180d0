/*
 * Collects the report in two stores, a listing of questions and a map of warnings by kind, and
 * joins them at the end. The listing keeps the order of the calls, while the warnings come out in
 * the order of the CheckWarning values, whatever order they were raised in. Report only reads both
 * stores, so everything must be listed, counted or dropped before it is called. The presence of a
 * kind in the map, not its count, decides whether the file has warnings.
 */
#include "checker/core/ReportWriter.h"

#include "checker/core/ReportText.h"
#include "checker/core/WarningText.h"

using ReportText::LineWord;

ReportWriter::ReportWriter(std::string path)
    : m_path(std::move(path))
{ }

void ReportWriter::Warn(CheckWarning kind)
{
    // The empty string still takes one of the shown slots and is counted; Report skips it when it
    // prints the places.
    Warn(kind, [] { return QString(); });
}

void ReportWriter::CountMore(CheckWarning kind, qint64 more)
{
    // Indexing creates the kind if it is absent, so even a `more` of 0 makes Has true and brings
    // the warning into the report.
    m_warnings[kind].count += more;
}

bool ReportWriter::Has(CheckWarning kind) const
{
    // Looks the kind up without indexing, which would create it and so raise the warning.
    return m_warnings.count(kind) > 0;
}

void ReportWriter::Drop(CheckWarning kind)
{
    // Forgets the words and the count together; if this was the last kind, Report gives the clean
    // exit code.
    m_warnings.erase(kind);
}

void ReportWriter::ListOptions(const CheckedBlock &block, qint64 correctIndex)
{
    for (std::size_t i = 0; i < block.options.size(); ++i) {
        const CheckedBlock::Entry &option = block.options[i];
        // With -1 for no correct option, no index matches and no line is marked.
        const bool correct = static_cast<qint64>(i) == correctIndex;
        // The three texts go in with one call, so a "%3" within an option's own text is not taken
        // for a place to fill.
        m_listing << QStringLiteral("    %1) %2 — %3%4")
                         .arg(i + 1)
                         .arg(ReportText::Shown(option.text.View()), LineWord(option.line),
                             correct ? QStringLiteral(", верный") : QString());
    }
    const auto shown = static_cast<qint64>(block.options.size());
    if (block.optionCount > shown) {
        QString more = QStringLiteral("    …и ещё вариантов: %1").arg(block.optionCount - shown);
        // The correct option may lie beyond those kept. With 10 kept of 14 and `correctIndex` 12,
        // no listed line is marked, and this one says that 4 more follow and that the 13th is
        // correct. Its line is taken from `correct.last`, so the index must be that of the last
        // option marked correct.
        if (correctIndex >= shown)
            more += QStringLiteral("; верный — %1-й, %2")
                        .arg(correctIndex + 1)
                        .arg(LineWord(block.correct.last));
        m_listing << more;
    }
}

void ReportWriter::ListAsked(
    qint64 number, const CheckedBlock &block, const AnsiString &caption, qint64 correctIndex)
{
    // Questions past the limit leave no trace here; Report works out how many there were from its
    // `asked` argument.
    if (number > CheckReport::ListedQuestions)
        return;
    const QString fullCaption = QStringLiteral("«%1»").arg(ReportText::CaptionShown(caption));
    // With several question lines the last one is named, as that is the text on display. Without
    // any, the caption is left from an earlier question, and the two branches below tell a bare
    // end line from options that lack a question line.
    if (block.questions.count > 0) {
        m_listing << QStringLiteral("Вопрос %1 — %2: %3")
                         .arg(number)
                         .arg(LineWord(block.questions.last), fullCaption);
    } else if (block.optionCount == 0) {
        m_listing << QStringLiteral("Вопрос %1 — только строка «$»: прежний текст %2 без вариантов")
                         .arg(number)
                         .arg(fullCaption);
    } else {
        m_listing << QStringLiteral("Вопрос %1 — без своей строки с «&», под прежним текстом %2")
                         .arg(number)
                         .arg(fullCaption);
    }
    ListOptions(block, correctIndex);
    m_listing << QStringLiteral("    конец вопроса — %1").arg(LineWord(block.last));
    m_listing << QString();
}

void ReportWriter::ListCutOff(const CheckedBlock &block, const QString &caption)
{
    m_listing
        << QStringLiteral("Не задаётся — %1: %2").arg(ReportText::Range(block.first, block.last), caption);
    // The question is never put to the student, so no option is marked as the correct one.
    ListOptions(block, -1);
    m_listing << QString();
}

CheckReport ReportWriter::Report(qint64 asked, qint64 counted) const
{
    CheckReport report;
    report.lines << QStringLiteral("Файл теста «%1»").arg(QString::fromLocal8Bit(m_path.c_str()))
                 << QString();
    report.lines << m_listing;
    if (asked > CheckReport::ListedQuestions) {
        report.lines << QStringLiteral("…и ещё вопросов: %1 (здесь показаны первые %2)")
                            .arg(asked - CheckReport::ListedQuestions)
                            .arg(CheckReport::ListedQuestions)
                     << QString();
    }
    report.lines << QStringLiteral("Вопросов ученику будет задано: %1. В счёт результата идёт вопросов: %2.")
                        .arg(asked)
                        .arg(counted);
    if (m_warnings.empty()) {
        report.lines << QStringLiteral("Предупреждений нет.");
        report.exitCode = CheckReport::Clean;
        return report;
    }
    report.lines << QString() << QStringLiteral("Предупреждения:");
    // The map is sorted by key, so moving a value within CheckWarning moves its section in the
    // report.
    for (const auto &[kind, places] : m_warnings) {
        report.warnings.push_back(kind);
        const WarningText text = WarningText::Of(kind, m_path);
        // The advice follows a label on the same line, so its first letter is made small; the rest
        // keeps its case.
        const QString advice = text.advice.left(1).toLower() + text.advice.mid(1);
        report.lines << QString() << QStringLiteral("* ") + text.what << QStringLiteral("  Совет: ") + advice;
        for (const QString &place : places.shown) {
            if (!place.isEmpty())
                report.lines << QStringLiteral("  ") + place;
        }
        // `count` includes places that were never worded: if 3 are shown at most, a count of 8
        // prints 5 more.
        if (places.count > CheckReport::ShownPlaces)
            report.lines << QStringLiteral("  …и ещё мест: %1").arg(places.count - CheckReport::ShownPlaces);
    }
    report.exitCode = CheckReport::Warnings;
    return report;
}

CheckReport ReportWriter::Failure(const QString &reason)
{
    // Stands apart from any collected state: the reason is the only line, and the exit code tells
    // this case from a file with warnings.
    CheckReport report;
    report.lines << QStringLiteral("testmark-check: ") + reason;
    report.exitCode = CheckReport::Unreadable;
    return report;
}
