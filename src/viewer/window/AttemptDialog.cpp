/*
 * Turns one attempt and its judged answers into a read-only window: a summary on top, a table of
 * answers below and the buttons under it. SummaryText builds the heading lines from its arguments
 * alone, without touching a widget. The constructor puts that text and the answers' cells into the
 * widgets and keeps neither the attempt nor the test file, so both are needed only while it runs.
 * A wish to change the ruling leaves the dialog as its result code, and the caller does the rest.
 */
#include "viewer/window/AttemptDialog.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/core/ShownText.h"
#include "viewer/window/RetakeDelegate.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Each line is added only when it has something to say, so the number of lines varies. The order
// is fixed: who and what, the outcome, the ruling, then how far the answers below can be relied
// on.
QString AttemptDialog::SummaryText(const AttemptRow &attempt,
    const std::vector<AttemptAnswers::Answer> &given, const TestFileInfo *file, AttemptAnswers::Judge judge)
{
    const std::size_t answers = given.size();
    QStringList lines;
    lines << QStringLiteral("Ученик: %1").arg(ShownText::OneLine(attempt.student));
    lines << QStringLiteral("Класс: %1").arg(ShownText::OneLine(attempt.className));
    lines << QStringLiteral("Тест: %1").arg(AttemptColumns::Text(attempt, AttemptColumns::Test));
    // Both values go into one arg() call, which replaces the markers in a single pass, so a "%2"
    // inside the first value would stay as text.
    lines << QStringLiteral("Начата: %1, компьютер %2")
                 .arg(AttemptColumns::LocalTime(attempt.startedAt), ShownText::OneLine(attempt.host));
    if (const QString evidence = AttemptColumns::EvidenceText(attempt); !evidence.isEmpty())
        lines << evidence + QLatin1Char('.');
    QString outcome = QStringLiteral("Итог: %1, верно %2")
                          .arg(AttemptColumns::OutcomeText(attempt),
                              AttemptColumns::Text(attempt, AttemptColumns::Correct));
    // The percentage and the mark are optional separately. With 83 and 4 the line ends in ", 83 %,
    // оценка 4"; with neither it ends in ", без оценки".
    if (attempt.percent)
        outcome += QStringLiteral(", %1 %").arg(*attempt.percent);
    outcome
        += attempt.mark ? QStringLiteral(", оценка %1").arg(*attempt.mark) : QStringLiteral(", без оценки");
    lines << outcome;
    if (const QString ruling = AttemptColumns::RulingText(attempt); !ruling.isEmpty())
        lines << ruling
                + (attempt.voided ? QStringLiteral(". В итогах и статистике не учитывается.") : QString());
    if (!file)
        lines << QStringLiteral("Файла этого теста здесь нет: вопросы и варианты показаны номерами.");
    // Answers judged by the journal itself need no such line. Otherwise it names what judged them
    // and how many verdicts differ from the journal's.
    if (judge != AttemptAnswers::Judge::Journal) {
        QString judged = judge == AttemptAnswers::Judge::File
            ? QStringLiteral("Ответы проверены по файлу теста")
            : QStringLiteral("Ответы проверены по ключу теста на сервере");
        const int differing = AttemptAnswers::Differing(given);
        judged += differing > 0 ? QStringLiteral(
                      "; журнал записал иначе ответов: %1 (выделены, в столбце «Итог» — что записано).")
                                      .arg(differing)
                                : QStringLiteral("; журнал записал так же.");
        lines << judged;
    }
    if (answers == 0)
        lines << QStringLiteral("Ответов в журнале нет.");
    else if (answers >= static_cast<std::size_t>(AttemptAnswers::MostAnswers))
        lines << QStringLiteral("Показаны первые %1 ответов.").arg(AttemptAnswers::MostAnswers);
    return lines.join(QLatin1Char('\n'));
}

AttemptDialog::AttemptDialog(const AttemptRow &attempt, const std::vector<AttemptAnswers::Answer> &answers,
    const TestFileInfo *file, AttemptAnswers::Judge judge, QWidget *parent)
    : QDialog(parent)
{
    // The name is cut to 100 characters to bound the title's length.
    setWindowTitle(QStringLiteral("Попытка: %1").arg(ShownText::OneLine(attempt.student).left(100)));
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(SummaryText(attempt, answers, file, judge), this);
    // Names and hosts are shown as they stand; plain text keeps Qt from reading them as rich text.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_table = new QTableWidget(static_cast<int>(answers.size()), AttemptAnswers::Count, this);
    m_table->setHorizontalHeaderLabels(AttemptAnswers::Headers());
    m_table->setAccessibleName(QStringLiteral("Ответы ученика"));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(true);
    m_table->setColumnWidth(AttemptAnswers::Number, 40);
    m_table->setColumnWidth(AttemptAnswers::Question, 280);
    m_table->setColumnWidth(AttemptAnswers::Chosen, 180);
    m_table->setColumnWidth(AttemptAnswers::Correct, 180);
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(answers.size()); ++row) {
        const AttemptAnswers::Answer &answer = answers[static_cast<std::size_t>(row)];
        const QStringList cells
            = AttemptAnswers::Cells(answer, QuestionTexts::QuestionOf(file, answer.number));
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // A right answer is tinted too when it carries storedRight, because the summary
            // promises that verdicts differing from the journal's are highlighted.
            if (!answer.right || answer.storedRight)
                item->setBackground(RetakeDelegate::Tint());
            m_table->setItem(row, column, item);
        }
    }
    // Heights follow the wrapped text at the current column widths, so this comes after both are
    // set.
    m_table->resizeRowsToContents();
    layout->addWidget(m_table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    m_ruling = buttons->addButton(
        attempt.voided ? QStringLiteral("&Восстановить попытку…") : QStringLiteral("&Аннулировать попытку…"),
        QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An ActionRole button does not close the box by itself. RulingWanted is 2, apart from
    // Rejected (0) and Accepted (1), so the caller can tell it from an ordinary close.
    connect(m_ruling, &QPushButton::clicked, this, [this] { done(RulingWanted); });
    layout->addWidget(buttons);
    resize(860, 520);
}
