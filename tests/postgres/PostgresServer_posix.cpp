/*
 * Runs a throwaway PostgreSQL cluster by starting initdb, pg_ctl and psql as child processes. The
 * first start() has Cluster::Init() make the folder, the cluster and a watchdog; then start(),
 * stop() and crash() all go through Cluster::PgCtl(). psql() and psqlFile() connect through the
 * Unix socket in the same folder. freeze() signals the server's processes directly and notes them
 * in the cluster, and thaw() must let them go on before any shutdown, so stop() and crash() call
 * it first.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Bin = QStringLiteral("/usr/lib/postgresql/15/bin/");

bool RunningAsRoot()
{
    return geteuid() == 0;
}

// A port nobody listens on right now; the server may still lose a race for it, so start() tries again.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 makes the kernel choose a free port, which getsockname() then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs one command to its end and succeeds only on a normal exit with code 0. The first element of
// command is the program, so the list must not be empty. error and output may be null; timeoutMs
// limits the wait for the end, not the one for the start.
bool Run(const QStringList &command, QString *error, QString *output = nullptr, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted()) {
        if (error)
            *error = QStringLiteral("cannot start %1").arg(command.first());
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // kill() only sends the signal; the second wait collects the ended child before the
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        if (error)
            *error = QStringLiteral("%1 did not finish").arg(command.join(QLatin1Char(' ')));
        return false;
    }
    // Reading standard output empties it. On failure the error text below therefore holds both
    // streams if output is null, but standard error alone if the caller asked for the output.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError()).trimmed()
                + QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return false;
    }
    return true;
}

} // namespace

// The cluster on disk: one temporary folder that holds the socket, server.log and the data
// directory.
struct PostgresServer::Cluster {
    bool Init(const Options &options, QString *error);
    bool PgCtl(const QStringList &arguments, QString *error) const;
    QString LogTail() const;

    // Empty until Init() has chosen the parent folder; destroying it removes the folder with all
    // it holds.
    std::unique_ptr<QTemporaryDir> dir;
    QString socketDir;
    QString dataDir;
    // Processes that freeze() stopped and thaw() has yet to continue.
    QList<pid_t> frozen;
};

PostgresServer::PostgresServer(Options options)
    : m_options(options)
{ }

PostgresServer::~PostgresServer()
{
    // The server has to stop before the members are destroyed: the folder goes with m_cluster, and
    // pg_ctl finds the server through the files in it.
    if (m_running)
        stop();
}

bool PostgresServer::available()
{
    return QFile::exists(Bin + QStringLiteral("initdb")) && QFile::exists(Bin + QStringLiteral("pg_ctl"));
}

// Under root "initdb -D x" becomes "/usr/sbin/runuser -u postgres -- initdb -D x"; otherwise the
// command stays as it is. The "--" keeps runuser from reading the program's options as its own.
static QStringList AsServerAccount(const QString &program, const QStringList &arguments)
{
    QStringList command;
    if (RunningAsRoot())
        command << QStringLiteral("/usr/sbin/runuser") << QStringLiteral("-u") << PostgresServer::superuser()
                << QStringLiteral("--");
    command << program << arguments;
    return command;
}

// Makes the folder, hands it to the server's account if need be, runs initdb and then launches the
// watchdog. start() keeps the Cluster only if this succeeds, so a failure drops the folder too and
// the next start() begins afresh.
bool PostgresServer::Cluster::Init(const Options &, QString *error)
{
    if (!available()) {
        if (error)
            *error = QStringLiteral("PostgreSQL 15 is not installed (Debian package postgresql)");
        return false;
    }
    // Under root the folder must lie where the server account can reach it, so /tmp rather than $TMPDIR.
    const QString base = RunningAsRoot() ? QStringLiteral("/tmp") : QDir::tempPath();
    dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/testmark-pg-XXXXXX"));
    if (!dir->isValid()) {
        if (error)
            *error = QStringLiteral("cannot create a temporary folder under %1").arg(base);
        return false;
    }
    socketDir = dir->path();
    dataDir = dir->path() + QStringLiteral("/data");
    if (RunningAsRoot()) {
        // QTemporaryDir gives access to the folder's owner alone, so without the change of owner
        // initdb, running as postgres, could not create the data directory in it.
        const passwd *account = getpwnam("postgres");
        if (!account
            || ::chown(QFile::encodeName(socketDir).constData(), account->pw_uid, account->pw_gid) != 0) {
            if (error)
                *error = QStringLiteral("cannot hand %1 to the postgres account").arg(socketDir);
            return false;
        }
    }
    // The cluster's superuser is "postgres" whoever runs it, so tests name the same role either way.
    if (!Run(AsServerAccount(Bin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir, QStringLiteral("-U"), superuser(), QStringLiteral("-A"),
                     QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}),
            error))
        return false;

    // Stops the server should this process die before its destructor runs; ends once the folder is gone.
    const QString watchdog
        = QStringLiteral("while [ -d /proc/$0 ] && [ -f \"$1/PG_VERSION\" ]; do sleep 1; done; "
                         "if [ ! -d /proc/$0 ]; then "
                         "[ -f \"$1/postmaster.pid\" ] && \"$2\" -D \"$1\" stop -m immediate; "
                         "rm -rf \"$3\"; fi");
    // After the script's text sh takes its arguments from $0 on: $0 is this process's id, $1 the
    // data directory, $2 pg_ctl and $3 the whole folder. The loop needs PG_VERSION, which initdb
    // writes, so the watchdog can only be launched after it. If the file vanishes while this
    // process lives, the destructor has done the work and the script just ends; if the process
    // vanishes, the script stops the server and removes the folder.
    const QStringList command = AsServerAccount(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), watchdog, QString::number(QCoreApplication::applicationPid()), dataDir,
            Bin + QStringLiteral("pg_ctl"), socketDir});
    // Detached, because the watchdog has to outlive this process to be of use.
    QProcess::startDetached(command.first(), command.mid(1));
    return true;
}

bool PostgresServer::Cluster::PgCtl(const QStringList &arguments, QString *error) const
{
    return Run(AsServerAccount(
                   Bin + QStringLiteral("pg_ctl"), QStringList {QStringLiteral("-D"), dataDir} + arguments),
        error);
}

QString PostgresServer::Cluster::LogTail() const
{
    QFile log(socketDir + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    // The cut counts bytes, so a multi-byte character split at its start shows as a replacement
    // character.
    return QString::fromUtf8(text.right(2000));
}

bool PostgresServer::start(QString *error)
{
    if (m_running)
        return true;
    if (!m_cluster) {
        auto cluster = std::make_unique<Cluster>();
        if (!cluster->Init(m_options, error))
            return false;
        m_cluster = std::move(cluster);
    }
    // Settled before the loop. On the first call each of the five attempts picks a new port; on a
    // later one m_port is already set, and all five try that port again.
    const bool samePort = m_port != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A restarted server keeps its port, so that the URIs handed out stay valid.
        if (!samePort)
            m_port = FreePort();
        // With fsync and full_page_writes off the server is faster, and committed data still
        // survives crash(), since the kernel keeps what the processes wrote. It would not survive
        // a power failure.
        QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=%3 "
                                         "-c fsync=off -c full_page_writes=off")
                              .arg(m_port)
                              .arg(m_cluster->socketDir)
                              .arg(m_options.maxConnections);
        // Added after the options above, so a setting that names one of them again wins, as the
        // server takes the last value. pg_ctl passes the string through a shell: a value with a
        // space has to bring its own quotes.
        for (const QString &setting : m_options.settings)
            options += QStringLiteral(" -c ") + setting;
        QString reason;
        // -w waits until the server accepts connections, for the 60 seconds of -t at most, which
        // lies within the 120 seconds Run() allows. -l sends the server's output to the file
        // LogTail() reads.
        if (m_cluster->PgCtl({QStringLiteral("-l"), m_cluster->socketDir + QStringLiteral("/server.log"),
                                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                 QStringLiteral("-o"), options, QStringLiteral("start")},
                &reason)) {
            m_running = true;
            return true;
        }
        // Each failed attempt overwrites the text, so the last reason stays. It may also remain
        // from an earlier attempt when a later one succeeds, so callers go by the return value.
        if (error)
            *error = reason + QLatin1Char('\n') + m_cluster->LogTail();
        // Gives whatever still holds the port time to release it; a newly picked port needs no
        // pause.
        if (samePort)
            QThread::msleep(500);
    }
    return false;
}

bool PostgresServer::stop()
{
    // A process halted by SIGSTOP does not act on a shutdown signal until it is continued, so
    // without this pg_ctl would wait for a frozen server in vain.
    thaw();
    if (!m_running)
        return true;
    // Cleared before the outcome is known, so the destructor does not ask a second time whatever
    // pg_ctl answers.
    m_running = false;
    return m_cluster->PgCtl(
        {QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")},
        nullptr);
}

bool PostgresServer::crash()
{
    thaw();
    if (!m_running)
        return true;
    m_running = false;
    // As there is no checkpoint, the next start() has the server replay its write-ahead log before
    // it accepts connections.
    return m_cluster->PgCtl(
        {QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")},
        nullptr);
}

JournalUri PostgresServer::uri(const QString &database, const QString &user) const
{
    JournalUri uri;
    uri.kind = JournalUri::Kind::Postgresql;
    uri.user = user;
    uri.host = QStringLiteral("localhost");
    uri.port = m_port;
    uri.database = database;
    // The socket's file name contains the port, so folder and port are needed together. Before the
    // first start() the folder is empty and the port 0: build URIs only afterwards.
    uri.socketDir = m_cluster ? m_cluster->socketDir : QString();
    return uri;
}

QString PostgresServer::uriText(const QString &database, const QString &user, const QString &password) const
{
    return QStringLiteral("postgresql://%1localhost:%2/%3?host=%4")
        .arg(UserInfo(user, password))
        .arg(m_port)
        .arg(QString::fromUtf8(QUrl::toPercentEncoding(database)),
            m_cluster ? m_cluster->socketDir : QString());
}

// Runs under the current account even as root, since trust authentication lets it name any role.
// -X skips the user's psqlrc, which could change the output. The text of one -c goes to the server
// as a single request, so several statements form one transaction unless they contain their own
// BEGIN or COMMIT; CREATE DATABASE must therefore be sent alone.
bool PostgresServer::psql(
    const QString &sql, QString *error, QString *output, const QString &database, const QString &user) const
{
    return Run(
        {Bin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
            QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), m_cluster ? m_cluster->socketDir : QString(), QStringLiteral("-p"),
            QString::number(m_port), QStringLiteral("-U"), user, QStringLiteral("-d"), database,
            QStringLiteral("-c"), sql},
        error, output);
}

// With -f each statement commits on its own, unlike the text psql() sends. ON_ERROR_STOP makes
// psql end with a nonzero code at the first error, which Run() turns into false; without it psql
// would carry on and exit with 0.
bool PostgresServer::psqlFile(
    const QString &path, QString *error, const QString &database, const QString &user) const
{
    return Run(
        {Bin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
            m_cluster ? m_cluster->socketDir : QString(), QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), user, QStringLiteral("-d"), database, QStringLiteral("-f"), path},
        error);
}

bool PostgresServer::freeze()
{
    if (!m_cluster)
        return false;
    QFile pidFile(m_cluster->dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    // The first line of postmaster.pid is the process id of the postmaster, the parent of the
    // server's other processes.
    const pid_t postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    QList<pid_t> pids {postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // Folders that are no process, and processes that ended since the listing, have no stat
        // file to open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The line reads "pid (name) state parent ...", and the name may hold spaces or brackets,
        // so the fields are counted from behind the last ')'. "42 (postgres) S 7 7" gives "S",
        // "7", "7", and field 1 is the parent, 7. Sessions and background processes are direct
        // children of the postmaster, so one level is enough.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == postmaster)
            pids << entry.toInt();
    }
    for (pid_t pid : pids)
        ::kill(pid, SIGSTOP);
    // Added to the list rather than replacing it, so that one thaw() also releases what an earlier
    // freeze() stopped.
    m_cluster->frozen += pids;
    return true;
}

void PostgresServer::thaw()
{
    if (!m_cluster)
        return;
    // Taking the list leaves it empty, so a later call does not signal ids that may by then belong
    // to other processes.
    for (pid_t pid : std::exchange(m_cluster->frozen, {}))
        ::kill(pid, SIGCONT);
}
