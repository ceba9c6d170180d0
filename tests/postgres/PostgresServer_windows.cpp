/*
 * Has a broker on the Linux side run the server and only passes requests to it. Each operation is
 * a JSON object on one line, sent over a TCP connection, and one line comes back. Cluster::Ask()
 * carries all this traffic and connects at the first request; start() stores the broker's id and
 * port, and the requests after it carry the id. Request and answer alternate on the one
 * connection, so two threads must not use the same server object at once.
 */
#include "PostgresServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <winsock2.h>
#include <ws2tcpip.h>

// Under Wine no Linux program can be started: tests/postgres/broker.py, which a CTest fixture starts on the
// Linux side, makes the server and drives it, over one connection on 127.0.0.1 per server; the server goes
// when the connection does, whatever ends this process.
struct PostgresServer::Cluster {
    ~Cluster()
    {
        if (connection != INVALID_SOCKET)
            ::closesocket(connection);
    }
    bool Connect(QString *error);
    // One request and its answer; false with the broker's reason.
    bool Ask(QJsonObject request, QJsonObject *answer, QString *error);
    // An operation without an answer of its own on the server made.
    bool Do(const char *operation);

    SOCKET connection = INVALID_SOCKET;
    int id = 0; // the broker's number of the server; 0 before it made one
    QByteArray received;
};

// Takes the port from the first line of a file whose path is compiled in. error must not be null
// here or in Ask(), so the public methods pass a local string and copy it out if the caller wants
// it.
bool PostgresServer::Cluster::Connect(QString *error)
{
    QFile portFile(QStringLiteral(TESTMARK_POSTGRES_BROKER));
    if (!portFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no PostgreSQL broker (%1): the Windows tests run through ctest, whose "
                                "fixture postgres.Broker starts it")
                     .arg(portFile.fileName());
        return false;
    }
    const int port = QString::fromLatin1(portFile.readLine()).trimmed().toInt();
    WSADATA data;
    // Winsock has to be initialized before the first socket call in the process.
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        *error = QStringLiteral("WSAStartup failed");
        return false;
    }
    connection = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connection == INVALID_SOCKET
        || ::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        *error = QStringLiteral("the PostgreSQL broker on port %1 does not answer (error %2)")
                     .arg(port)
                     .arg(::WSAGetLastError());
        return false;
    }
    return true;
}

// Sends one request and blocks without a time limit until its answer is complete. The request is
// taken by value because the id is added to it.
bool PostgresServer::Cluster::Ask(QJsonObject request, QJsonObject *answer, QString *error)
{
    if (connection == INVALID_SOCKET && !Connect(error))
        return false;
    // The first start() therefore goes out without an id, while a start() after stop() or crash()
    // names the server that exists already.
    if (id != 0)
        request.insert(QStringLiteral("id"), id);
    // Compact JSON has no raw line break, since one inside a string, as in SQL of several lines,
    // is written as \n. The added newline thus marks the end of the request and nothing else.
    const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    for (qsizetype sent = 0; sent < line.size();) {
        // send() may accept only part of the line, so the loop goes on from the first byte not yet
        // taken.
        const int n = ::send(connection, line.constData() + sent, static_cast<int>(line.size() - sent), 0);
        if (n <= 0) {
            *error = QStringLiteral("the PostgreSQL broker went away");
            return false;
        }
        sent += n;
    }
    qsizetype end = -1;
    // One recv() can bring a piece of an answer, so bytes collect in received until a newline is
    // there. A result of 0 means that the broker closed the connection.
    while ((end = received.indexOf('\n')) < 0) {
        char buffer[4096];
        const int n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            *error = QStringLiteral("the PostgreSQL broker went away");
            return false;
        }
        received.append(buffer, n);
    }
    *answer = QJsonDocument::fromJson(received.left(end)).object();
    // Removes the answer with its newline and keeps what follows for the next call: for
    // {"ok":true} end is 11, and 12 bytes go.
    received.remove(0, end + 1);
    // A line that is not a JSON object, or has no "ok", also counts as a refusal, with an empty
    // reason.
    if (!answer->value(QStringLiteral("ok")).toBool()) {
        *error = answer->value(QStringLiteral("error")).toString();
        return false;
    }
    return true;
}

