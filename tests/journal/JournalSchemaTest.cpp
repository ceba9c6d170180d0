#include "JournalBackend.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

class JournalSchemaTest : public testing::TestWithParam<Backend> {
protected:
    void TearDown() override
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema-test"));
    }
    QSqlDatabase open(const BackendFixture &fixture)
    {
        QString error;
        m_db = OpenJournalDatabase(fixture.uri(), QStringLiteral("schema-test"), &error);
        EXPECT_TRUE(m_db.isOpen()) << error.toStdString();
        return m_db;
    }
    QSqlDatabase m_db;
};

TEST_P(JournalSchemaTest, CreatedOnceWithItsVersion)
{
    BackendFixture fixture(GetParam());
    QSqlDatabase db = open(fixture);
    EXPECT_EQ(JournalSchemaVersion(db), 0);
    QString error;
    ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    EXPECT_EQ(JournalSchemaVersion(db), kJournalSchemaVersion);
    ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    QSqlQuery count(QStringLiteral("SELECT count(*) FROM journal_meta"), db);
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
}

TEST_P(JournalSchemaTest, TablesTakeTheColumnsOfAnAttempt)
{
    BackendFixture fixture(GetParam());
    QSqlDatabase db = open(fixture);
    QString error;
    ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO attempts (id, started_at, finished_at, student, \"class\", "
                       "question_count, correct_count, percent, mark, finished, test_sha256, host, "
                       "os_user, program_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &value : {QVariant(id), QVariant(QStringLiteral("2026-12-15T08:00:00.000Z")),
             QVariant(QStringLiteral("2026-12-15T08:10:00.000Z")), QVariant(QStringLiteral("Иванов Иван")),
             QVariant(QStringLiteral("7А")), QVariant(0), QVariant(0), QVariant(QMetaType::fromType<int>()),
             QVariant(QMetaType::fromType<int>()), QVariant(1), QVariant(QString(64, QLatin1Char('0'))),
             QVariant(QStringLiteral("pc-1")), QVariant(QStringLiteral("student")),
             QVariant(QStringLiteral("1.0"))})
        insert.addBindValue(value);
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();

    QSqlQuery answer(db);
    answer.prepare(QStringLiteral("INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") "
                                  "VALUES (?, ?, ?, ?, ?)"));
    for (const QVariant &value : {QVariant(id), QVariant(1), QVariant(-1), QVariant(-1), QVariant(1)})
        answer.addBindValue(value);
    ASSERT_TRUE(answer.exec()) << answer.lastError().text().toStdString();

    QSqlQuery read(db);
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT student, \"class\", percent, mark FROM attempts")));
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.value(0).toString(), QStringLiteral("Иванов Иван"));
    EXPECT_EQ(read.value(1).toString(), QStringLiteral("7А"));
    EXPECT_TRUE(read.value(2).isNull());
    EXPECT_TRUE(read.value(3).isNull());

    // The same id twice is refused: the key is what makes a repeated delivery harmless.
    EXPECT_FALSE(insert.exec());
}

TEST_P(JournalSchemaTest, OtherVersionIsRefused)
{
    BackendFixture fixture(GetParam());
    QSqlDatabase db = open(fixture);
    QString error;
    ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    QSqlQuery(QStringLiteral("UPDATE journal_meta SET schema_version = 99"), db);
    EXPECT_FALSE(CreateJournalSchema(db, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("99"))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Backends, JournalSchemaTest, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

TEST(JournalSqliteFile, FileThatIsNoDatabaseIsReportedAtOpen)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/journal.sqlite");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    JournalUri uri;
    uri.path = path;
    QString error;
    {
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("corrupt"), &error);
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(error.isEmpty());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("corrupt"));
}

TEST(JournalPostgresql, UnreachableServerIsAnErrorNotAHang)
{
    JournalUri uri;
    uri.kind = JournalUri::Kind::Postgresql;
    uri.socketDir = QStringLiteral("/nonexistent-socket-folder");
    uri.database = QStringLiteral("journal");
    QString error;
    {
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("unreachable"), &error);
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(error.isEmpty());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("unreachable"));
}

} // namespace

namespace {

// The journal as a class PC reaches a school server: by name or address and port over TCP.
TEST(JournalPostgresqlTcp, ReachesTheServerOverTcpWithItsTimeOuts)
{
    const QString database = SharedPostgres::freshDatabase();
    QString error;
    const std::optional<JournalUri> uri
        = JournalUri::Parse(SharedPostgres::server().tcpUriText(database), &error);
    ASSERT_TRUE(uri) << error.toStdString();
    EXPECT_TRUE(uri->socketDir.isEmpty());
    {
        QSqlDatabase db = OpenJournalDatabase(*uri, QStringLiteral("tcp"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        EXPECT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tcp"));
}

} // namespace
