#include "base/SystemLog.h"

#include <mutex>
#include <string>
#include <windows.h>

void WriteSystemLog(SystemLogLevel level, const QString &message)
{
    // The Application log, under the one source the package registers for the programs, "testmark"; the
    // handle lives as long as the process.
    static std::once_flag opened;
    static HANDLE source = nullptr;
    std::call_once(opened, [] { source = ::RegisterEventSourceW(nullptr, L"testmark"); });
    if (!source)
        return;
    // The text goes as the event's one string: event 1 of the source's message table is "%1", and the log
    // shows the string even where no message table is registered.
    const std::wstring text = message.toStdWString();
    LPCWSTR strings[] = {text.c_str()};
    ::ReportEventW(source, level == SystemLogLevel::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_WARNING_TYPE, 0, 1,
        nullptr, 1, 0, strings, nullptr);
}
