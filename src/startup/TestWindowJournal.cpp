/*
 * Follows one test window: the session's calls and the window's own Hide event drive the recorder,
 * and the journal's saved signal comes back to a label in the results window. Ended stores the
 * attempt's id, which ShowSaved compares with the id in each report. The names come from Form1 and
 * the counts from global variables, read at the moment of each call.
 */
#include "TestWindowJournal.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "engine/Scoring.h"

#include <QEvent>
#include <QLabel>

TestWindowJournal::TestWindowJournal(
    Journal &journal, const AttemptRecorder::Identity &identity, TForm2 *testWindow)
    : QObject(testWindow)
    , m_recorder(journal, identity)
{
    testWindow->installEventFilter(this);
    // Queued, so a report emitted while Ended is still running is handled after it has set
    // m_shownAttempt and cleared the line.
    connect(&journal, &Journal::saved, this, &TestWindowJournal::ShowSaved, Qt::QueuedConnection);
}

AttemptRecorder::Outcome TestWindowJournal::CurrentOutcome()
{
    AttemptRecorder::Outcome outcome;
    if (Form1) {
        outcome.student = Win1251::ToDisplay(Form1->Edit1->Text);
        outcome.className = Win1251::ToDisplay(Form1->Edit2->Text);
    }
    outcome.questionCount = QuestionCount;
    outcome.correctCount = CorrectCount;
    // The results window fails on a test without questions; the journal then has no percentage and mark.
    if (QuestionCount != 0) {
        outcome.percent = ComputePercent(CorrectCount, QuestionCount);
        outcome.mark = GradeForPercent(*outcome.percent);
    }
    return outcome;
}

void TestWindowJournal::Started(std::FILE *testFile)
{
    QString student;
    QString className;
    if (Form1) {
        student = Win1251::ToDisplay(Form1->Edit1->Text);
        className = Win1251::ToDisplay(Form1->Edit2->Text);
    }
    m_recorder.Started(student, className, testFile);
}

void TestWindowJournal::Answered(const JudgedAnswer &answer)
{
    m_recorder.Answered(answer.chosen, answer.correct, answer.right, QuestionCount, CorrectCount);
}

void TestWindowJournal::Ended()
{
    // Without a running attempt the line and the id of the last shown attempt stay as they are.
    if (!m_recorder.Running())
        return;
    m_recorder.Ended(CurrentOutcome());
    m_shownAttempt = m_recorder.AttemptId();
    // The label belongs to Form3 and the QPointer turns null when that window is destroyed, so a
    // later attempt makes a new one.
    if (!m_line && Form3) {
        // Below the pie, in the window's own font; the window's stored layout stays as it is.
        m_line = new QLabel(Form3);
        m_line->setObjectName(QStringLiteral("JournalLine"));
        m_line->setGeometry(24, 236, 360, 40);
        m_line->setWordWrap(true);
        m_line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_line->setTextFormat(Qt::PlainText);
        // Qt leaves a child added to an already visible window hidden until it is shown
        // explicitly.
        m_line->show();
    }
    // Removes the previous attempt's message until a report for this one arrives.
    if (m_line)
        m_line->clear();
}

void TestWindowJournal::BreakOff()
{
    // One attempt can get here more than once: from the Hide event, from a request to terminate
    // and from StopRecording. m_shownAttempt is not set, so the results window does not report on
    // an attempt that was only broken off.
    m_recorder.BrokenOff(CurrentOutcome());
}

void TestWindowJournal::ShowSaved(const QString &attemptId, Journal::Saved where, const QString &detail)
{
    // A late report about an earlier attempt must not be shown as the state of the current result.
    if (!m_line || attemptId != m_shownAttempt)
        return;
    switch (where) {
    case Journal::Saved::Journal:
        m_line->setText(QStringLiteral("Результат записан в журнал"));
        break;
    case Journal::Saved::Spool:
        m_line->setText(QStringLiteral("Результат сохранён на этом компьютере и будет отправлен"));
        break;
    case Journal::Saved::Fallback:
        m_line->setText(
            QStringLiteral("Внимание: результат сохранён только во временной папке этого компьютера "
                           "и будет отправлен. Сообщите учителю"));
        break;
    case Journal::Saved::Memory:
        m_line->setText(QStringLiteral("Внимание: результат не удалось сохранить на этом компьютере (%1). "
                                       "Не закрывайте это окно и сообщите учителю")
                            .arg(detail));
        break;
    }
}

bool TestWindowJournal::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the test window hides it; that breaks the running attempt off. A minimised window is hidden by
    // the system (a spontaneous hide) and goes on.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        BreakOff();
    // The event is only observed; passing it on lets the window handle its own hiding.
    return QObject::eventFilter(watched, event);
}
