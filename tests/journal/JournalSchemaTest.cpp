#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/ServerRows.h"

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
    EXPECT_EQ(JournalSchemaVersion(db), CurrentJournalVersion);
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

namespace {

// The journal's tables as version 1 made them in a file of the PC.
const char *const Version1Sqlite[] = {
    "CREATE TABLE journal_meta (schema_version integer NOT NULL)",
    "CREATE TABLE attempts (id text PRIMARY KEY, started_at text NOT NULL, finished_at text NOT NULL, "
    "student text NOT NULL, \"class\" text NOT NULL, question_count integer NOT NULL, "
    "correct_count integer NOT NULL, percent integer, mark integer, "
    "finished integer NOT NULL CHECK (finished IN (0, 1)), test_sha256 text NOT NULL, host text NOT NULL, "
    "os_user text NOT NULL, program_version text NOT NULL)",
    "CREATE TABLE answers (attempt_id text NOT NULL REFERENCES attempts (id) ON DELETE CASCADE, "
    "number integer NOT NULL, chosen integer NOT NULL, correct integer NOT NULL, "
    "\"right\" integer NOT NULL CHECK (\"right\" IN (0, 1)), PRIMARY KEY (attempt_id, number))",
    "INSERT INTO journal_meta VALUES (1)",
};

JournalAttempt Delivered(const QString &student)
{
    JournalAttempt a;
    a.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.startedAt = QStringLiteral("2026-12-14T08:00:00.000Z");
    a.finishedAt = QStringLiteral("2026-12-14T08:04:00.000Z");
    a.student = student;
    a.className = QStringLiteral("8Б");
    a.questionCount = 2;
    a.correctCount = 1;
    a.percent = 50;
    a.mark = 2;
    a.finished = true;
    a.testSha256 = QString(64, QLatin1Char('f'));
    a.host = QStringLiteral("pc-5");
    a.osUser = QStringLiteral("student");
    a.programVersion = QStringLiteral("0.9");
    a.answers = {{1, 0, 0, true}, {2, 1, 2, false}};
    return a;
}

// An attempt written the way version 1 wrote it, into its columns only.
void InsertAsVersion1(QSqlDatabase &db, const JournalAttempt &a)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT INTO attempts (id, started_at, finished_at, student, \"class\", "
                       "question_count, correct_count, percent, mark, finished, test_sha256, host, "
                       "os_user, program_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &value : {QVariant(a.id), QVariant(a.startedAt), QVariant(a.finishedAt),
             QVariant(a.student), QVariant(a.className), QVariant(a.questionCount), QVariant(a.correctCount),
             QVariant(*a.percent), QVariant(*a.mark), QVariant(a.finished ? 1 : 0), QVariant(a.testSha256),
             QVariant(a.host), QVariant(a.osUser), QVariant(a.programVersion)})
        query.addBindValue(value);
    ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    for (const JournalAnswer &answer : a.answers) {
        query.prepare(QStringLiteral("INSERT INTO answers VALUES (?, ?, ?, ?, ?)"));
        for (const QVariant &value : {QVariant(a.id), QVariant(answer.number), QVariant(answer.chosen),
                 QVariant(answer.correct), QVariant(answer.right ? 1 : 0)})
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
}

// What version 2 added, for one attempt: NULL where nothing filled it.
QString Version2Columns(QSqlDatabase &db, const QString &id)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT test_questions, received_at, client_addr, judged_by, claims_differ, "
                                 "submission_sha256 FROM attempts WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return query.lastError().text();
    QStringList fields;
    for (int i = 0; i < 6; ++i)
        fields << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
    return fields.join(QLatin1Char('|'));
}

