/*
 * Keeps one label in the results window in step with the attempt shown there. Show makes the label
 * if needed and empties it; Saved then fills it, and a later report on the same attempt replaces
 * the earlier text.
 */
#include "ResultsJournalLine.h"

#include <QLabel>

void ResultsJournalLine::Show(QWidget *resultsWindow, const QString &attemptId)
{
    m_shownAttempt = attemptId;
    // The QPointer turns null when the window deletes its child label, so a new window gets a new
    // label.
    if (!m_label && resultsWindow) {
        m_label = new QLabel(resultsWindow);
        m_label->setObjectName(QStringLiteral("JournalLine"));
        m_label->setGeometry(24, 236, 360, 40);
        m_label->setWordWrap(true);
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The detail put into the text below is shown literally, even if it looks like markup.
        m_label->setTextFormat(Qt::PlainText);
        // A child added to a window that is already visible stays hidden until it is shown.
        m_label->show();
    }
    if (m_label)
        m_label->clear();
}

void ResultsJournalLine::Saved(const QString &attemptId, Journal::Saved where, const QString &detail)
{
    if (!m_label || attemptId != m_shownAttempt)
        return;
    switch (where) {
    case Journal::Saved::Journal:
        m_label->setText(QStringLiteral("Результат записан в журнал"));
        break;
    case Journal::Saved::Spool:
        m_label->setText(QStringLiteral("Результат сохранён на этом компьютере и будет отправлен"));
        break;
    case Journal::Saved::Fallback:
        m_label->setText(
            QStringLiteral("Внимание: результат сохранён только во временной папке этого компьютера "
                           "и будет отправлен. Сообщите учителю"));
        break;
    case Journal::Saved::Memory:
        m_label->setText(QStringLiteral("Внимание: результат не удалось сохранить на этом компьютере (%1). "
                                        "Не закрывайте это окно и сообщите учителю")
                             .arg(detail));
        break;
    }
}
