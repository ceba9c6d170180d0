#include "base/SystemLog.h"

#include <QCoreApplication>

#include <mutex>
#include <string>
#include <syslog.h>

void WriteSystemLog(SystemLogLevel level, const QString &message)
{
    // openlog keeps the pointer it is given, so the name lives as long as the process.
    static std::once_flag opened;
    static std::string name;
    std::call_once(opened, [] {
        const QString application
            = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
        name = application.isEmpty() ? std::string("testmark") : application.toStdString();
        ::openlog(name.c_str(), LOG_PID, LOG_USER);
    });
    // The text goes as an argument, never as the format.
    ::syslog(level == SystemLogLevel::Error ? LOG_ERR : LOG_WARNING, "%s", message.toUtf8().constData());
}
