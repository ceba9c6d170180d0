#pragma once

#include "journal/JournalAttempt.h"

#include <QUuid>

// An honest attempt at a test of three question lines, two of three answered right, for the tests of what
// the server makes of what a PC sends (a forger's or a stalling student's changes start from it).
inline JournalAttempt Honest(const QString &test)
{
    JournalAttempt a;
    a.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.startedAt = QStringLiteral("2026-12-15T08:00:00.000Z");
    a.finishedAt = QStringLiteral("2026-12-15T08:05:00.000Z");
    a.student = QStringLiteral("Орлова Мария");
    a.className = QStringLiteral("11А");
    a.questionCount = 3;
    a.correctCount = 2;
    a.percent = 66;
    a.mark = 3;
    a.finished = true;
    a.testSha256 = test;
    a.host = QStringLiteral("pc-3");
    a.osUser = QStringLiteral("student");
    a.programVersion = QStringLiteral("1.0");
    a.testQuestions = 3;
    a.answers = {{1, 1, 1, true}, {2, 0, 0, true}, {3, 1, 2, false}};
    return a;
}