TEST(JournalUpgrade, AVersion1FileIsUpgradedInPlaceWhenTheProgramOpensIt)
{
    QTemporaryDir dir;
    JournalUri uri;
    uri.path = dir.path() + QStringLiteral("/journal.sqlite");
    const JournalAttempt old = Delivered(QStringLiteral("Старый"));
    {
        QString error;
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("upgrade"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        QSqlQuery query(db);
        for (const char *sql : Version1Sqlite)
            ASSERT_TRUE(query.exec(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
        InsertAsVersion1(db, old);
        ASSERT_EQ(JournalSchemaVersion(db), 1);

        ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
        EXPECT_EQ(JournalSchemaVersion(db), 2);
        ASSERT_TRUE(CreateJournalSchema(db, &error)) << "once upgraded, nothing more to do";
        EXPECT_EQ(JournalRows::Read(db, old.id, &error), std::optional<JournalAttempt>(old));
        EXPECT_EQ(Version2Columns(db, old.id).toStdString(), "NULL|NULL|NULL|NULL|NULL|NULL");
        EXPECT_TRUE(ServerRows::StoreTestKey(
            db, {QString(64, QLatin1Char('f')), QStringLiteral("Тест"), 2, {0, 2}}, &error))
            << error.toStdString();
        EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO voids (attempt_id, teacher, reason, void) "
                                              "SELECT id, 'Иванова', 'повтор', 1 FROM attempts")))
            << query.lastError().text().toStdString();
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM journal_meta")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("upgrade"));
}

// A school's server of version 1: the new program on the PCs keeps delivering to it as version 1 took
// attempts (an id already there cannot be compared, so it is a conflict), and the administrator's setup
// file, run again, upgrades it in place: the PCs lose their table rights, old rows stay as they were.
TEST(JournalUpgrade, AVersion1ServerTakesAttemptsUntilTheSetupFileUpgradesIt)
{
    PostgresServer &server = SharedPostgres::server();
    const QString database = SharedPostgres::freshDatabase();
    QString error;
    ASSERT_TRUE(server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL_VERSION1), &error, database))
        << error.toStdString();
    const JournalUri pc = server.uri(database, QStringLiteral("testmark_pc"));
    const JournalAttempt old = Delivered(QStringLiteral("Доставлен прежней версией"));
    const JournalAttempt meanwhile = Delivered(QStringLiteral("Доставлен до обновления сервера"));
    {
        JournalReader oldPc(pc);
        InsertAsVersion1(oldPc.db(), old);

        JournalReader newPc(pc);
        ASSERT_TRUE(CreateJournalSchema(newPc.db(), &error)) << error.toStdString();
        EXPECT_EQ(JournalSchemaVersion(newPc.db()), 1) << "a PC does not upgrade the server";
        EXPECT_EQ(ServerRows::Submit(newPc.db(), meanwhile, &error), ServerRows::Submitted::Inserted)
            << error.toStdString();
        EXPECT_EQ(ServerRows::Submit(newPc.db(), old, &error), ServerRows::Submitted::Conflict);
    }

    ASSERT_TRUE(server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database)) << error.toStdString();
    {
        JournalReader newPc(pc);
        EXPECT_EQ(JournalSchemaVersion(newPc.db()), 2);
        QSqlQuery query(newPc.db());
        EXPECT_FALSE(query.exec(QStringLiteral("SELECT count(*) FROM attempts")));
        EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM answers")));
        // The repeat of an attempt delivered before the upgrade is recognised as the same.
        EXPECT_EQ(ServerRows::Submit(newPc.db(), old, &error), ServerRows::Submitted::AlreadyThere)
            << error.toStdString();
        JournalAttempt changed = old;
        changed.answers[1].chosen = 2;
        EXPECT_EQ(ServerRows::Submit(newPc.db(), changed, &error), ServerRows::Submitted::Conflict);
        const JournalAttempt fresh = Delivered(QStringLiteral("После обновления"));
        EXPECT_EQ(ServerRows::Submit(newPc.db(), fresh, &error), ServerRows::Submitted::Inserted)
            << error.toStdString();
    }
    JournalReader owner(server.uri(database));
    for (const JournalAttempt &a : {old, meanwhile}) {
        EXPECT_EQ(JournalRows::Read(owner.db(), a.id, &error), std::optional<JournalAttempt>(a));
        EXPECT_EQ(Version2Columns(owner.db(), a.id), QStringLiteral("NULL|NULL|NULL|NULL|NULL|NULL"));
    }
    QSqlQuery count(QStringLiteral("SELECT count(*), count(judged_by) FROM attempts"), owner.db());
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 3);
    EXPECT_EQ(count.value(1).toInt(), 1);
}

} // namespace
