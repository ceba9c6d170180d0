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
    QString host;
    QString testSha256;
    QString testName; // the test as the teacher knows it (TestNames); empty until named
    std::optional<int> testQuestions; // question lines in the whole test file; none when not recorded
    std::optional<int> answered; // answers given, read for a broken-off attempt only
    bool voided = false; // set aside by a teacher: shown, but out of every figure
    QString voidReason; // the teacher's last ruling on it, void or restored: why, when and who
    QDateTime voidAt; // UTC
    QString voidBy;
    int attemptNumber = 1; // 1 for the first attempt of this student, class and test; 0 for a void one
    int attemptTotal
        = 1; // how many attempts they made at this test in the whole journal, void ones not counted

    bool IsRetake() const { return !voided && attemptTotal > 1; }
    // Whether the attempt counts in the class's figures: finished, with a mark from 2 to 5, not void.
    bool Counts() const { return finished && !voided && mark && *mark >= 2 && *mark <= 5; }
    bool operator==(const AttemptRow &) const = default;
};
