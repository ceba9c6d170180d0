#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One attempt as the viewer shows it, with its place among the attempts of the same student, class and test.
struct AttemptRow {
    QString id;
    QDateTime startedAt; // UTC; invalid when the stored text is not a time
    QString startedAtText; // as stored, which orders the attempts of one student
    QString
        finishedAtText; // as stored: when it last wrote, for a broken-off one where it stopped; may be empty
    QString student;
    QString className;
    int questionCount = 0; // question lines read: for a broken-off attempt, up to the one it stopped at
    int correctCount = 0;
    std::optional<int> percent; // none when the test had no question, and for a broken-off attempt
    std::optional<int> mark; // the same
    bool finished = false;
    bool running = false; // not finished, and its program still records it (RunningAttempts)
    QString host;
    QString testSha256;
    QString testName; // the test as the teacher knows it (TestNames); empty until named
    std::optional<int> testQuestions; // question lines in the whole test file; none when not recorded
    std::optional<int> answered; // answers given, read for a broken-off attempt only
    bool voided = false; // set aside by a teacher: shown, but out of every figure
    QString voidReason; // the teacher's last ruling on it, void or restored: why, when and who
    QDateTime voidAt; // UTC
    QString voidBy;
    // What the server recorded when it received the attempt; empty in a PC's own journal and in rows from
    // before the server recorded it.
    QString receivedAtText; // as stored, UTC
    QDateTime receivedAt; // UTC; invalid without one
    QString clientAddr; // the PC's address as the server saw it
    // "key": by the test's key on the server; "answers": by the PC's own correct options; "server": taken in
    // a lesson the server served, and judged there as it went
    QString judgedBy;
    bool claimsDiffer = false; // the PC's counts, per cent, mark or answers differed from the server's
    bool testUnknown = false; // the server received it and holds no key of its test
    // Judged again by the test's key stored after it came: the counts, per cent and mark are that
    // verdict's, and verdictDiffers says that they differ from those first stored.
    bool rejudged = false;
    bool verdictDiffers = false;
    int attemptNumber = 1; // 1 for the first attempt of this student, class and test; 0 for a void one
    int attemptTotal
        = 1; // how many attempts they made at this test in the whole journal, void ones not counted

    // The time that orders the attempts of one student (JournalExtras::OrderTime).
    const QString &OrderTime() const { return receivedAtText.isEmpty() ? startedAtText : receivedAtText; }
    bool IsRetake() const { return !voided && attemptTotal > 1; }
    // Whether the attempt counts in the class's figures: finished, with a mark from 2 to 5, not void.
    bool Counts() const { return finished && !voided && mark && *mark >= 2 && *mark <= 5; }
    bool operator==(const AttemptRow &) const = default;
};
