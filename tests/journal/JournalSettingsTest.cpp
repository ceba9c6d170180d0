#include "journal/JournalSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Every case runs against its own user and system folders and with TESTMARK_JOURNAL unset.
class JournalSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : kVariables)
            m_saved.push_back(qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/user")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.path() + QStringLiteral("/system")));
        qunsetenv("TESTMARK_JOURNAL");
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i].isNull())
                qunsetenv(kVariables[i]);
            else
                qputenv(kVariables[i], m_saved[i]);
        }
    }

    // Written as an administrator would, by hand, not through QSettings.
    void writeConf(const QString &scope, const QByteArray &text)
    {
        const QString folder = m_dir.path() + QLatin1Char('/') + scope + QStringLiteral("/testmark");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/testmark.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static constexpr const char *kVariables[] = {"TESTMARK_JOURNAL", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QTemporaryDir m_dir;
    std::vector<QByteArray> m_saved;
};

TEST_F(JournalSettingsTest, NothingSetMeansNoJournal)
{
    const JournalChoice choice = ResolveJournal(std::nullopt);
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.isEmpty());
}

TEST_F(JournalSettingsTest, FirstFoundWins)
{
    writeConf(QStringLiteral("system"), "[journal]\nurl=sqlite:/system.sqlite\n");
    EXPECT_EQ(ResolveJournal(std::nullopt).uri->path, QStringLiteral("/system.sqlite"));

    writeConf(QStringLiteral("user"), "[journal]\nurl=sqlite:/user.sqlite\n");
    EXPECT_EQ(ResolveJournal(std::nullopt).uri->path, QStringLiteral("/user.sqlite"));

    qputenv("TESTMARK_JOURNAL", "sqlite:/variable.sqlite");
    EXPECT_EQ(ResolveJournal(std::nullopt).uri->path, QStringLiteral("/variable.sqlite"));

    EXPECT_EQ(
        ResolveJournal(QStringLiteral("sqlite:/option.sqlite")).uri->path, QStringLiteral("/option.sqlite"));
}

TEST_F(JournalSettingsTest, EmptyValuesCountAsNotSet)
{
    writeConf(QStringLiteral("system"), "[journal]\nurl=sqlite:/system.sqlite\n");
    writeConf(QStringLiteral("user"), "[journal]\nurl=\n");
    qputenv("TESTMARK_JOURNAL", "");
    EXPECT_EQ(ResolveJournal(std::nullopt).uri->path, QStringLiteral("/system.sqlite"));
}

TEST_F(JournalSettingsTest, SystemFileWithPostgresqlUri)
{
    writeConf(QStringLiteral("system"),
        "[journal]\nurl=postgresql://pc@school-server/journal?host=/var/run/postgresql\n");
    const JournalChoice choice = ResolveJournal(std::nullopt);
    ASSERT_TRUE(choice.uri);
    EXPECT_EQ(choice.uri->kind, JournalUri::Kind::Postgresql);
    EXPECT_EQ(choice.uri->database, QStringLiteral("journal"));
    EXPECT_EQ(choice.uri->socketDir, QStringLiteral("/var/run/postgresql"));
}

TEST_F(JournalSettingsTest, BadSettingIsARussianMessageNamingWhereItCameFrom)
{
    qputenv("TESTMARK_JOURNAL", "mysql://pc:secret@host/journal");
    JournalChoice choice = ResolveJournal(std::nullopt);
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.startsWith(QStringLiteral("Журнал результатов не ведётся")))
        << choice.error.toStdString();
    EXPECT_TRUE(choice.error.contains(QStringLiteral("TESTMARK_JOURNAL")));
    EXPECT_FALSE(choice.error.contains(QStringLiteral("secret")));

    choice = ResolveJournal(QString()); // a bare "--journal"
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.contains(QStringLiteral("--journal")));

    qunsetenv("TESTMARK_JOURNAL");
    writeConf(QStringLiteral("system"), "[journal]\nurl=postgresql://pc:secret@host\n");
    choice = ResolveJournal(std::nullopt);
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.contains(QStringLiteral("testmark.conf")));
    EXPECT_FALSE(choice.error.contains(QStringLiteral("secret")));
}

// The machine's own file, whatever XDG_CONFIG_DIRS says, locks the setting: the user's settings can neither
// switch the journal off nor send it elsewhere.
TEST_F(JournalSettingsTest, ALockedMachineSettingWinsOverEverythingTheUserSets)
{
    const QString machine = m_dir.path() + QStringLiteral("/machine.conf");
    const auto writeMachine = [&](const QByteArray &text) {
        QFile file(machine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    writeConf(QStringLiteral("user"), "[journal]\nurl=sqlite:/user.sqlite\n");
    qputenv("TESTMARK_JOURNAL", "sqlite:/variable.sqlite");
    const QString option = QStringLiteral("sqlite:/option.sqlite");

    writeMachine("[journal]\nurl=postgresql://testmark_pc@school/testmark\nlocked=true\n");
    JournalChoice choice = ResolveJournal(option, machine);
    ASSERT_TRUE(choice.uri);
    EXPECT_EQ(choice.uri->kind, JournalUri::Kind::Postgresql);
    EXPECT_EQ(choice.uri->host, QStringLiteral("school"));

    // Locked without a journal: none, and none can be set by the user either.
    writeMachine("[journal]\nlocked=yes\n");
    choice = ResolveJournal(option, machine);
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.isEmpty());

    // Anything but a plain yes does not lock.
    for (const QByteArray &value : {QByteArray("no"), QByteArray("false"), QByteArray("0"), QByteArray("")}) {
        writeMachine("[journal]\nurl=postgresql://testmark_pc@school/testmark\nlocked=" + value + "\n");
        choice = ResolveJournal(option, machine);
        ASSERT_TRUE(choice.uri) << value.constData();
        EXPECT_EQ(choice.uri->path, QStringLiteral("/option.sqlite")) << value.constData();
    }
    EXPECT_EQ(MachineSettingsPath(), QStringLiteral("/etc/xdg/testmark/testmark.conf"));
}

// Every user of the PC can read a process's arguments: a password there is refused, elsewhere taken.
TEST_F(JournalSettingsTest, APasswordOnTheCommandLineIsRefusedWithWhereToPutIt)
{
    const JournalChoice choice
        = ResolveJournal(QStringLiteral("postgresql://testmark_pc:s3cret@school/testmark"));
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.startsWith(QStringLiteral("Журнал результатов не ведётся")))
        << choice.error.toStdString();
    EXPECT_TRUE(choice.error.contains(QStringLiteral("~/.pgpass")));
    EXPECT_TRUE(choice.error.contains(QStringLiteral("testmark.conf")));
    EXPECT_FALSE(choice.error.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(ResolveJournal(QStringLiteral("postgresql://testmark_pc@school/testmark")).uri);

    qputenv("TESTMARK_JOURNAL", "postgresql://testmark_pc:s3cret@school/testmark");
    EXPECT_TRUE(ResolveJournal(std::nullopt).uri) << "the environment is the user's own";
}

} // namespace
