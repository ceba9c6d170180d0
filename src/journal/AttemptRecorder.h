#pragma once

#include "JournalAttempt.h"

#include <QString>

#include <memory>
#include <optional>

class Journal;
class QFile;

// The attempt that runs in the test window, built from what the program reports and handed to the
// journal when it ends: finished when the reader first reports the end, broken off when the window is
// closed or the program ends first. Runs on the user-interface thread; handing over never waits.
class AttemptRecorder {
public:
    // What the PC tells about itself in every attempt.
    struct Identity {
        QString host;
        QString osUser;
        QString programVersion;
    };
    static Identity LocalIdentity(const QString &programVersion);

    // What the results window shows of an attempt, in the journal's values.
    struct Outcome {
        QString student;
        QString className;
        int questionCount = 0;
        int correctCount = 0;
        std::optional<int> percent; // none when there was no question
        std::optional<int> mark;
    };

    AttemptRecorder(Journal &journal, Identity identity);

    // A test started. An attempt still running (its end never reported, its window never closed) is
    // broken off first, as far as its last answer showed it. testFile: the test file open for reading,
    // for its hash; may be null.
    void started(std::shared_ptr<QFile> testFile);
    // One judged answer of the running attempt, and the outcome so far; nothing when none runs.
    void answered(int chosen, int correct, bool right, const Outcome &sofar);
    // The reader reported the end: the running attempt is written as finished. Nothing when none runs.
    void ended(const Outcome &outcome);
    // The test window closed or the program ends: the running attempt is written as broken off.
    void brokenOff(const Outcome &outcome);

    bool running() const { return m_running; }

private:
    void finish(const Outcome &outcome, bool finished);

    Journal &m_journal;
    const Identity m_identity;
    bool m_running = false;
    JournalAttempt m_attempt;
    Outcome m_sofar;
    std::shared_ptr<QFile> m_testFile;
};
