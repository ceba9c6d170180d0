// A locked machine's server journal against a user who sets libpq's environment: the connection goes where
// the machine's setting says, or nowhere, never where the environment points.

#include "JournalBackend.h"
#include "SettingsPlaces.h"
#include "journal/JournalSettings.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// One variable a user of the PC sets, and whether the machine's URI names the port.
struct LockCase {
    const char *name;
    const char *variable;
    const char *value; // "PORT": the test server's port, where a URI without a port would then lead
    bool locked;
    bool uriNamesPort;
    bool reachesServer; // whether the journal reaches the test's server
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

const LockCase LockCases[] = {
    // The URI without a port means the default port; PGPORT would lead to another server on this host.
    {"PortFromTheEnvironment", "PGPORT", "PORT", true, false, false},
    {"AddressFromTheEnvironment", "PGHOSTADDR", "127.0.0.2", true, true, true},
    {"ServiceFromTheEnvironment", "PGSERVICE", "testmark-elsewhere", true, true, true},
    {"SslModeFromTheEnvironment", "PGSSLMODE", "require", true, true, true},
    {"TargetFromTheEnvironment", "PGTARGETSESSIONATTRS", "standby", true, true, true},
    {"DatabaseFromTheEnvironment", "PGDATABASE", "postgres", true, true, true},
    // Without the lock the environment is the user's own: libpq's rules hold as everywhere.
    {"UnlockedTakesThePort", "PGPORT", "PORT", false, false, true},
};

class JournalLock : public testing::TestWithParam<LockCase> {
protected:
    void TearDown() override
    {
        CloseJournalDatabase(QStringLiteral("lock-test"));
        const LockCase &c = GetParam();
        if (m_saved.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, m_saved);
        qunsetenv("TESTMARK_JOURNAL");
    }

    QByteArray m_saved;
};

TEST_P(JournalLock, TheMachinesSettingAloneSaysWhereTheJournalIs)
{
    const LockCase &c = GetParam();
    PostgresServer &server = SharedPostgres::server();
    const QString database = SharedPostgres::freshDatabase();
    QString uriText = server.tcpUriText(database);
    if (!c.uriNamesPort)
        uriText.replace(QStringLiteral(":%1/").arg(server.port()), QStringLiteral("/"));

    SettingsPlaces places;
    places.WriteMachine(QStringLiteral("url"), uriText);
    if (c.locked)
        places.WriteMachine(QStringLiteral("locked"), QStringLiteral("true"));
    else
        qputenv("TESTMARK_JOURNAL", uriText.toUtf8());
    m_saved = qgetenv(c.variable);
    const QByteArray value
        = qstrcmp(c.value, "PORT") == 0 ? QByteArray::number(server.port()) : QByteArray(c.value);
    qputenv(c.variable, value);

    const JournalChoice choice = ResolveJournal(std::nullopt, places.Places());
    ASSERT_TRUE(choice.uri) << choice.error.toStdString();
    EXPECT_EQ(choice.uri->pinned, c.locked);
    QString error;
    QSqlDatabase db = OpenJournalDatabase(*choice.uri, QStringLiteral("lock-test"), &error);
    bool reached = false;
    if (db.isOpen()) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT current_database(), inet_server_port()")));
        ASSERT_TRUE(query.next());
        reached = query.value(1).toInt() == server.port();
        if (reached) {
            EXPECT_EQ(query.value(0).toString(), database);
        }
    }
    EXPECT_EQ(reached, c.reachesServer) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Environment, JournalLock, testing::ValuesIn(LockCases),
    [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

} // namespace
