#pragma once

#include <QList>
#include <QString>

#include <optional>

// One judged press of ">>>": the option chosen (0-based, -1 for none), the correct option (-1 for none)
// and whether it counted.
struct JournalAnswer {
    int number = 0; // 1-based, in the order asked
    int chosen = -1;
    int correct = -1;
    bool right = false;

    bool operator==(const JournalAnswer &) const = default;
};

// One row of the table attempts with its answers, as the PC writes it. Every form it is written in takes its
// fields from AttemptFields: a new field is a member here and a row there (and its column in the SQL).
struct JournalAttempt {
    QString id; // a UUID made by the PC
    QString startedAt; // UTC, ISO 8601
    QString finishedAt;
    QString student; // the name and class fields as the results window uses them
    QString className;
    int questionCount = 0;
    int correctCount = 0;
    std::optional<int> percent; // none when there was no question
    std::optional<int> mark;
    bool finished = false; // false: broken off
    QString testSha256; // hex of the test file's bytes
    QString host;
    QString osUser;
    QString programVersion;
    std::optional<int> testQuestions; // question lines in the whole test file; none when unknown
    QList<JournalAnswer> answers;

    bool operator==(const JournalAttempt &) const = default;
};

// The current time as the journal writes it: UTC, ISO 8601 with milliseconds ("2026-12-15T08:00:00.000Z").
QString JournalTimestamp();
