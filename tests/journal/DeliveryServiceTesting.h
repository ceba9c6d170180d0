#pragma once

// What the delivery service's tests share: its executable and an attempt left in the drop folder as a
// program leaves one.

#include "JournalFaultFixture.h"
#include "journal/DropFolder.h"

#include <QFileInfo>
#include <QString>
#include <QUuid>

// The service's executable, its path made whole while the current folder is still the one the tests start
// in: under Wine a path without a drive letter is on the current folder's drive.
inline const QString DeliverPath = QFileInfo(QStringLiteral(TESTMARK_DELIVER_PATH)).absoluteFilePath();

// Leaves a finished attempt of `student` in `folder`; false with the reason in *error.
inline bool LeaveAttempt(const QString &folder, const QString &student, QString *error)
{
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.student = student;
    attempt.className = QStringLiteral("6Б");
    attempt.startedAt = attempt.finishedAt = QStringLiteral("2024-05-06T07:08:09Z");
    attempt.host = Pc.host;
    attempt.osUser = Pc.osUser;
    attempt.programVersion = Pc.programVersion;
    return DropFolder::Put(folder, attempt, error);
}