// The Cluster exists from the start, so the methods use m_cluster without a check; the connection
// is only opened by the first request.
PostgresServer::PostgresServer(Options options)
    : m_options(options)
    , m_cluster(std::make_unique<Cluster>())
{ }

PostgresServer::~PostgresServer() = default; // the broker removes the server with the connection

bool PostgresServer::available()
{
    return QFile::exists(QStringLiteral(TESTMARK_POSTGRES_BROKER));
}

bool PostgresServer::start(QString *error)
{
    if (m_running)
        return true;
    QJsonObject answer;
    QString reason;
    if (!m_cluster->Ask({{QStringLiteral("op"), QStringLiteral("start")},
                            {QStringLiteral("max_connections"), m_options.maxConnections}},
            &answer, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    m_cluster->id = answer.value(QStringLiteral("id")).toInt();
    // Until this answer the port is 0, so URIs are to be built after start().
    m_port = answer.value(QStringLiteral("port")).toInt();
    m_running = true;
    return true;
}

// Before the first start() the id is 0 and nothing is sent, so a thaw() or stop() on an unused
// server opens no connection. The broker's reason is dropped; callers learn only that the
// operation failed.
bool PostgresServer::Cluster::Do(const char *operation)
{
    QJsonObject answer;
    QString error;
    return id != 0 && Ask({{QStringLiteral("op"), QString::fromLatin1(operation)}}, &answer, &error);
}

bool PostgresServer::stop()
{
    // Frozen processes could not carry out a shutdown. No list of them is kept on this side, so
    // the request goes out whether or not freeze() was called.
    thaw();
    if (!m_running)
        return true;
    m_running = false;
    return m_cluster->Do("stop");
}

bool PostgresServer::crash()
{
    thaw();
    if (!m_running)
        return true;
    m_running = false;
    return m_cluster->Do("crash");
}

bool PostgresServer::freeze()
{
    // Refused locally if the server is not running, without asking the broker.
    return m_running && m_cluster->Do("freeze");
}

void PostgresServer::thaw()
{
    m_cluster->Do("thaw");
}

JournalUri PostgresServer::uri(const QString &database, const QString &user) const
{
    JournalUri uri;
    uri.kind = JournalUri::Kind::Postgresql;
    uri.user = user;
    // socketDir is left as JournalUri sets it, because the server is reached through TCP alone.
    uri.host = QStringLiteral("127.0.0.1");
    uri.port = m_port;
    uri.database = database;
    return uri;
}

QString PostgresServer::uriText(const QString &database, const QString &user, const QString &password) const
{
    return tcpUriText(database, user, password);
}

bool PostgresServer::psql(
    const QString &sql, QString *error, QString *output, const QString &database, const QString &user) const
{
    QJsonObject answer;
    // Ask() writes its reason without checking the pointer, so this string takes it when error may
    // be null.
    QString reason;
    if (!m_cluster->Ask({{QStringLiteral("op"), QStringLiteral("psql")}, {QStringLiteral("sql"), sql},
                            {QStringLiteral("database"), database}, {QStringLiteral("user"), user}},
            &answer, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    if (output)
        *output = answer.value(QStringLiteral("output")).toString();
    return true;
}

bool PostgresServer::psqlFile(
    const QString &path, QString *error, const QString &database, const QString &user) const
{
    // The file's path as this build names it, which is the Linux side's own.
    QJsonObject answer;
    QString reason;
    if (!m_cluster->Ask({{QStringLiteral("op"), QStringLiteral("psql")}, {QStringLiteral("file"), path},
                            {QStringLiteral("database"), database}, {QStringLiteral("user"), user}},
            &answer, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}
