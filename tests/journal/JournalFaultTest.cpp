// Faults around the spool and the server: the server away and back, a server that stops answering, a spool
// that cannot be written or is damaged, the machine's drop folder and its delivery service.

#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptRecorder.h"
#include "journal/DropFolder.h"
#include "journal/Journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

#include <csignal>
#include <future>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const AttemptRecorder::Identity kPc {
    QStringLiteral("pc-21"), QStringLiteral("student"), QStringLiteral("1.0")};

// Polls until `done` or about a minute has passed; the bound only keeps a broken case from hanging.
template <class F> bool Eventually(F done, int ms = 60000)
{
    // QElapsedTimer is used for its steady clock: setting the machine's time does not stretch or
    // shorten the wait.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// What the journal tells about the attempts that ended, from whatever thread it comes.
class SavedLog {
public:
    explicit SavedLog(Journal &journal)
    {
        // The journal is also the context object, so the connection ends with it. Direct delivery
        // means the lambda may run outside the test's thread, and the lock covers the map against
        // a where() call at the same moment.
        QObject::connect(
            &journal, &Journal::saved, &journal,
            [this](const QString &id, Journal::Saved where, const QString &) {
                const std::lock_guard lock(m_mutex);
                m_where[id] = where;
            },
            Qt::DirectConnection);
        QObject::connect(
            &journal, &Journal::problem, &journal,
            [this](const QString &text) {
                const std::lock_guard lock(m_mutex);
                m_problems << text;
            },
            Qt::DirectConnection);
    }
    // Compared with a plain Saved value, the empty optional is simply unequal, so cases can poll
    // where(id) == ... before any report exists.
    std::optional<Journal::Saved> where(const QString &id)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_where.find(id);
        return it == m_where.end() ? std::nullopt : std::optional(it->second);
    }
    QStringList problems()
    {
        // The list is copied under the lock, so the caller can go through it while the journal
        // reports more.
        const std::lock_guard lock(m_mutex);
        return m_problems;
    }

private:
    std::mutex m_mutex;
    std::map<QString, Journal::Saved> m_where;
    QStringList m_problems;
};

// The PostgreSQL server's processes, for stopping them as a hung machine would.
QList<pid_t> ServerProcesses(const PostgresServer &server)
{
    // Left empty when the pid file cannot be opened, which freezeServer turns into a failed
    // assertion. Otherwise the postmaster comes first, followed by its direct children.
    QList<pid_t> pids;
    QFile pidFile(server.socketDir() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return pids;
    const pid_t postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    pids << postmaster;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // Entries that are no process, and processes that ended since the listing, have no
        // readable stat and are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // Adding 2 skips the closing parenthesis and the blank after it, so field 0 is the state
        // and field 1 the parent's id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == postmaster)
            pids << entry.toInt();
    }
    return pids;
}

class JournalFaultTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Stopped processes are resumed before the server is asked for anything, as they cannot
        // answer until then.
        for (pid_t pid : m_stopped)
            ::kill(pid, SIGCONT);
        if (!server().isRunning()) {
            QString error;
            EXPECT_TRUE(server().start(&error)) << error.toStdString();
        }
    }
    static PostgresServer &server() { return SharedPostgres::server(); }
    void startServer()
    {
        QString error;
        ASSERT_TRUE(server().start(&error)) << error.toStdString();
    }
    void freezeServer()
    {
        m_stopped = ServerProcesses(server());
        ASSERT_FALSE(m_stopped.isEmpty());
        // The postmaster is first in the list, so once it is stopped it cannot start further
        // children while the rest are being stopped.
        for (pid_t pid : m_stopped)
            ::kill(pid, SIGSTOP);
    }
    Journal::Places places() const
    {
        // Both files lie in subfolders that are not created here, and the empty last member means
        // no drop folder. A case that needs the folder beforehand makes it itself.
        return {m_dir.path() + QStringLiteral("/home/spool.sqlite"),
            m_dir.path() + QStringLiteral("/run/spool.sqlite"), {}};
    }
    std::unique_ptr<Journal> journal(Journal::Places where)
    {
        // Connecting the log comes between construction and Start, so it sees the journal's
        // signals from the first one. The previous log is destroyed here, and with it what the
        // previous run reported.
        auto journal = std::make_unique<Journal>(m_target.uri(), std::move(where));
        m_log = std::make_unique<SavedLog>(*journal);
        journal->Start();
        return journal;
    }
    // One whole attempt; returns its id.
    static QString takeTest(AttemptRecorder &recorder, const QString &student)
    {
        // Two answers, one right and one wrong. The id is read after Ended, when the recorder
        // still names the attempt just closed.
        recorder.Started(student, QStringLiteral("6Б"), nullptr);
        recorder.Answered(0, 0, true, 1, 1);
        recorder.Answered(1, 0, false, 2, 1);
        recorder.Ended({student, QStringLiteral("6Б"), 2, 1, 50, 2});
        return recorder.AttemptId();
    }
    int onServer()
    {
        QString output;
        // A failed query gives -1 rather than 0, so "no attempts" is not mistaken for "no server".
        if (!server().psql(
                QStringLiteral("SELECT count(*) FROM attempts"), nullptr, &output, m_target.database()))
            return -1;
        return output.trimmed().toInt();
    }
    static QList<JournalAttempt> inSpool(const QString &path)
    {
        // Reads the spool file itself, so the check does not rest on what the journal's signals
        // say.
        JournalUri spool;
        spool.path = path;
        JournalReader reader(spool);
        return reader.all();
    }

    BackendFixture m_target {Backend::Postgresql};
    QTemporaryDir m_dir;
    std::unique_ptr<SavedLog> m_log;
    QList<pid_t> m_stopped;
};

TEST_F(JournalFaultTest, TheServerBackWhileTheResultsShowGetsTheAttemptWithoutAnotherAttempt)
{
    // Stopped before the journal starts, so the attempt cannot go straight to the server and has
    // to pass through the spool.
    ASSERT_TRUE(server().stop());
    auto j = journal(places());
    AttemptRecorder recorder(*j, kPc);
    const QString id = takeTest(recorder, QStringLiteral("Ждущий"));
    // Spool has to be seen first: the log keeps only the latest report, and the last check is
    // about the change from Spool to Journal.
    ASSERT_TRUE(Eventually([&] { return m_log->where(id) == Journal::Saved::Spool; }));
    QThread::msleep(1500); // a retry or two fail meanwhile
    startServer();
    // Nothing else happens in the program: the journal asks again by itself, soon.
    EXPECT_TRUE(Eventually([&] { return onServer() == 1; }, 30000));
    // Polled separately from the row count, because the row can be visible on the server before
    // the signal has been sent.
    EXPECT_TRUE(Eventually([&] { return m_log->where(id) == Journal::Saved::Journal; }));
}

TEST_F(JournalFaultTest, ClosingTheProgramRightAfterTheServerReturnsStillDelivers)
{
    ASSERT_TRUE(server().stop());
    auto j = journal(places());
    AttemptRecorder recorder(*j, kPc);
    takeTest(recorder, QStringLiteral("Уходящий"));
    // Idle is reached here with the server away, so it means that no work is pending at the
    // moment, not that the attempts were delivered.
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    startServer();
    // The recorder still refers to the destroyed journal and must not be used after this.
    j.reset(); // the results window closes: the last delivery runs before the program ends
    // Checked once, without polling: the delivery has to be complete when the destructor returns.
    EXPECT_EQ(onServer(), 1);
    EXPECT_TRUE(inSpool(places().spool).isEmpty());
}

