#pragma once

#include "ResultsJournalLine.h"
#include "app/Unit2.h"
#include "base/OwnedStream.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QObject>

#include <memory>

class TerminationRequests;

// The journal of one run of the program, owned by the application object, and the test window's listener
// while it lives: records the attempt that runs there from the values the window's events carry, breaks it
// off when the window is closed or the run ends, says in the results window where the result stands, and
// handles a request to end the program from outside (logout, kill), which breaks the running attempt off and
// ends the run the ordinary way. Runs on the user-interface thread.
class JournalSession : public QObject, public TestListener {
    Q_OBJECT

public:
    // places: where the spool goes (this system's, or a test's).
    JournalSession(const JournalUri &uri, const JournalPlaces &places, QObject *application);
    // Stops the journal (its last delivery is bounded) and stops listening.
    ~JournalSession() override;

    // The windows close: a test still running is written as broken off.
    void StopRecording();
    // StopRecording, then the journal writes what it was given, delivers for a few seconds and stops.
    void Close();
    // After everything: when the run was asked from outside to end, ends the process as the request would
    // have without a journal.
    void EndAsRequested();

    void TestFileOpened(const TextModeFile &file) override;
    void TestStarted(bool question, const TestStanding &standing) override;
    void AnswerJudged(const JudgedAnswer &answer, const TestStanding &standing) override;
    void TestEnded(const TestStanding &standing) override;
    void TestWindowClosed(const TestStanding &standing) override;

private:
    // What the results window shows of the standing, in the journal's values.
    static AttemptRecorder::Outcome OutcomeOf(const TestStanding &standing);
    void BreakOff(const TestStanding &standing);
    // An end from outside the test window: the test's standing is taken as it is now.
    void BreakOffNow();
    void ShowProblem(const QString &message);
    void Terminate();

    std::unique_ptr<Journal> m_journal;
    AttemptRecorder m_recorder;
    ResultsJournalLine m_line;
    TerminationRequests *m_requests = nullptr;
    bool m_listening = true; // until StopRecording
    OwnedStream m_testFile; // the test file opened again, until its attempt takes it
};
