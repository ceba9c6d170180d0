#pragma once

#include <QString>

// The system's log (syslog, which journald keeps on Debian), where an administrator looks for a PC that
// cannot do its work, such as one whose journal cannot reach its server. Lines carry the program's name.
enum class SystemLogLevel { Warning, Error };
void WriteSystemLog(SystemLogLevel level, const QString &message);
