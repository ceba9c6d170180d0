#pragma once

#include "app/Unit2.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QObject>
#include <QPointer>

#include <cstdio>
#include <memory>

class TerminationRequests;
class TestWindowJournal;

// The journal of one run of the program, owned by the application object: the journal itself, the part of
// the test window that records there (made with the test window's first test), and the handling of a
// request to end the program from outside (logout, kill), which breaks the running attempt off and ends
// the run the ordinary way. It is the test window's listener while it lives.
class JournalSession : public QObject, public TestListener {
    Q_OBJECT

public:
    // places: where the spool goes (this system's, or a test's).
    JournalSession(const JournalUri &uri, const JournalPlaces &places, QObject *application);
    // Stops the journal (its last delivery is bounded) and stops listening.
    ~JournalSession() override;

    // The windows close: a test still running is written as broken off.
    void StopRecording();
    // stopRecording, then the journal writes what it was given, delivers for a few seconds and stops.
    void Close();
    // After everything: when the run was asked from outside to end, ends the process as the request would
    // have without a journal.
    void EndAsRequested();

    void TestFileOpened(const TextModeFile &file) override;
    void TestStarted(bool question) override;
    void AnswerJudged(const JudgedAnswer &answer) override;
    void TestEnded() override;

private:
    TestWindowJournal *TestWindow();
    void ShowProblem(const QString &message);
    void terminate();

    std::unique_ptr<Journal> m_journal;
    const AttemptRecorder::Identity m_identity;
    QPointer<TestWindowJournal> m_testWindow;
    TerminationRequests *m_requests = nullptr;
    std::FILE *m_testFile = nullptr; // the test file opened again, until its attempt takes it
};
