#include "base/SystemLog.h"

#include <QCoreApplication>

#include <mutex>
#include <string>
#include <windows.h>

void WriteSystemLog(SystemLogLevel level, const QString &message)
{
    // The Application log, under the program's name as its source; the handle lives as long as the process.
    static std::once_flag opened;
    static HANDLE source = nullptr;
    std::call_once(opened, [] {
        const QString application
            = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
        const std::wstring name
            = (application.isEmpty() ? QStringLiteral("testmark") : application).toStdWString();
        source = ::RegisterEventSourceW(nullptr, name.c_str());
    });
    if (!source)
        return;
    // The text goes as the event's one string, which the log shows whether the source is registered or not.
    const std::wstring text = message.toStdWString();
    LPCWSTR strings[] = {text.c_str()};
    ::ReportEventW(source, level == SystemLogLevel::Error ? EVENTLOG_ERROR_TYPE : EVENTLOG_WARNING_TYPE, 0, 1,
        nullptr, 1, 0, strings, nullptr);
}
