// Faults of the spool on this PC: damaged, not writable (the fallback takes over), no home.

#include "JournalFaultFixture.h"
#include "TestVolume.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

class JournalSpoolFaultTest : public JournalFaultFixture { };

TEST_F(JournalSpoolFaultTest, ADamagedSpoolIsKeptAsideAndANewOneStartedSaidOnce)
{
    const QString spool = places().spool;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(spool).absolutePath()));
    QByteArray garbage(8192, '\x5a');
    {
        QFile file(spool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    ASSERT_TRUE(server().stop());
    {
        auto j = journal(places());
        AttemptRecorder recorder(*j, Pc);
        const QString id = takeTest(recorder, QStringLiteral("После порчи"));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
        EXPECT_EQ(m_log->where(id), Journal::Saved::Spool) << "written to the new spool, not kept in memory";
        ASSERT_EQ(m_log->problems().size(), 1) << m_log->problems().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_log->problems().at(0).contains(QStringLiteral("повреждён")));
    }
    const QStringList aside
        = QDir(QFileInfo(spool).absolutePath()).entryList({QStringLiteral("spool.sqlite.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(spool).absolutePath() + QLatin1Char('/') + aside.at(0));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage) << "kept as it was for the administrator";
    EXPECT_EQ(inSpool(spool).size(), 1);

    startServer();
    auto again = journal(places());
    ASSERT_TRUE(again->WaitUntilIdle(30000));
    EXPECT_TRUE(m_log->problems().isEmpty()) << "said once";
    EXPECT_EQ(onServer(), 1);
}

// The spool's own place cannot take the attempt while the server is away: it goes to the fallback spool, the
// results window is told, and nothing claims the attempt is where it is not.
struct UnwritableSpool {
    const char *name;
    enum Kind { FolderIsAFile, NoHome, Locked, DiskFull } kind;
};

void PrintTo(const UnwritableSpool &c, std::ostream *os)
{
    *os << c.name;
}

class JournalUnwritableSpoolTest : public JournalFaultFixture,
                                   public testing::WithParamInterface<UnwritableSpool> { };

QStringList Warnings;
void CollectWarnings(QtMsgType, const QMessageLogContext &, const QString &text)
{
    Warnings << text;
}

TEST_P(JournalUnwritableSpoolTest, TheFallbackTakesItAndTheWindowIsTold)
{
    Journal::Places where = places();
    const QString home = QFileInfo(where.spool).absolutePath();
    QSqlDatabase lockHolder;
    const QString lockName = QStringLiteral("lock-holder");
    switch (GetParam().kind) {
    case UnwritableSpool::FolderIsAFile: {
        QFile blocker(home);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        break;
    }
    case UnwritableSpool::NoHome:
        where.spool.clear(); // what the places of a user without a home folder give
        break;
    case UnwritableSpool::Locked: {
        // Another program holds the spool's write lock, and goes on holding it.
        auto first = journal(places());
        ASSERT_TRUE(first->WaitUntilIdle(30000));
        first.reset();
        lockHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lockHolder.setDatabaseName(where.spool);
        ASSERT_TRUE(lockHolder.open());
        ASSERT_TRUE(QSqlQuery(QStringLiteral("BEGIN EXCLUSIVE"), lockHolder).isActive());
        break;
    }
    case UnwritableSpool::DiskFull: {
        ASSERT_TRUE(QDir().mkpath(home));
        if (const QString why = MountSmallVolume(home, QStringLiteral("64k")); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QFile filler(home + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) { }
        break;
    }
    }
    ASSERT_TRUE(server().stop());
    Warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    QString id;
    {
        auto j = journal(where);
        AttemptRecorder recorder(*j, Pc);
        id = takeTest(recorder, QStringLiteral("Без места"));
        EXPECT_TRUE(Eventually([&] { return m_log->where(id).has_value(); }));
        EXPECT_EQ(m_log->where(id), Journal::Saved::Fallback);
        ASSERT_TRUE(j->WaitUntilIdle(30000));
    }
    qInstallMessageHandler(previous);
    if (lockHolder.isValid()) {
        QSqlQuery(QStringLiteral("ROLLBACK"), lockHolder);
        lockHolder.close();
        lockHolder = QSqlDatabase();
        QSqlDatabase::removeDatabase(lockName);
    }
    if (GetParam().kind == UnwritableSpool::DiskFull)
        UnmountVolume(home);
    const QList<JournalAttempt> kept = inSpool(where.fallback);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).id, id);
    for (const QString &warning : Warnings) {
        if (!where.spool.isEmpty() && warning.contains(QStringLiteral("wait in the spool ") + where.spool))
            ADD_FAILURE() << "a false message: " << warning.toStdString();
    }
    // A later run delivers what the fallback holds.
    startServer();
    auto later = journal(where);
    EXPECT_TRUE(Eventually([&] { return onServer() == 1; }));
}

const UnwritableSpool Unwritable[] = {
    {"HomeFolderIsAFile", UnwritableSpool::FolderIsAFile},
    {"NoHome", UnwritableSpool::NoHome},
    {"LockedByAnotherProgram", UnwritableSpool::Locked},
    {"DiskFull", UnwritableSpool::DiskFull},
};

INSTANTIATE_TEST_SUITE_P(Spools, JournalUnwritableSpoolTest, testing::ValuesIn(Unwritable),
    [](const testing::TestParamInfo<UnwritableSpool> &info) { return std::string(info.param.name); });

} // namespace
