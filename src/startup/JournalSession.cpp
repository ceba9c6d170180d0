#include "JournalSession.h"

#include "TestWindowJournal.h"
#include "base/Exception.h"
#include "base/TerminationRequests.h"
#include "base/Win1251.h"
#include "toolkit/TApplication.h"

#include <utility>

JournalSession::JournalSession(const JournalUri &uri, const JournalPlaces &places, QObject *application)
    : QObject(application)
    , m_journal(std::make_unique<Journal>(uri, Journal::Places::In(places)))
    , m_identity(AttemptRecorder::LocalIdentity(QStringLiteral(TESTMARK_VERSION)))
    , m_requests(new TerminationRequests(this))
{
    connect(m_journal.get(), &Journal::problem, this, &JournalSession::ShowProblem, Qt::QueuedConnection);
    connect(m_requests, &TerminationRequests::requested, this, &JournalSession::terminate);
    m_journal->Start();
    TestEvents = this;
}

JournalSession::~JournalSession()
{
    Close();
    if (m_testFile)
        std::fclose(m_testFile);
}

void JournalSession::Close()
{
    StopRecording();
    m_journal->Stop();
}

void JournalSession::StopRecording()
{
    if (TestEvents == this)
        TestEvents = nullptr;
    if (m_testWindow) {
        m_testWindow->BreakOff();
        delete m_testWindow;
    }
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

void JournalSession::terminate()
{
    // The attempt is written as broken off while the windows still show it; then the run ends as when the
    // main window closes, and the journal stops before Qt does.
    if (m_testWindow)
        m_testWindow->BreakOff();
    if (Application)
        Application->Terminate();
}

TestWindowJournal *JournalSession::TestWindow()
{
    if (!m_testWindow && Form2)
        m_testWindow = new TestWindowJournal(*m_journal, m_identity, Form2);
    return m_testWindow;
}

void JournalSession::TestFileOpened(const TextModeFile &file)
{
    if (m_testFile)
        std::fclose(m_testFile);
    m_testFile = file.OpenAgain();
}

void JournalSession::TestStarted(bool question)
{
    std::FILE *testFile = std::exchange(m_testFile, nullptr);
    TestWindowJournal *window = TestWindow();
    if (!window) {
        if (testFile)
            std::fclose(testFile);
        return;
    }
    window->Started(testFile);
    if (!question)
        window->Ended();
}

void JournalSession::AnswerJudged(const JudgedAnswer &answer)
{
    if (TestWindowJournal *window = TestWindow())
        window->Answered(answer);
}

void JournalSession::TestEnded()
{
    if (TestWindowJournal *window = TestWindow())
        window->Ended();
}
