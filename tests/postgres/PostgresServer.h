#pragma once

#include "journal/JournalUri.h"

#include <QString>
#include <QStringList>

#include <memory>

// A private PostgreSQL server for tests and benchmarks: Debian's server 15 (initdb and pg_ctl from
// /usr/lib/postgresql/15/bin) in a temporary folder, on a Unix socket in that folder and on 127.0.0.1 at a
// free port, with trust authentication. PostgreSQL refuses to run as root, so under root the server runs
// as the `postgres` account the package creates, on a folder handed to it. The destructor stops the
// server and removes the folder; a watchdog stops it too should the owning process die without that.
// PostgresServer_posix.cpp makes it itself; under Wine, where no Linux program can be started,
// PostgresServer_windows.cpp has tests/postgres/broker.py on the Linux side make and drive the same server,
// reached on 127.0.0.1 only.
class PostgresServer {
public:
    struct Options {
        int maxConnections = 100;
        QStringList settings; // more of the server's settings, each "name=value"
    };

    PostgresServer();
    explicit PostgresServer(Options options);
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Creates the cluster on the first call, then starts the server and waits until it accepts
    // connections. False with the reason in *error (the server's log included).
    bool start(QString *error);
    // Stops the server the polite way (fast: open sessions are ended, committed data stays).
    bool stop();
    // Stops the server as a crash would: every process quits at once, without a checkpoint.
    bool crash();
    // Stops the server's processes as a hung machine would (SIGSTOP): the kernel still takes every packet,
    // nothing answers; thaw() lets them go on.
    bool freeze();
    void thaw();
    bool isRunning() const { return m_running; }

    int port() const { return m_port; }
    static QString superuser() { return QStringLiteral("postgres"); }

    // Where a journal reaches the database through the Unix socket (under Wine through TCP), as a parsed URI
    // and as its text.
    JournalUri uri(const QString &database, const QString &user = superuser()) const;
    QString uriText(
        const QString &database, const QString &user = superuser(), const QString &password = {}) const;
    // The same through TCP on 127.0.0.1.
    QString tcpUriText(
        const QString &database, const QString &user = superuser(), const QString &password = {}) const;

    // Runs SQL through psql (several statements, stop at the first error). On failure *error holds
    // psql's message. *output receives what psql printed (unaligned, tuples only).
    bool psql(const QString &sql, QString *error, QString *output = nullptr,
        const QString &database = "postgres", const QString &user = superuser()) const;
    bool psqlFile(const QString &path, QString *error, const QString &database = "postgres",
        const QString &user = superuser()) const;
    bool createDatabase(const QString &name, QString *error) const;

    // Whether the binaries are there (Debian's postgresql package).
    static bool available();

private:
    // This system's way to the server: the cluster itself, or the broker's connection.
    struct Cluster;
    // "user[:password]@", percent-encoded, for a URI.
    static QString UserInfo(const QString &user, const QString &password);

    Options m_options;
    std::unique_ptr<Cluster> m_cluster;
    int m_port = 0;
    bool m_running = false;
};
