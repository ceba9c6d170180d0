#pragma once

#include "base/SystemLog.h"

#include <QString>

// What an administrator should see of the journal's problems goes to standard error and to the system log,
// under the program's name.
void LogJournalProblem(SystemLogLevel level, const QString &message);
