// The machine's drop folder as the package makes it, used by two accounts: what a student leaves there only
// the service reads.

#include "JournalFaultFixture.h"
#include "journal/DropFolder.h"

#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class JournalDropFolderAccessTest : public JournalFaultFixture { };

// The drop folder as the package makes it, used by two accounts: the victim's file can be neither read nor
// removed by another student.
TEST_F(JournalDropFolderAccessTest, AnotherAccountCanNeitherReadNorRemoveAnAttemptInTheDropFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account (CI runs as root)";
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owned by the service's account (here daemon), setgid and sticky, no reading for others: 3733.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 1, 1), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 03733), 0);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.student = QStringLiteral("Жертва");
    QString error;
    ASSERT_TRUE(DropFolder::Put(folder, attempt, &error)) << error.toStdString();
    const QString file = folder + QLatin1Char('/') + attempt.id + QStringLiteral(".attempt");
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_gid, 1u) << "the file takes the folder's group";
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    const auto asNobody = [](const QStringList &command) {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/runuser"),
            QStringList {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command);
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    EXPECT_FALSE(asNobody({QStringLiteral("cat"), file})) << "another account reads the attempt";
    EXPECT_FALSE(asNobody({QStringLiteral("ls"), folder})) << "another account lists the folder";
    EXPECT_FALSE(asNobody({QStringLiteral("rm"), QStringLiteral("-f"), file}))
        << "another account removes it";
    EXPECT_FALSE(asNobody({QStringLiteral("mv"), file, file + QStringLiteral(".x")}));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(asNobody({QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("echo x > ") + folder + QStringLiteral("/own")}))
        << "every account may leave a file";
}

} // namespace
