#include "JournalLog.h"

#include <QCoreApplication>

#include <mutex>

void LogJournalProblem(SystemLogLevel level, const QString &message)
{
    // The name is taken once, on the first problem: the journal's threads log too.
    static std::once_flag named;
    static QByteArray name;
    std::call_once(named, [] {
        const QString application
            = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
        name = application.isEmpty() ? QByteArray("testmark") : application.toUtf8();
    });
    qWarning("%s: %s", name.constData(), qUtf8Printable(message));
    WriteSystemLog(level, message);
}
