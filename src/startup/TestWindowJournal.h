#pragma once

#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QObject>
#include <QPointer>

#include <cstdio>

class QLabel;
class TForm2;
struct JudgedAnswer;

// The journal's side of the test window, owned by it: records the attempt that runs there, breaks it off
// when the window is closed, and, in the results window, says in one line where the result stands. Runs on
// the user-interface thread.
class TestWindowJournal : public QObject {
    Q_OBJECT

public:
    TestWindowJournal(Journal &journal, const AttemptRecorder::Identity &identity, TForm2 *testWindow);

    void Started(std::FILE *testFile);
    void Answered(const JudgedAnswer &answer);
    void Ended();
    // The program ends, or is asked to end, while a test runs: written as broken off.
    void BreakOff();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the results window shows, worked out once when the attempt ends or is broken off.
    static AttemptRecorder::Outcome CurrentOutcome();
    void ShowSaved(const QString &attemptId, Journal::Saved where, const QString &detail);

    AttemptRecorder m_recorder;
    QPointer<QLabel> m_line; // in the results window, made only once a journal runs
    QString m_shownAttempt;
};
