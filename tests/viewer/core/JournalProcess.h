#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The program's environment in a test: no journal of the user's, settings looked for in `folder` only, the
// text in UTF-8.
inline QProcessEnvironment JournalEnvironment(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TESTMARK_JOURNAL"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// testmark-journal run as a whole process in `folder`, in that environment. Its exit code, with what it
// printed (line ends as "\n").
inline int RunJournal(const QStringList &arguments, const QString &folder, QString *output, QString *errors)
{
    QProcess process;
    process.setProcessEnvironment(JournalEnvironment(folder));
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TESTMARK_JOURNAL_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    *output = QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    *errors = QString::fromUtf8(process.readAllStandardError()).remove(QLatin1Char('\r'));
    return process.exitCode();
}
