#pragma once

#include "JournalAttempt.h"
#include "base/OwnedStream.h"

#include <QString>

#include <optional>

class Journal;

// The attempt that runs in the test window, handed to the journal as it goes: written when the test starts
// and at every judged answer as broken off with the answers so far, so that whatever ends the program leaves
// it so, and written for good when the test ends (finished) or is broken off (the window closed, the program
// ended). Runs on the user-interface thread; handing over never waits.
class AttemptRecorder {
public:
    // What the PC tells about itself in every attempt.
    struct Identity {
        QString host;
        QString osUser;
        QString programVersion;
    };
    static Identity LocalIdentity(const QString &programVersion);

    // What the results window shows of an attempt, in the journal's values, worked out once at its end.
    struct Outcome {
        QString student;
        QString className;
        int questionCount = 0;
        int correctCount = 0;
        std::optional<int> percent; // none when there was no question
        std::optional<int> mark;
    };

    AttemptRecorder(Journal &journal, Identity identity);

    // A test started; student and className as the data window shows them now. testFile: a stream of its
    // own over the test file (TextModeFile::OpenAgain), taken over; may be null. An attempt still running
    // is broken off first, as its last answer left it.
    void Started(const QString &student, const QString &className, OwnedStream testFile);
    // One judged answer of the running attempt and the counts after it; nothing when none runs.
    void Answered(int chosen, int correct, bool right, int questionCount, int correctCount);
    // The reader reported the end: the running attempt is written as finished. Nothing when none runs.
    void Ended(const Outcome &outcome);
    // The test window closed or the program ends: the running attempt is written as broken off.
    void BrokenOff(const Outcome &outcome);

    bool Running() const { return m_running; }
    // The attempt running, or the one that ran last; empty before the first.
    QString AttemptId() const { return m_attempt.id; }

private:
    void Finish(const std::optional<Outcome> &outcome, bool finished);

    Journal &m_journal;
    const Identity m_identity;
    bool m_running = false;
    JournalAttempt m_attempt;
};
