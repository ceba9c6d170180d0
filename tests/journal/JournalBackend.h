#pragma once

#include "PostgresServer.h"
#include "journal/JournalDatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// The journal's two kinds of database for table tests: a real SQLite file in a temporary folder, and a
// fresh database on one PostgreSQL server shared by the test binary (started at the first use, stopped
// when the tests end).
enum class Backend { Sqlite, Postgresql };

inline void PrintTo(Backend backend, std::ostream *os)
{
    *os << (backend == Backend::Sqlite ? "Sqlite" : "Postgresql");
}

inline std::string BackendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgresql";
}

// One server for the whole test binary; registered as a gtest environment (below) so that it stops at the
// end of the tests, before the shared main's application object goes.
class SharedPostgres : public testing::Environment {
public:
    static PostgresServer &server()
    {
        if (!s_server) {
            s_server = std::make_unique<PostgresServer>();
            QString error;
            if (!s_server->start(&error))
                ADD_FAILURE() << "PostgreSQL did not start: " << error.toStdString();
        }
        return *s_server;
    }
    // A new, empty database on the shared server.
    static QString freshDatabase()
    {
        static int counter = 0;
        const QString name = QStringLiteral("journal_%1").arg(++counter);
        QString error;
        if (!server().createDatabase(name, &error))
            ADD_FAILURE() << "CREATE DATABASE failed: " << error.toStdString();
        return name;
    }
    // A new database set up as the administrator does it, with the setup file at `setupFile`.
    static QString setUpDatabase(const QString &setupFile)
    {
        const QString name = freshDatabase();
        QString error;
        if (!server().psqlFile(setupFile, &error, name))
            ADD_FAILURE() << "the setup file failed: " << error.toStdString();
        return name;
    }
    void TearDown() override { s_server.reset(); }

private:
    static inline std::unique_ptr<PostgresServer> s_server;
};

// Every test binary that uses the shared server registers it, once, before its main runs the tests.
inline const bool SharedPostgresRegistered = (testing::AddGlobalTestEnvironment(new SharedPostgres), true);

// A fresh journal database of the given kind, and its URI.
class BackendFixture {
public:
    explicit BackendFixture(Backend backend)
        : m_backend(backend)
    {
        if (backend == Backend::Sqlite) {
            m_uri.kind = JournalUri::Kind::Sqlite;
            m_uri.path = m_dir.path() + QStringLiteral("/journal.sqlite");
            m_uriText = QStringLiteral("sqlite:") + m_uri.path;
        } else {
            m_database = SharedPostgres::freshDatabase();
            m_uri = SharedPostgres::server().uri(m_database);
            m_uriText = SharedPostgres::server().uriText(m_database);
        }
    }
    const JournalUri &uri() const { return m_uri; }
    const QString &uriText() const { return m_uriText; }
    const QString &database() const { return m_database; }
    QString folder() const { return m_dir.path(); }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    JournalUri m_uri;
    QString m_uriText;
    QString m_database;
};
