#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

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
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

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
        process.kill();
        process.waitForFinished();
        if (error)
            *error = QStringLiteral("%1 did not finish").arg(command.join(QLatin1Char(' ')));
        return false;
    }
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

PostgresServer::PostgresServer()
    : PostgresServer(Options {})
{ }

PostgresServer::PostgresServer(Options options)
    : m_options(options)
{ }

PostgresServer::~PostgresServer()
{
    if (m_running)
        stop();
}

bool PostgresServer::available()
{
    return QFile::exists(kBin + QStringLiteral("initdb")) && QFile::exists(kBin + QStringLiteral("pg_ctl"));
}

QStringList PostgresServer::asServerAccount(const QString &program, const QStringList &arguments) const
{
    QStringList command;
    if (RunningAsRoot())
        command << QStringLiteral("/usr/sbin/runuser") << QStringLiteral("-u") << superuser()
                << QStringLiteral("--");
    command << program << arguments;
    return command;
}

bool PostgresServer::initCluster(QString *error)
{
    if (!available()) {
        if (error)
            *error = QStringLiteral("PostgreSQL 15 is not installed (Debian package postgresql)");
        return false;
    }
    // Under root the folder must lie where the server account can reach it, so /tmp rather than $TMPDIR.
    const QString base = RunningAsRoot() ? QStringLiteral("/tmp") : QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/testmark-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        if (error)
            *error = QStringLiteral("cannot create a temporary folder under %1").arg(base);
        return false;
    }
    m_socketDir = m_dir->path();
    m_dataDir = m_dir->path() + QStringLiteral("/data");
    if (RunningAsRoot()) {
        const passwd *account = getpwnam("postgres");
        if (!account
            || ::chown(QFile::encodeName(m_socketDir).constData(), account->pw_uid, account->pw_gid) != 0) {
            if (error)
                *error = QStringLiteral("cannot hand %1 to the postgres account").arg(m_socketDir);
            return false;
        }
    }
    // The cluster's superuser is "postgres" whoever runs it, so tests name the same role either way.
    if (!Run(asServerAccount(kBin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), m_dataDir, QStringLiteral("-U"), superuser(), QStringLiteral("-A"),
                     QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}),
            error))
        return false;
    m_initialised = true;

    // Stops the server should this process die before its destructor runs; ends once the folder is gone.
    const QString watchdog
        = QStringLiteral("while [ -d /proc/$0 ] && [ -f \"$1/PG_VERSION\" ]; do sleep 1; done; "
                         "if [ ! -d /proc/$0 ]; then "
                         "[ -f \"$1/postmaster.pid\" ] && \"$2\" -D \"$1\" stop -m immediate; "
                         "rm -rf \"$3\"; fi");
    const QStringList command = asServerAccount(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), watchdog, QString::number(QCoreApplication::applicationPid()), m_dataDir,
            kBin + QStringLiteral("pg_ctl"), m_socketDir});
    QProcess::startDetached(command.first(), command.mid(1));
    return true;
}

bool PostgresServer::runPgCtl(const QStringList &arguments, QString *error) const
{
    return Run(asServerAccount(kBin + QStringLiteral("pg_ctl"),
                   QStringList {QStringLiteral("-D"), m_dataDir} + arguments),
        error);
}

QString PostgresServer::logTail() const
{
    QFile log(m_socketDir + QStringLiteral("/server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    return QString::fromUtf8(text.right(2000));
}

bool PostgresServer::start(QString *error)
{
    if (m_running)
        return true;
    if (!m_initialised && !initCluster(error))
        return false;
    const bool samePort = m_port != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A restarted server keeps its port, so that the URIs handed out stay valid.
        if (!samePort)
            m_port = FreePort();
        QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=%3 "
                                         "-c fsync=off -c full_page_writes=off")
                              .arg(m_port)
                              .arg(m_socketDir)
                              .arg(m_options.maxConnections);
        for (const QString &setting : m_options.settings)
            options += QStringLiteral(" -c ") + setting;
        QString reason;
        if (runPgCtl({QStringLiteral("-l"), m_socketDir + QStringLiteral("/server.log"), QStringLiteral("-w"),
                         QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                         QStringLiteral("start")},
                &reason)) {
            m_running = true;
            return true;
        }
        if (error)
            *error = reason + QLatin1Char('\n') + logTail();
        if (samePort)
            QThread::msleep(500);
    }
    return false;
}

bool PostgresServer::stop()
{
    if (!m_running)
        return true;
    m_running = false;
    return runPgCtl(
        {QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")},
        nullptr);
}

bool PostgresServer::crash()
{
    if (!m_running)
        return true;
    m_running = false;
    return runPgCtl(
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
    uri.socketDir = m_socketDir;
    return uri;
}

namespace {

QString UserInfo(const QString &user, const QString &password)
{
    QString info = QString::fromUtf8(QUrl::toPercentEncoding(user));
    if (!password.isEmpty())
        info += QLatin1Char(':') + QString::fromUtf8(QUrl::toPercentEncoding(password));
    return info + QLatin1Char('@');
}

} // namespace

QString PostgresServer::uriText(const QString &database, const QString &user, const QString &password) const
{
    return QStringLiteral("postgresql://%1localhost:%2/%3?host=%4")
        .arg(UserInfo(user, password))
        .arg(m_port)
        .arg(QString::fromUtf8(QUrl::toPercentEncoding(database)), m_socketDir);
}

QString PostgresServer::tcpUriText(
    const QString &database, const QString &user, const QString &password) const
{
    // Put together by hand: "%1" followed by the address's digits would read as a placeholder "%11".
    return QStringLiteral("postgresql://") + UserInfo(user, password) + QStringLiteral("127.0.0.1:")
        + QString::number(m_port) + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(database));
}

bool PostgresServer::psql(
    const QString &sql, QString *error, QString *output, const QString &database, const QString &user) const
{
    return Run(
        {kBin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
            QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), m_socketDir, QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-U"), user, QStringLiteral("-d"), database, QStringLiteral("-c"), sql},
        error, output);
}

bool PostgresServer::psqlFile(
    const QString &path, QString *error, const QString &database, const QString &user) const
{
    return Run({kBin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                   QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_socketDir,
                   QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), user,
                   QStringLiteral("-d"), database, QStringLiteral("-f"), path},
        error);
}

bool PostgresServer::createDatabase(const QString &name, QString *error) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return psql(QStringLiteral("CREATE DATABASE \"%1\"").arg(quoted), error);
}
