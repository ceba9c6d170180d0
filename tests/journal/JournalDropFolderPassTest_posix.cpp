// The delivery service's passes over a drop folder that students share: a file one student holds (its id in
// an open transaction, a lease on it) waits alone while the others are delivered, and a set-aside name that
// is taken gives the next one.

#include "HonestAttempt.h"
#include "JournalFaultFixture.h"
#include "journal/AttemptFields.h"
#include "journal/DropFolder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class JournalDropFolderPassTest : public JournalFaultFixture {
protected:
    // One pass of the service over the folder; its exit code (0: nothing left waiting).
    int deliverOnce(const QString &folder)
    {
        QProcess service;
        service.setProcessChannelMode(QProcess::MergedChannels);
        service.start(QStringLiteral(TESTMARK_DELIVER_PATH),
            {QStringLiteral("--journal"), server().uriText(m_target.database()), QStringLiteral("--folder"),
                folder, QStringLiteral("--once")});
        EXPECT_TRUE(service.waitForFinished(180000));
        m_serviceOutput = QString::fromLocal8Bit(service.readAll());
        return service.exitCode();
    }
    // A drop folder as the package makes it, in a folder every account may pass through: owned by the
    // service's account (here daemon), setgid and sticky, no reading for others (3733).
    QString dropFolder()
    {
        const QString folder = m_dir.path() + QStringLiteral("/drop");
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), 1, 1), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 03733), 0);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        return folder;
    }
    // The attempt left by the student's account (nobody), its file dated `age` seconds back.
    static QString leaveAsStudent(const QString &folder, const JournalAttempt &attempt, int age = 0)
    {
        QString error;
        EXPECT_TRUE(DropFolder::Put(folder, attempt, &error)) << error.toStdString();
        const QString file = folder + QLatin1Char('/') + attempt.id + QStringLiteral(".attempt");
        EXPECT_EQ(::chown(QFile::encodeName(file).constData(), Nobody, 1), 0);
        if (age > 0) {
            QFile touched(file);
            EXPECT_TRUE(touched.open(QIODevice::ReadOnly));
            EXPECT_TRUE(touched.setFileTime(
                QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
        }
        return file;
    }
    // Honest attempts by other students, which must not wait for the one that is held.
    static QList<JournalAttempt> others()
    {
        QList<JournalAttempt> attempts;
        for (const char *student : {"Петров Пётр", "Сидорова Анна"}) {
            JournalAttempt attempt = Honest(QString(64, QLatin1Char('a')));
            attempt.student = QString::fromUtf8(student);
            attempts << attempt;
        }
        return attempts;
    }

    static constexpr uid_t Nobody = 65534;
    QString m_serviceOutput;
};

// A student holds a transaction open around the function under the id of a file of theirs dated before
// everyone else's: the pass waits for that file only as long as the server's lock wait, and delivers the
// rest; the held file goes in at a later pass once the transaction is gone.
TEST_F(JournalDropFolderPassTest, AHeldIdDelaysOnlyItsOwnFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the student's account (CI runs as root)";
    const QString folder = dropFolder();
    JournalReader holder(m_target.uri());
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    QString error;
    ASSERT_TRUE(PrepareJournalSession(holder.db(), &error) && CreateJournalSchema(holder.db(), &error))
        << error.toStdString();
    const JournalAttempt held = Honest(QString(64, QLatin1Char('b')));
    ASSERT_TRUE(holder.db().transaction());
    {
        QSqlQuery query(holder.db());
        ASSERT_TRUE(query.exec(QStringLiteral("SET statement_timeout = 0")));
        ASSERT_TRUE(query.exec(QStringLiteral("SET idle_in_transaction_session_timeout = 0")));
        JournalAttempt forged = held;
        forged.student = QStringLiteral("Подделка");
        query.prepare(AttemptFields::CallSubmit());
        AttemptFields::Bind(query, forged, AttemptFields::Columns::Current);
        query.addBindValue(AttemptFields::AnswerArray(forged.answers));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    const QString heldFile = leaveAsStudent(folder, held, 3600);
    for (const JournalAttempt &attempt : others())
        leaveAsStudent(folder, attempt);

    EXPECT_EQ(deliverOnce(folder), 1) << "the held file still waits";
    EXPECT_EQ(onServer(), 2) << "the others went in in the same pass\n" << m_serviceOutput.toStdString();
    EXPECT_EQ(DropFolder::Waiting(folder), QStringList {heldFile});

    holder.db().rollback();
    EXPECT_EQ(deliverOnce(folder), 0) << m_serviceOutput.toStdString();
    EXPECT_EQ(onServer(), 3);
}

// A student takes a lease on their own drop file (the kernel would hold another process's open of it for the
// lease's break time, 45 s): the service does not wait for it, delivers the others in the same pass, and
// leaves the leased file for later.
TEST_F(JournalDropFolderPassTest, ALeaseOnADropFileDoesNotHoldThePass)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as the student's account (CI runs as root)";
    const QString folder = dropFolder();
    const QString leasedFile = leaveAsStudent(folder, Honest(QString(64, QLatin1Char('c'))), 3600);
    for (const JournalAttempt &attempt : others())
        leaveAsStudent(folder, attempt);

    QProcess student;
    student.setProcessChannelMode(QProcess::MergedChannels);
    student.start(QStringLiteral("/usr/sbin/runuser"),
        {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("python3"),
            QStringLiteral("-c"),
            // The kernel signals a lease's holder when another process opens the file; the student's
            // program ignores it and keeps the lease until the kernel breaks it.
            QStringLiteral("import fcntl, os, signal, sys\n"
                           "signal.signal(signal.SIGIO, signal.SIG_IGN)\n"
                           "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                           "fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_WRLCK)\n"
                           "print('held', flush=True)\n"
                           "sys.stdin.read()\n"),
            leasedFile});
    ASSERT_TRUE(student.waitForStarted());
    ASSERT_TRUE(Eventually([&] {
        student.waitForReadyRead(100);
        return student.peek(100).contains("held") || student.state() != QProcess::Running;
    }));
    ASSERT_TRUE(student.readAll().contains("held")) << "the student's account could not take the lease";

    // An open that waited for the lease would get the file once the kernel broke the lease, and deliver it.
    EXPECT_EQ(deliverOnce(folder), 1) << m_serviceOutput.toStdString();
    EXPECT_EQ(onServer(), 2) << m_serviceOutput.toStdString();
    EXPECT_EQ(DropFolder::Waiting(folder), QStringList {leasedFile});
    student.closeWriteChannel();
    EXPECT_TRUE(student.waitForFinished(30000));

    EXPECT_EQ(deliverOnce(folder), 0) << m_serviceOutput.toStdString();
    EXPECT_EQ(onServer(), 3);
}

// A file the server will not take, whose set-aside name a user has already taken, is set aside under
// another name rather than sent again at every pass.
TEST_F(JournalDropFolderPassTest, ASetAsideNameTakenGivesTheNextName)
{
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    JournalAttempt refused = Honest(QString(64, QLatin1Char('d')));
    refused.testQuestions = 7; // finished after 3 of 7 question lines: the server refuses it
    QString error;
    ASSERT_TRUE(DropFolder::Put(folder, refused, &error)) << error.toStdString();
    const QString stem = folder + QLatin1Char('/') + refused.id;
    for (const QString &taken : {stem + QStringLiteral(".held"), stem + QStringLiteral(".1.held")}) {
        QFile planted(taken);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    }

    EXPECT_EQ(deliverOnce(folder), 0) << m_serviceOutput.toStdString();
    EXPECT_EQ(onServer(), 0);
    EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".2.held")));
    EXPECT_EQ(QFileInfo(stem + QStringLiteral(".held")).size(), 0) << "the planted file stays as it was";
}

} // namespace