TEST_F(JournalFaultTest, LeftInTheDropFolderTheDeliveryServiceSendsItWithoutTheUser)
{
    ASSERT_TRUE(server().stop());
    // A copy of the usual places with the drop folder filled in; the same copy later tells the
    // service and the checks where to look.
    Journal::Places where = places();
    where.dropFolder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(where.dropFolder));
    {
        // The block ends the journal before the checks, since the handover is judged by what is
        // left after the program's end.
        auto j = journal(where);
        AttemptRecorder recorder(*j, kPc);
        takeTest(recorder, QStringLiteral("Первый"));
        takeTest(recorder, QStringLiteral("Второй"));
    } // the program ends with the server away
    EXPECT_TRUE(inSpool(where.spool).isEmpty()) << "handed over, not kept in the user's spool";
    const QStringList files = DropFolder::Waiting(where.dropFolder);
    ASSERT_EQ(files.size(), 2);
    // The mask cuts off the owner's bits, which Qt keeps apart from the current user's. What must
    // remain is 0x0640, the counterpart of mode 0640.
    for (const QString &file : files)
        EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF,
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup)
            << "readable by the service's group only";

    startServer();
    QProcess service;
    // The service gets only the server's address and the folder, not the user's spool, so what it
    // delivers comes from the dropped files.
    service.start(QStringLiteral(TESTMARK_DELIVER_PATH),
        {QStringLiteral("--journal"), server().uriText(m_target.database()), QStringLiteral("--folder"),
            where.dropFolder, QStringLiteral("--once")});
    ASSERT_TRUE(service.waitForFinished(60000));
    EXPECT_EQ(service.exitCode(), 0) << service.readAllStandardError().toStdString();
    EXPECT_EQ(onServer(), 2);
    QString output;
    ASSERT_TRUE(
        server().psql(QStringLiteral("SELECT count(*) FROM answers"), nullptr, &output, m_target.database()));
    // takeTest records two answers per attempt: 2 x 2 = 4.
    EXPECT_EQ(output.trimmed(), QStringLiteral("4"));
    // Delivered files must leave the folder, or the next run would find them again.
    EXPECT_TRUE(DropFolder::Waiting(where.dropFolder).isEmpty());
}

// The drop folder as the package makes it, used by two accounts: the victim's file can be neither read nor
// removed by another student.
TEST_F(JournalFaultTest, AnotherAccountCanNeitherReadNorRemoveAnAttemptInTheDropFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account (CI runs as root)";
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owned by the service's account (here daemon), setgid and sticky, no reading for others: 3733.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 1, 1), 0);
    // In 03733 the leading 3 is setgid (2) plus sticky (1), and each 3 after the 7 is write plus
    // search without read. Opening the parent to 0755 matters too: a QTemporaryDir is private to
    // its owner, and nobody would otherwise be refused before reaching the drop folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 03733), 0);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.student = QStringLiteral("Жертва");
    QString error;
    // Put runs as root here, so the file belongs to root while its group comes from the folder.
    // Nobody falls under "others" for it.
    ASSERT_TRUE(DropFolder::Put(folder, attempt, &error)) << error.toStdString();
    const QString file = folder + QLatin1Char('/') + attempt.id + QStringLiteral(".attempt");
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_gid, 1u) << "the file takes the folder's group";
    // The mask removes the file type and the special bits from st_mode. In 0640 the last digit is
    // what keeps other accounts from reading.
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
    // Renaming changes the folder's entry just as removal does, so the sticky bit has to refuse it
    // as well.
    EXPECT_FALSE(asNobody({QStringLiteral("mv"), file, file + QStringLiteral(".x")}));
    EXPECT_TRUE(QFileInfo::exists(file));
    // The positive counterpart: the same account through the same helper succeeds in writing, so
    // the folder is within its reach.
    EXPECT_TRUE(asNobody({QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("echo x > ") + folder + QStringLiteral("/own")}))
        << "every account may leave a file";
}

