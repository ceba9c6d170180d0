#include "journal/JournalUri.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct UriCase {
    const char *name;
    const char *text;
    bool valid;
    JournalUri::Kind kind;
    const char *path;
    const char *user;
    const char *password;
    const char *host;
    int port;
    const char *database;
    const char *socketDir;
};

void PrintTo(const UriCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalUriTest : public testing::TestWithParam<UriCase> { };

TEST_P(JournalUriTest, Parses)
{
    const UriCase &c = GetParam();
    QString error;
    const std::optional<JournalUri> uri = JournalUri::Parse(QString::fromUtf8(c.text), &error);
    ASSERT_EQ(uri.has_value(), c.valid) << error.toStdString();
    if (!c.valid) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << "the password must not show in the message";
        return;
    }
    EXPECT_EQ(uri->kind, c.kind);
    if (c.kind == JournalUri::Kind::Sqlite) {
        EXPECT_EQ(uri->path, QString::fromUtf8(c.path));
        return;
    }
    EXPECT_EQ(uri->user, QString::fromUtf8(c.user));
    EXPECT_EQ(uri->password, QString::fromUtf8(c.password));
    EXPECT_EQ(uri->host, QString::fromUtf8(c.host));
    EXPECT_EQ(uri->port, c.port);
    EXPECT_EQ(uri->database, QString::fromUtf8(c.database));
    EXPECT_EQ(uri->socketDir, QString::fromUtf8(c.socketDir));
    EXPECT_FALSE(uri->Display().contains(QStringLiteral("secret")));
}

using K = JournalUri::Kind;
const UriCase Cases[] = {
    {"SqliteAbsolutePath", "sqlite:/var/lib/testmark/journal.sqlite", true, K::Sqlite,
        "/var/lib/testmark/journal.sqlite", "", "", "", -1, "", ""},
    {"SqliteRelativePath", "sqlite:class-7a.sqlite", true, K::Sqlite, "class-7a.sqlite", "", "", "", -1, "",
        ""},
    {"SqliteCyrillicPathWithSpaces", "sqlite:/srv/Журнал 7 класса.db", true, K::Sqlite,
        "/srv/Журнал 7 класса.db", "", "", "", -1, "", ""},
    {"PostgresqlFull", "postgresql://pc:secret@school-server:5433/journal", true, K::Postgresql, "", "pc",
        "secret", "school-server", 5433, "journal", ""},
    {"PostgresqlHostOnly", "postgresql://db.school.lan/journal", true, K::Postgresql, "", "", "",
        "db.school.lan", -1, "journal", ""},
    {"PostgresqlUserNoPassword", "postgresql://pc@10.0.0.5/journal", true, K::Postgresql, "", "pc", "",
        "10.0.0.5", -1, "journal", ""},
    {"PostgresqlIpv6", "postgresql://pc@[::1]:5432/journal", true, K::Postgresql, "", "pc", "", "::1", 5432,
        "journal", ""},
    {"PostgresqlPercentEncoded", "postgresql://pc%40school:p%3Asecret%2F@host/my%20journal", true,
        K::Postgresql, "", "pc@school", "p:secret/", "host", -1, "my journal", ""},
    {"PostgresqlSocketFolder", "postgresql://pc@localhost:5432/journal?host=/var/run/postgresql", true,
        K::Postgresql, "", "pc", "", "localhost", 5432, "journal", "/var/run/postgresql"},
    {"PostgresqlSocketFolderWithoutHost", "postgresql:///journal?host=/var/run/postgresql", true,
        K::Postgresql, "", "", "", "", -1, "journal", "/var/run/postgresql"},
    {"UnknownScheme", "mysql://pc:secret@host/journal", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"NoScheme", "/var/lib/journal.sqlite", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"Empty", "", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"SchemeIsCaseSensitive", "SQLITE:/tmp/x", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"PostgresqlWithoutDatabase", "postgresql://pc:secret@host", false, K::Sqlite, "", "", "", "", -1, "",
        ""},
    {"PostgresqlWithoutDatabaseSlash", "postgresql://pc:secret@host/", false, K::Sqlite, "", "", "", "", -1,
        "", ""},
    {"PostgresqlNestedPath", "postgresql://host/a/b", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"PostgresqlWithoutHost", "postgresql:///journal", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"PostgresqlBadPort", "postgresql://pc:secret@host:port/journal", false, K::Sqlite, "", "", "", "", -1,
        "", ""},
    {"PostgresqlPortOutOfRange", "postgresql://host:70000/journal", false, K::Sqlite, "", "", "", "", -1, "",
        ""},
    {"PostgresqlPortZero", "postgresql://host:0/journal", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"PostgresqlUnknownParameter", "postgresql://pc:secret@host/journal?sslmode=disable", false, K::Sqlite,
        "", "", "", "", -1, "", ""},
    {"PostgresqlRelativeSocketFolder", "postgresql://host/journal?host=run", false, K::Sqlite, "", "", "", "",
        -1, "", ""},
    {"PostgresqlFragment", "postgresql://host/journal#x", false, K::Sqlite, "", "", "", "", -1, "", ""},
    {"PostgresqlSpaceInHost", "postgresql://school server/journal", false, K::Sqlite, "", "", "", "", -1, "",
        ""},
};

INSTANTIATE_TEST_SUITE_P(Uris, JournalUriTest, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<UriCase> &info) { return std::string(info.param.name); });

} // namespace
