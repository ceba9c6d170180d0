/*
 * Turns the test window's events into the record of one attempt at a time, and brings the
 * journal's reports back to the screen. The constructor registers the session in TestEvents and
 * StopRecording takes it out again. An attempt opens with TestStarted, collects its answers
 * through AnswerJudged and finishes either in TestEnded or as broken off. Reports from the journal
 * arrive through queued connections, so they are handled by the event loop and not in the middle
 * of an event.
 */
#include "JournalSession.h"

#include "app/Unit3.h"
#include "base/Exception.h"
#include "base/TerminationRequests.h"
#include "base/Win1251.h"
#include "engine/Scoring.h"
#include "toolkit/TApplication.h"

#include <utility>

// m_recorder is built from *m_journal, so m_journal must stay declared before it: members are
// initialised in the order of their declaration.
JournalSession::JournalSession(const JournalUri &uri, const JournalPlaces &places, QObject *application)
    : QObject(application)
    , m_journal(std::make_unique<Journal>(uri, Journal::Places::In(places)))
    , m_recorder(*m_journal, AttemptRecorder::LocalIdentity(QStringLiteral(TESTMARK_VERSION)))
    , m_requests(new TerminationRequests(this))
{
    connect(m_journal.get(), &Journal::problem, this, &JournalSession::ShowProblem, Qt::QueuedConnection);
    connect(
        m_journal.get(), &Journal::saved, this,
        [this](const QString &attemptId, Journal::Saved where, const QString &detail) {
            m_line.Saved(attemptId, where, detail);
        },
        Qt::QueuedConnection);
    connect(m_requests, &TerminationRequests::requested, this, &JournalSession::Terminate);
    // Started only after the connections are made, so that a problem met while starting is
    // reported too.
    m_journal->Start();
    TestEvents = this;
}

JournalSession::~JournalSession()
{
    Close();
}

void JournalSession::Close()
{
    // Breaking off comes before Stop, so that the last record still reaches a running journal.
    StopRecording();
    m_journal->Stop();
}

void JournalSession::StopRecording()
{
    // StopJournal, Close and the destructor all lead here; only the first call does the work.
    if (!m_listening)
        return;
    m_listening = false;
    // A listener that has registered itself since then is left in place.
    if (TestEvents == this)
        TestEvents = nullptr;
    BreakOffNow();
    // The results window is left as it is now.
    disconnect(m_journal.get(), &Journal::saved, this, nullptr);
}

void JournalSession::EndAsRequested()
{
    m_requests->EndAsRequested();
}

void JournalSession::ShowProblem(const QString &message)
{
    if (Application)
        Application->ShowException(Exception(Win1251::FromDisplay(message)));
}

void JournalSession::Terminate()
{
    // The attempt is written as broken off while the windows still show it; then the run ends as when the
    // main window closes, and the journal stops before Qt does.
    if (m_listening)
        BreakOffNow();
    if (Application)
        Application->Terminate();
}

AttemptRecorder::Outcome JournalSession::OutcomeOf(const TestStanding &standing)
{
    AttemptRecorder::Outcome outcome;
    outcome.student = Win1251::ToDisplay(standing.student);
    outcome.className = Win1251::ToDisplay(standing.className);
    outcome.questionCount = standing.questionCount;
    outcome.correctCount = standing.correctCount;
    // The results window fails on a test without questions; the journal then has no percentage and mark.
    if (standing.questionCount != 0) {
        // The mark is worked out from the percentage just stored, so the order of these two lines
        // matters.
        outcome.percent = ComputePercent(standing.correctCount, standing.questionCount);
        outcome.mark = GradeForPercent(*outcome.percent);
    }
    return outcome;
}

void JournalSession::BreakOff(const TestStanding &standing)
{
    m_recorder.BrokenOff(OutcomeOf(standing));
}

void JournalSession::BreakOffNow()
{
    if (m_recorder.Running())
        BreakOff(CurrentTestStanding());
}

void JournalSession::TestFileOpened(const TextModeFile &file)
{
    // The reader deletes its own stream when the test ends, so the attempt gets a separate one. It
    // waits here until TestStarted moves it into the recorder.
    m_testFile = file.OpenAgain();
}

void JournalSession::TestStarted(bool question, const TestStanding &standing)
{
    m_recorder.Started(Win1251::ToDisplay(standing.student), Win1251::ToDisplay(standing.className),
        std::move(m_testFile));
    // A test with nothing to ask is started and ended in the same call, so it still leaves a
    // record.
    if (!question)
        TestEnded(standing);
}

void JournalSession::AnswerJudged(const JudgedAnswer &answer, const TestStanding &standing)
{
    // Options are numbered from 0, with -1 for none. A question without a correct option that is
    // left unanswered therefore arrives as -1, -1 and right.
    m_recorder.Answered(
        answer.chosen, answer.correct, answer.right, standing.questionCount, standing.correctCount);
}

void JournalSession::TestEnded(const TestStanding &standing)
{
    if (!m_recorder.Running())
        return;
    m_recorder.Ended(OutcomeOf(standing));
    // A report of saving raised during Ended is still queued at this point, so the line already
    // knows the attempt's id when the report is delivered.
    m_line.Show(Form3, m_recorder.AttemptId());
}

void JournalSession::TestWindowClosed(const TestStanding &standing)
{
    BreakOff(standing);
}
