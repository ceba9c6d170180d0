#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One attempt as the viewer shows it, with its place among the attempts of the same student, class and test.
struct AttemptRow {
    QString id;
    QDateTime startedAt; // UTC; invalid when the stored text is not a time
    QString startedAtText; // as stored, which orders the attempts of one student
    QString student;
    QString className;
    int questionCount = 0;
    int correctCount = 0;
    std::optional<int> percent; // none when the test had no question
    std::optional<int> mark;
    bool finished = false;
    QString host;
    QString testSha256;
    int attemptNumber = 1; // 1 for the first attempt of this student, class and test
    int attemptTotal = 1; // how many attempts they made at this test in the whole journal

    bool IsRetake() const { return attemptTotal > 1; }
    bool operator==(const AttemptRow &) const = default;
};