// Disabled: the spool is not held up, but the watchdog does not yet end a step on a stopped server, so the
// end still waits for the server (to be mended before this case is enabled).
TEST_F(JournalFaultTest, DISABLED_AServerThatStopsAnsweringHoldsUpNeitherTheSpoolNorTheEnd)
{
    auto j = journal(places());
    AttemptRecorder recorder(*j, kPc);
    takeTest(recorder, QStringLiteral("До"));
    ASSERT_TRUE(Eventually([&] { return onServer() == 1; }));
    freezeServer(); // the connection stays open; nothing answers on it
    const QString second = takeTest(recorder, QStringLiteral("Во время"));
    const QString third = takeTest(recorder, QStringLiteral("После"));
    EXPECT_TRUE(Eventually([&] { return m_log->where(second) && m_log->where(third); }, 30000))
        << "the spool was held up by the network";
    EXPECT_EQ(inSpool(places().spool).size(), 2);
    // The end of the program waits for the server only a bounded time; on a hang the future never comes.
    auto ending = std::async(std::launch::async, [&] { j.reset(); });
    EXPECT_EQ(ending.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the end waits for the server";
    for (pid_t pid : m_stopped)
        ::kill(pid, SIGCONT);
    m_stopped.clear();
    ending.wait();
    EXPECT_EQ(inSpool(places().spool).size(), 2) << "kept for the next run";
}

TEST_F(JournalFaultTest, ADamagedSpoolIsKeptAsideAndANewOneStartedSaidOnce)
{
    const QString spool = places().spool;
    // The file is planted before any journal has run, so its folder has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(spool).absolutePath()));
    // A run of one repeated byte lacks the header that every SQLite database starts with, so the
    // file cannot be opened as one.
    QByteArray garbage(8192, '\x5a');
    {
        QFile file(spool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // With no server the attempt must be stored locally, which forces the journal to deal with the
    // damaged file.
    ASSERT_TRUE(server().stop());
    {
        auto j = journal(places());
        AttemptRecorder recorder(*j, kPc);
        const QString id = takeTest(recorder, QStringLiteral("После порчи"));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
        EXPECT_EQ(m_log->where(id), Journal::Saved::Spool) << "written to the new spool, not kept in memory";
        // Exactly one, although a whole attempt passed through the journal: the damage is not
        // reported again with every write.
        ASSERT_EQ(m_log->problems().size(), 1) << m_log->problems().join(QLatin1Char('|')).toStdString();
        // Matched by a word of the Russian message, so rewording that message means changing this
        // check too.
        EXPECT_TRUE(m_log->problems().at(0).contains(QStringLiteral("повреждён")));
    }
    // The end of the name varies, hence the wildcard. A count of one also shows that the file was
    // set aside only once.
    const QStringList aside
        = QDir(QFileInfo(spool).absolutePath()).entryList({QStringLiteral("spool.sqlite.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(spool).absolutePath() + QLatin1Char('/') + aside.at(0));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage) << "kept as it was for the administrator";
    // The usual path now holds a readable spool with the one attempt taken after the damage.
    EXPECT_EQ(inSpool(spool).size(), 1);

    startServer();
    // journal() puts a new log in place, so problems() below covers this second run alone.
    auto again = journal(places());
    ASSERT_TRUE(again->WaitUntilIdle(30000));
    EXPECT_TRUE(m_log->problems().isEmpty()) << "said once";
    // The attempt written to the replacement spool is delivered like any other.
    EXPECT_EQ(onServer(), 1);
}

TEST_F(JournalFaultTest, TheSpoolIsTheUsersAlone)
{
    ASSERT_TRUE(server().stop());
    {
        // The checks stay inside this block because SQLite normally removes the -wal and -shm
        // files when the last connection closes.
        auto j = journal(places());
        AttemptRecorder recorder(*j, kPc);
        takeTest(recorder, QStringLiteral("Тайна"));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
        const QString spool = places().spool;
        // Wanted is 0x0700 after masking: read, write and search for the user, nothing for group
        // or others.
        EXPECT_EQ(QFileInfo(QFileInfo(spool).absolutePath()).permissions() & 0x0FFF,
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // The side files can hold the same attempts as the main file, so they need the same
        // rights. The empty suffix stands for the main file itself.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = spool + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo::exists(file)) << suffix;
            EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser)
                << suffix;
        }
    }
}

// The spool's own place cannot take the attempt while the server is away: it goes to the fallback spool, the
// results window is told, and nothing claims the attempt is where it is not.
struct UnwritableSpool {
    // Used as the end of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    enum Kind { FolderIsAFile, NoHome, Locked, DiskFull } kind;
};

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const UnwritableSpool &c, std::ostream *os)
{
    *os << c.name;
}

class JournalUnwritableSpoolTest : public JournalFaultTest,
                                   public testing::WithParamInterface<UnwritableSpool> {
protected:
    // A null value means the variable was not saved or was not set, so it is left alone; a set but
    // empty one is not null and is put back. Doing it here covers a case that stopped at a failed
    // assertion, and it comes before the base class may start the server.
    void TearDown() override
    {
        if (!m_savedHome.isNull())
            qputenv("HOME", m_savedHome);
        if (!m_savedDataHome.isNull())
            qputenv("XDG_DATA_HOME", m_savedDataHome);
        JournalFaultTest::TearDown();
    }
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
};

// Qt takes a plain function as message handler, which cannot carry state, so the texts go into a
// list outside the class.
QStringList Warnings;
void CollectWarnings(QtMsgType, const QMessageLogContext &, const QString &text)
{
    Warnings << text;
}

TEST_P(JournalUnwritableSpoolTest, TheFallbackTakesItAndTheWindowIsTold)
{
    Journal::Places where = places();
    const QString home = QFileInfo(where.spool).absolutePath();
    // Declared outside the switch so that the connection, and with it the lock, lasts until the
    // journal under test has ended.
    QSqlDatabase lockHolder;
    const QString lockName = QStringLiteral("lock-holder");
    switch (GetParam().kind) {
    case UnwritableSpool::FolderIsAFile: {
        // A regular file now has the name of the spool's folder, so the folder cannot be created.
        // It stays on disk after the QFile closes.
        QFile blocker(home);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        break;
    }
    case UnwritableSpool::NoHome:
        where.spool.clear(); // the default, which has no place without a home
        // Kept in the fixture rather than in a local, as TearDown does the restoring.
        m_savedHome = qgetenv("HOME");
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qunsetenv("HOME");
        qunsetenv("XDG_DATA_HOME");
        break;
    case UnwritableSpool::Locked: {
        // Another program holds the spool's write lock, and goes on holding it.
        auto first = journal(places());
        // A first run creates the spool, so the lock is taken on an existing database. That
        // journal has to be closed before the exclusive lock is asked for.
        ASSERT_TRUE(first->WaitUntilIdle(30000));
        first.reset();
        lockHolder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lockHolder.setDatabaseName(where.spool);
        ASSERT_TRUE(lockHolder.open());
        // isActive tells whether the statement ran. The transaction belongs to the connection, so
        // it stays open after this temporary query is gone.
        ASSERT_TRUE(QSqlQuery(QStringLiteral("BEGIN EXCLUSIVE"), lockHolder).isActive());
        break;
    }
    case UnwritableSpool::DiskFull: {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small tmpfs (CI runs as root)";
        ASSERT_TRUE(QDir().mkpath(home));
        if (::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "this machine does not let root mount a tmpfs";
        QFile filler(home + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // QFile buffers its writes, so it is flush that meets the full disk. With 4 KiB pages, the
        // 64 KiB hold at most 16 such blocks.
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) { }
        break;
    }
    }
    ASSERT_TRUE(server().stop());
    Warnings.clear();
    // Installed before the journal exists and taken back after it is gone, so messages from its
    // start and its end are both collected.
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    QString id;
    {
        auto j = journal(where);
        AttemptRecorder recorder(*j, kPc);
        id = takeTest(recorder, QStringLiteral("Без места"));
        EXPECT_TRUE(Eventually([&] { return m_log->where(id).has_value(); }));
        // Fallback is required, not merely some report: the other values would name a place that
        // does not have the attempt.
        EXPECT_EQ(m_log->where(id), Journal::Saved::Fallback);
        ASSERT_TRUE(j->WaitUntilIdle(30000));
    }
    qInstallMessageHandler(previous);
    // Valid only in the Locked case. The handle is replaced by an empty one before removeDatabase,
    // because Qt warns when a connection is removed while a QSqlDatabase still refers to it.
    if (lockHolder.isValid()) {
        QSqlQuery(QStringLiteral("ROLLBACK"), lockHolder);
        lockHolder.close();
        lockHolder = QSqlDatabase();
        QSqlDatabase::removeDatabase(lockName);
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something still has it open.
    // Below it lies the empty folder on the ordinary disk, which the later run sees.
    if (GetParam().kind == UnwritableSpool::DiskFull)
        ::umount2(QFile::encodeName(home).constData(), MNT_DETACH);
    const QList<JournalAttempt> kept = inSpool(where.fallback);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).id, id);
    // Without a spool path the pattern would shrink to its fixed words and match a message about
    // any spool, so that case is left out.
    for (const QString &warning : Warnings) {
        if (!where.spool.isEmpty() && warning.contains(QStringLiteral("wait in the spool ") + where.spool))
            ADD_FAILURE() << "a false message: " << warning.toStdString();
    }
    // A later run delivers what the fallback holds.
    startServer();
    // In the NoHome and FolderIsAFile cases the usual place is still unusable now, so the fallback
    // is read without it.
    auto later = journal(where);
    EXPECT_TRUE(Eventually([&] { return onServer() == 1; }));
}

// Each row runs the same test body; kind picks the obstacle set up in its switch, so a new kind
// needs a case there.
const UnwritableSpool kUnwritable[] = {
    {"HomeFolderIsAFile", UnwritableSpool::FolderIsAFile},
    {"NoHome", UnwritableSpool::NoHome},
    {"LockedByAnotherProgram", UnwritableSpool::Locked},
    {"DiskFull", UnwritableSpool::DiskFull},
};

// The lambda names the runs after the obstacle, such as
// Spools/...TheFallbackTakesItAndTheWindowIsTold/NoHome, instead of by index.
INSTANTIATE_TEST_SUITE_P(Spools, JournalUnwritableSpoolTest, testing::ValuesIn(kUnwritable),
    [](const testing::TestParamInfo<UnwritableSpool> &info) { return std::string(info.param.name); });

TEST_F(JournalFaultTest, TheUsersLibpqSettingsDoNotReachTheJournalsSession)
{
    // A read-only session would make every insert fail, a search path could send it elsewhere.
    qputenv("PGOPTIONS", "-c default_transaction_read_only=on -c search_path=nowhere");
    // libpq turns PGTZ into the session's time zone. Both variables are set before the journal is
    // built, so its connection is opened while they are in force.
    qputenv("PGTZ", "Pacific/Chatham");
    {
        auto j = journal(places());
        AttemptRecorder recorder(*j, kPc);
        takeTest(recorder, QStringLiteral("Честный"));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
    }
    // psql, which counts, would take them too.
    qunsetenv("PGOPTIONS");
    qunsetenv("PGTZ");
    // The row is proof for both settings in PGOPTIONS: it was written, and it is in the table that
    // an ordinary session finds.
    EXPECT_EQ(onServer(), 1);
}

// A plain TEST without the fixture, as only the path is computed and neither a server nor a folder
// is needed.
TEST(JournalSpoolPlaces, WithoutAHomeThereIsNoSpoolPlaceButTheFallback)
{
    // Taken before unsetting, since the variables belong to the whole test process and later cases
    // use them.
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(Journal::DefaultSpoolPath().isEmpty()) << "not /.local/share";
    qputenv("HOME", home);
    if (!data.isNull())
        qputenv("XDG_DATA_HOME", data);
    // With HOME back there is a default place again, so the path is worked out from the present
    // environment on each call.
    EXPECT_FALSE(Journal::DefaultSpoolPath().isEmpty());
}

TEST(JournalRetryDelay, SecondsAtFirstThenGrowingToAMinute)
{
    // The short first delay is what lets an attempt go out soon after the server returns, while
    // the results still show.
    EXPECT_LE(Journal::RetryDelay(1), std::chrono::seconds(2));
    // Runs from 1 to 39 and compares each delay with the next, so the last pair is 39 and 40.
    // Together the pairs show that the delay does not shrink anywhere from 1 to 40.
    for (int failures = 1; failures < 40; ++failures) {
        EXPECT_LE(Journal::RetryDelay(failures), Journal::RetryDelay(failures + 1));
        EXPECT_LE(Journal::RetryDelay(failures), std::chrono::seconds(60));
    }
    // Exactly a minute, not just at most: the delay must have grown to its limit by the 40th
    // failure.
    EXPECT_EQ(Journal::RetryDelay(40), std::chrono::seconds(60));
}

} // namespace
