#pragma once

// The child of the cases that end a run from outside in the middle of a test (JournalEndTest_posix.cpp,
// JournalEndTest_windows.cpp): its folder with the test file and its journal, and what the journal must
// hold afterwards.

#include "AppFixture.h"
#include "JournalReader.h"

#include <QElapsedTimer>
#include <QProcess>

class EndedChild {
public:
    EndedChild()
    {
        QFile test(m_dir.path() + QLatin1Char('/') + QString::fromUtf8(TestFileNames[0]));
        if (test.open(QIODevice::WriteOnly))
            test.write(Bytes(threeQuestions));
    }
    QString Folder() const { return m_dir.path(); }
    QString JournalPath() const { return m_dir.path() + QStringLiteral("/journal.sqlite"); }
    // The environment with the child's journal set.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESTMARK_JOURNAL"), QStringLiteral("sqlite:") + JournalPath());
        return environment;
    }
    // Starts the child, set up by the case, in the folder and waits until it has given its first answer;
    // what it printed goes to *output.
    bool Start(QProcess &child, QString *output) const
    {
        child.setWorkingDirectory(m_dir.path());
        child.start(QStringLiteral(TESTMARK_END_CHILD), {});
        if (!child.waitForStarted())
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!output->contains(QStringLiteral("ready")) && child.state() == QProcess::Running
            && timer.elapsed() < 60000) {
            child.waitForReadyRead(1000);
            *output += QString::fromLocal8Bit(child.readAllStandardOutput());
        }
        return output->contains(QStringLiteral("ready"));
    }
    // The attempt broken off with the one answer given.
    void ExpectBrokenOff() const
    {
        JournalUri uri;
        uri.path = JournalPath();
        JournalReader reader(uri);
        const QList<JournalAttempt> all = reader.all();
        ASSERT_EQ(all.size(), 1);
        const JournalAttempt &a = all.at(0);
        EXPECT_FALSE(a.finished);
        EXPECT_EQ(a.student, QStringLiteral("Прерванный"));
        EXPECT_EQ(a.answers, (QList<JournalAnswer> {{1, 1, 1, true}}));
        EXPECT_EQ(a.correctCount, 1);
        EXPECT_EQ(a.testQuestions, 3);
    }

private:
    QTemporaryDir m_dir;
};
