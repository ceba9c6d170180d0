#pragma once

#include <QString>

// The system's log, where an administrator looks for a PC that cannot do its work, such as one whose journal
// cannot reach its server: syslog (which journald keeps on Debian), its lines carrying the program's name;
// on Windows the Application event log, under the source "testmark".
enum class SystemLogLevel { Warning, Error };
void WriteSystemLog(SystemLogLevel level, const QString &message);
