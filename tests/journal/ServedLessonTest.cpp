// A lesson served by the school's server on the suite's real PostgreSQL, set up with the shipped file: the
// class PC gets the questions without the key, hands its answers over and gets the server's verdict, worked
// out by the program's own rules; and what the PC role may not do.

#include "JournalBackend.h"
#include "JournalReader.h"
#include "base/Exception.h"
#include "engine/Scoring.h"
#include "journal/ServedClient.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace {

const QString PcRole = QStringLiteral("testmark_pc");
const QString TeacherRole = QStringLiteral("testmark_teacher");

// The test every case takes: three asked blocks whose correct options are 1, none and 0, and a block cut
// off by the end of the file with one more question line, so four question lines in all.
constexpr int Corrects[] = {1, -1, 0};
constexpr int OptionsPerBlock[] = {3, 2, 2};
constexpr int QuestionLines = 4;

QJsonObject Block(const QByteArray &caption, const std::vector<QByteArray> &options, int correct)
{
    QJsonArray shown;
    for (const QByteArray &option : options)
        shown.append(QString::fromLatin1(option.toHex()));
    return {{"caption", QString::fromLatin1(caption.toHex())}, {"options", shown}, {"questionLines", 1},
        {"correct", correct}};
}

// A connection of one role, through the socket or through TCP on 127.0.0.1: two PCs at two addresses.
class Session {
public:
    Session(const QString &database, const QString &role, bool tcp)
    {
        QString error;
        const std::optional<JournalUri> uri = tcp
            ? JournalUri::Parse(SharedPostgres::server().tcpUriText(database, role), &error)
            : std::optional<JournalUri>(SharedPostgres::server().uri(database, role));
        EXPECT_TRUE(uri) << error.toStdString();
        if (uri)
            m_reader.emplace(*uri);
        EXPECT_TRUE(m_reader && m_reader->isOpen());
    }
    QSqlDatabase &db() { return m_reader->db(); }

    // The statement with its values bound; false, with the server's message in *error, when refused.
    bool Run(const QString &sql, const QVariantList &values, QSqlQuery &query, QString *error = nullptr)
    {
        query = QSqlQuery(db());
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        const bool ok = query.exec();
        if (!ok && error)
            *error = query.lastError().databaseText();
        return ok;
    }
    std::optional<QVariant> Value(const QString &sql, const QVariantList &values, QString *error = nullptr)
    {
        QSqlQuery query;
        if (!Run(sql, values, query, error) || !query.next())
            return std::nullopt;
        return query.value(0);
    }

private:
    std::optional<JournalReader> m_reader;
};

// The address the server sees a session come from; empty through the Unix socket.
QString AddressOf(Session &session)
{
    return session.Value(QStringLiteral("SELECT coalesce(host(inet_client_addr()), '')"), {})
        .value_or(QVariant())
        .toString();
}

// Two PCs at two addresses need the socket beside TCP, which a test under Wine does not have.
constexpr const char *OneAddressOnly
    = "both connections come from one address here (under Wine every one is TCP from 127.0.0.1)";

// A PC's attempt: the replay it fetched (the attempt's id within), its answers and its verdict.
struct PcAttempt {
    QJsonObject replay;
    QString id;
};

std::optional<PcAttempt> Fetch(Session &pc, QString *error = nullptr)
{
    const std::optional<QVariant> text = pc.Value(
        QStringLiteral("SELECT served_fetch(?, ?)"), {QStringLiteral("Орлова"), QStringLiteral("9Б")}, error);
    if (!text)
        return std::nullopt;
    const QJsonObject replay = QJsonDocument::fromJson(text->toString().toUtf8()).object();
    return PcAttempt {replay, replay.value(QStringLiteral("attempt")).toString()};
}

std::optional<QString> Answer(
    Session &pc, const QString &attempt, int number, int chosen, QString *error = nullptr)
{
    const std::optional<QVariant> result
        = pc.Value(QStringLiteral("SELECT served_answer(?::uuid, ?, ?)"), {attempt, number, chosen}, error);
    return result ? std::optional<QString>(result->toString()) : std::nullopt;
}

// correct|question lines|per cent|mark|pie, empty fields for none; empty when refused.
QString Finish(Session &pc, const QString &attempt, QString *error = nullptr)
{
    QSqlQuery query;
    if (!pc.Run(QStringLiteral("SELECT * FROM served_finish(?::uuid)"), {attempt}, query, error)
        || !query.next())
        return {};
    QStringList fields;
    for (int i = 0; i < 5; ++i)
        fields << (query.value(i).isNull() ? QString() : query.value(i).toString());
    return fields.join(QLatin1Char('|'));
}

class ServedLessonTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL));
        Session teacher(s_database, TeacherRole, false);
        QJsonArray blocks;
        for (std::size_t b = 0; b < std::size(Corrects); ++b) {
            std::vector<QByteArray> options;
            for (int o = 0; o < OptionsPerBlock[b]; ++o)
                options.push_back(QByteArray("\xc2\xe0\xf0\xe8\xe0\xed\xf2 ") + QByteArray::number(o));
            blocks.append(Block(
                QByteArray("\xc2\xee\xef\xf0\xee\xf1 ") + QByteArray::number(int(b)), options, Corrects[b]));
        }
        QSqlQuery query;
        QString error;
        ASSERT_TRUE(
            teacher.Run(QStringLiteral("SELECT * FROM publish_test(?, ?, ?, ?::jsonb, ?::jsonb, ?::jsonb)"),
                {QByteArray("the file's bytes"), QStringLiteral("Дроби"), QuestionLines,
                    QString::fromUtf8(QJsonDocument(blocks).toJson()),
                    QString::fromUtf8(QJsonDocument(Block("cut", {"x"}, 0)).toJson()),
                    QString::fromUtf8(QJsonDocument(Block("cut", {}, -1)).toJson())},
                query, &error))
            << error.toStdString();
        ASSERT_TRUE(query.next());
        s_test = query.value(0).toLongLong();
        OpenForTheSchool();
    }
    static void OpenForTheSchool()
    {
        Session teacher(s_database, TeacherRole, false);
        QString error;
        ASSERT_TRUE(teacher.Value(
            QStringLiteral("SELECT open_lesson(?, NULL, NULL, NULL)"), {QString::number(s_test)}, &error))
            << error.toStdString();
    }
    static bool AsSuperuser(const QString &sql, QString *output = nullptr)
    {
        QString error;
        const bool ok = SharedPostgres::server().psql(sql, &error, output, s_database);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    static inline QString s_database;
    static inline qint64 s_test = 0;
};

TEST_F(ServedLessonTest, TheReplayReachesThePcWithoutItsKey)
{
    Session pc(s_database, PcRole, true);
    const std::optional<PcAttempt> attempt = Fetch(pc);
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(attempt->id.isEmpty());
    const QJsonArray blocks = attempt->replay.value(QStringLiteral("blocks")).toArray();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(
        QByteArray::fromHex(blocks[2].toObject().value(QStringLiteral("caption")).toString().toLatin1()),
        QByteArray("\xc2\xee\xef\xf0\xee\xf1 2"));
    EXPECT_EQ(blocks[0].toObject().value(QStringLiteral("options")).toArray().size(), 3);
    EXPECT_TRUE(attempt->replay.value(QStringLiteral("cutOff")).isObject());
    EXPECT_TRUE(attempt->replay.value(QStringLiteral("afterEnd")).isObject());
    // Nothing of the key: no correct option and no count the key gives.
    const QString text = QString::fromUtf8(QJsonDocument(attempt->replay).toJson());
    EXPECT_FALSE(text.contains(QStringLiteral("correct"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("questionLines"))) << text.toStdString();
}

// The presses of one attempt at the test above, and what the program itself makes of them.
struct VerdictCase {
    const char *name;
    std::vector<int> chosen; // at each asked block, -1 for nothing
};

void PrintTo(const VerdictCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServedVerdictTest : public ServedLessonTest, public testing::WithParamInterface<VerdictCase> { };

TEST_P(ServedVerdictTest, TheServerJudgesAsTheProgram)
{
    Session pc(s_database, PcRole, true);
    const std::optional<PcAttempt> attempt = Fetch(pc);
    ASSERT_TRUE(attempt);
    int right = 0;
    for (std::size_t i = 0; i < GetParam().chosen.size(); ++i) {
        QString error;
        EXPECT_EQ(
            Answer(pc, attempt->id, int(i) + 1, GetParam().chosen[i], &error), QStringLiteral("inserted"))
            << error.toStdString();
        right += GetParam().chosen[i] == Corrects[i];
    }
    const std::int32_t percent = ComputePercent(right, QuestionLines);
    const QString expected = QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(right)
                                 .arg(QuestionLines)
                                 .arg(percent)
                                 .arg(GradeForPercent(percent))
                                 .arg(PieEndAngle(percent));
    QString error;
    EXPECT_EQ(Finish(pc, attempt->id, &error), expected) << error.toStdString();
    // Asked again, as a PC does whose first answer was lost on the way: the same verdict.
    EXPECT_EQ(Finish(pc, attempt->id), expected);
}

INSTANTIATE_TEST_SUITE_P(Presses, ServedVerdictTest,
    testing::Values(VerdictCase {"AllRight", {1, -1, 0}}, VerdictCase {"NothingChosen", {-1, -1, -1}},
        VerdictCase {"AChoiceWhereNoneIsCorrect", {1, 0, 0}}, VerdictCase {"AllWrong", {0, 1, 1}},
        VerdictCase {"LastOptions", {2, 1, 1}}),
    [](const testing::TestParamInfo<VerdictCase> &info) { return std::string(info.param.name); });

TEST_F(ServedLessonTest, AnAnswerIsTakenOnceInTheOrderAsked)
{
    Session pc(s_database, PcRole, true);
    const std::optional<PcAttempt> attempt = Fetch(pc);
    ASSERT_TRUE(attempt);
    QString error;
    EXPECT_FALSE(Answer(pc, attempt->id, 2, 0, &error)) << "a block skipped";
    EXPECT_EQ(Answer(pc, attempt->id, 1, 1), QStringLiteral("inserted"));
    EXPECT_EQ(Answer(pc, attempt->id, 1, 1), QStringLiteral("already")) << "a repeated delivery";
    EXPECT_EQ(Answer(pc, attempt->id, 1, 2), QStringLiteral("conflict"));
    EXPECT_FALSE(Answer(pc, attempt->id, 2, 2, &error)) << "an option the block does not have";
    EXPECT_FALSE(Answer(pc, attempt->id, 2, -2, &error));
    EXPECT_EQ(Finish(pc, attempt->id, &error), QString()) << "two blocks unanswered";
    EXPECT_EQ(Answer(pc, attempt->id, 2, -1), QStringLiteral("inserted"));
    EXPECT_EQ(Answer(pc, attempt->id, 3, 0), QStringLiteral("inserted"));
    EXPECT_FALSE(Answer(pc, attempt->id, 4, 0, &error)) << "past the asked blocks";
    EXPECT_EQ(Finish(pc, attempt->id), QStringLiteral("3|4|75|4|270"));
    EXPECT_FALSE(Answer(pc, attempt->id, 4, 0, &error)) << "after the finish";
    EXPECT_EQ(Answer(pc, attempt->id, 3, 0), QStringLiteral("already"));
}

// The PC's client: the answers go to its spool at once and to the server in the background, so a server
// away in the middle of the test holds up no press, and the verdict comes once it is back. The spool keeps
// the answers alone, never a key or a question.
TEST_F(ServedLessonTest, TheClientHandsAnswersOverOnceTheServerIsBack)
{
    PostgresServer &server = SharedPostgres::server();
    QTemporaryDir folder;
    const QString spool = folder.filePath(QStringLiteral("served.sqlite"));
    ServedClient client(server.uri(s_database, PcRole), spool);
    QString error;
    ASSERT_TRUE(client.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error)) << error.toStdString();
    client.Answer(1, 1);
    ASSERT_TRUE(server.stop());
    client.Answer(2, -1);
    client.Answer(3, 0);
    EXPECT_FALSE(client.Verdict(1500, &error));
    EXPECT_FALSE(error.isEmpty());
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("served-spool"));
        db.setDatabaseName(spool);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(db.tables(), QStringList {QStringLiteral("served_answers")});
        QSqlQuery rows(QStringLiteral("SELECT * FROM served_answers ORDER BY number"), db);
        EXPECT_EQ(rows.record().count(), 3) << "the attempt, the number and the option chosen";
        QStringList kept;
        while (rows.next())
            kept << rows.value(1).toString() + QLatin1Char(':') + rows.value(2).toString();
        EXPECT_EQ(kept.mid(kept.size() - 2), QStringList({QStringLiteral("2:-1"), QStringLiteral("3:0")}))
            << kept.join(QLatin1Char(' ')).toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("served-spool"));

    ServedClient away(server.uri(s_database, PcRole), QString());
    EXPECT_FALSE(away.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error)) << "no server, no test";
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const std::optional<ServedVerdict> verdict = client.Verdict(30000, &error);
    ASSERT_TRUE(verdict) << error.toStdString();
    EXPECT_EQ(verdict->correct, 3);
    EXPECT_EQ(verdict->percent, 75);
    EXPECT_EQ(verdict->mark, 4);
    EXPECT_EQ(verdict->pieEndAngle, 270);
    EXPECT_EQ(client.Problem(), QString());
}

// The rows of the answers' spool at `path`, read as another program would.
int SpooledAnswers(const QString &path)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spool-count"));
        db.setDatabaseName(path);
        QSqlQuery count(db);
        if (db.open() && count.exec(QStringLiteral("SELECT count(*) FROM served_answers")) && count.next())
            rows = count.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spool-count"));
    return rows;
}

// A program that ended (or crashed) before its answers reached the server leaves them in its spool, those
// given the moment before it ended too: the next start on that PC hands them over for the same attempt, which
// then finishes as if nothing had happened.
TEST_F(ServedLessonTest, TheNextStartHandsOverWhatAnEarlierRunLeft)
{
    PostgresServer &server = SharedPostgres::server();
    QTemporaryDir folder;
    const QString spool = folder.filePath(QStringLiteral("served.sqlite"));
    QString error;
    QString attempt;
    {
        ServedClient ended(server.uri(s_database, PcRole), spool);
        const std::optional<ServedReplay> replay
            = ended.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error);
        ASSERT_TRUE(replay) << error.toStdString();
        attempt = replay->attempt;
        ASSERT_TRUE(server.stop());
        ended.Answer(1, 1);
        ended.Answer(2, -1);
        ended.Answer(3, 0);
    }
    ASSERT_EQ(SpooledAnswers(spool), 3) << "the answers just given are kept when the client goes";
    ASSERT_TRUE(server.start(&error)) << error.toStdString();

    ServedClient next(server.uri(s_database, PcRole), spool);
    next.Prepare();
    Session pc(s_database, PcRole, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QString verdict;
    while ((verdict = Finish(pc, attempt)).isEmpty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(verdict, QStringLiteral("3|4|75|4|270"));
    EXPECT_EQ(next.Problem(), QString());
}

// Every answer right (1, none, 0), then the verdict.
std::optional<ServedVerdict> AnswerRightly(ServedClient &client, QString *error)
{
    client.Answer(1, 1);
    client.Answer(2, -1);
    client.Answer(3, 0);
    return client.Verdict(30000, error);
}

// A client made ready as the program starts waits minutes for "ОК": whatever happened to the server or the
// lesson meanwhile, the fetch then gets the lesson open at that moment, and nothing was asked of it before.
enum class Meanwhile { Nothing, ServerRestarted, ServerAwayAtTheStart, LessonOpenedLater };

struct ReadyCase {
    const char *name;
    Meanwhile meanwhile;
};

void PrintTo(const ReadyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServedReadyTest : public ServedLessonTest, public testing::WithParamInterface<ReadyCase> { };

// The attempts the server has issued in all.
int Issued(const QString &database)
{
    QString output;
    QString error;
    EXPECT_TRUE(SharedPostgres::server().psql(
        QStringLiteral("SELECT count(*) FROM served_attempts"), &error, &output, database))
        << error.toStdString();
    return output.trimmed().toInt();
}

TEST_P(ServedReadyTest, TheFetchGetsTheLessonOpenAtOk)
{
    PostgresServer &server = SharedPostgres::server();
    QTemporaryDir folder;
    const QString spool = folder.filePath(QStringLiteral("served.sqlite"));
    const Meanwhile meanwhile = GetParam().meanwhile;
    Session teacher(s_database, TeacherRole, false);
    if (meanwhile == Meanwhile::LessonOpenedLater) {
        ASSERT_TRUE(teacher.Value(QStringLiteral("SELECT close_lesson(NULL)"), {}));
    }
    if (meanwhile == Meanwhile::ServerAwayAtTheStart) {
        ASSERT_TRUE(server.stop());
    }
    const int issued = meanwhile == Meanwhile::LessonOpenedLater ? Issued(s_database) : 0;

    ServedClient client(server.uri(s_database, PcRole), spool);
    client.Prepare();
    // The spool is opened after the connection is tried: ready then.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!QFileInfo::exists(spool) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(QFileInfo::exists(spool)) << "the spool opened before the fetch";

    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::ServerRestarted:
        ASSERT_TRUE(server.stop());
        [[fallthrough]];
    case Meanwhile::ServerAwayAtTheStart: {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        break;
    }
    case Meanwhile::LessonOpenedLater:
        EXPECT_EQ(Issued(s_database), issued) << "nothing is asked of the lesson before OK";
        OpenForTheSchool();
        break;
    }
    QString error;
    const std::optional<ServedReplay> replay
        = client.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error);
    ASSERT_TRUE(replay) << error.toStdString();
    EXPECT_EQ(replay->blocks.size(), std::size(Corrects));
    const std::optional<ServedVerdict> verdict = AnswerRightly(client, &error);
    ASSERT_TRUE(verdict) << error.toStdString();
    EXPECT_EQ(verdict->correct, 3);
    EXPECT_EQ(client.Problem(), QString());
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ServedReadyTest,
    testing::Values(ReadyCase {"Nothing", Meanwhile::Nothing},
        ReadyCase {"ServerRestarted", Meanwhile::ServerRestarted},
        ReadyCase {"ServerAwayAtTheStart", Meanwhile::ServerAwayAtTheStart},
        ReadyCase {"LessonOpenedLater", Meanwhile::LessonOpenedLater}),
    [](const testing::TestParamInfo<ReadyCase> &info) { return std::string(info.param.name); });

// A spool that cannot be made (its folder is a file) costs the test nothing: the answers, kept in memory,
// still reach the server, and the client says where they could not be written.
TEST_F(ServedLessonTest, AnUnwritableSpoolKeepsTheAnswersInMemory)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("file"));
    {
        QFile make(file);
        ASSERT_TRUE(make.open(QIODevice::WriteOnly));
    }
    const QString spool = file + QStringLiteral("/served.sqlite");
    ServedClient client(SharedPostgres::server().uri(s_database, PcRole), spool);
    QString error;
    ASSERT_TRUE(client.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error)) << error.toStdString();
    const std::optional<ServedVerdict> verdict = AnswerRightly(client, &error);
    ASSERT_TRUE(verdict) << error.toStdString();
    EXPECT_EQ(verdict->correct, 3);
    EXPECT_EQ(verdict->percent, 75);
    EXPECT_TRUE(client.Problem().contains(spool)) << client.Problem().toStdString();
    EXPECT_FALSE(QFileInfo::exists(spool));
}

// A lesson whose time ran out is closed for new attempts and leaves its room free for the next one; an
// attempt takes answers for 12 hours after it began and none after.
TEST_F(ServedLessonTest, TimeRunsOutForALessonAndForAnAttempt)
{
    Session teacher(s_database, TeacherRole, false);
    Session pc(s_database, PcRole, true);
    const std::optional<PcAttempt> begun = Fetch(pc);
    ASSERT_TRUE(begun);
    ASSERT_TRUE(AsSuperuser(QStringLiteral("UPDATE lessons SET ends_at = now() - interval '1 minute' "
                                           "WHERE closed_at IS NULL AND room_id IS NULL")));
    QString error;
    EXPECT_FALSE(Fetch(pc, &error)) << "the lesson's time ran out";
    EXPECT_EQ(Answer(pc, begun->id, 1, 1, &error), QStringLiteral("inserted")) << error.toStdString();

    Session superuser(s_database, PostgresServer::superuser(), false);
    QSqlQuery aged;
    ASSERT_TRUE(superuser.Run(
        QStringLiteral(
            "UPDATE served_attempts SET started_at = now() - interval '13 hours' WHERE id = ?::uuid"),
        {begun->id}, aged, &error))
        << error.toStdString();
    EXPECT_FALSE(Answer(pc, begun->id, 2, -1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("больше 12 часов"))) << error.toStdString();

    // The room is free again: the lesson that ran out is closed when the next one opens.
    OpenForTheSchool();
    EXPECT_EQ(teacher.Value(QStringLiteral("SELECT count(*) FROM lessons WHERE closed_at IS NULL"), {})
                  .value_or(QVariant())
                  .toInt(),
        1);
    EXPECT_TRUE(Fetch(pc, &error)) << error.toStdString();
}

// What a student with the PC role's login might try beside the three functions; none of it reads the key
// or changes a result.
struct Forbidden {
    const char *name;
    const char *sql;
};

void PrintTo(const Forbidden &f, std::ostream *os)
{
    *os << f.name;
}

class ServedForbiddenTest : public ServedLessonTest, public testing::WithParamInterface<Forbidden> { };

TEST_P(ServedForbiddenTest, RefusedToThePcRole)
{
    QString before;
    AsSuperuser(QStringLiteral("SELECT count(*), string_agg(percent::text, ',') FROM served_attempts; "
                               "SELECT count(*) FROM served_answers; SELECT count(*) FROM lessons "
                               "WHERE closed_at IS NULL; SELECT count(*) FROM published_tests"),
        &before);
    QString error;
    EXPECT_FALSE(SharedPostgres::server().psql(
        QString::fromUtf8(GetParam().sql), &error, nullptr, s_database, PcRole));
    QString after;
    AsSuperuser(QStringLiteral("SELECT count(*), string_agg(percent::text, ',') FROM served_attempts; "
                               "SELECT count(*) FROM served_answers; SELECT count(*) FROM lessons "
                               "WHERE closed_at IS NULL; SELECT count(*) FROM published_tests"),
        &after);
    EXPECT_EQ(after, before);
}

const Forbidden ForbiddenToThePc[] = {
    {"ListTests", "SELECT id, title FROM published_tests"},
    {"ReadATestsBytes", "SELECT file_bytes FROM published_tests"},
    {"ReadTheKey", "SELECT correct FROM published_blocks"},
    {"ListLessons", "SELECT * FROM lessons"},
    {"ListRooms", "SELECT * FROM rooms"},
    {"ReadTheLiveLesson", "SELECT * FROM served_live"},
    {"ReadAttempts", "SELECT * FROM served_attempts"},
    {"ReadAnotherAttemptsAnswers", "SELECT * FROM served_answers"},
    {"SubmitAScore", "UPDATE served_attempts SET percent = 100, mark = 5"},
    {"AddARightAnswer", "INSERT INTO served_answers SELECT id, 1, 1, 1 FROM served_attempts"},
    {"StartAnAttemptPastTheFunction",
        "INSERT INTO served_attempts (lesson_id, student, \"class\") SELECT id, 'x', 'x' FROM lessons"},
    {"AskTheLessonOfAnotherAddress", "SELECT served_lesson_for('10.0.0.1')"},
    {"TakeAnotherPcsAttempt", "SELECT served_attempt_of_caller(gen_random_uuid())"},
    {"AnswerAnAttemptNotIssued", "SELECT served_answer(gen_random_uuid(), 1, 0)"},
    {"FinishAnAttemptNotIssued", "SELECT * FROM served_finish(gen_random_uuid())"},
    {"Publish",
        "SELECT publish_test('x', 'x', 0, '[]', NULL, '{\"options\": [], \"questionLines\": 0, \"correct\": "
        "-1}')"},
    {"AddABlock", "SELECT served_keep_block(1, 99, 'asked', '{}')"},
    {"OpenALesson", "SELECT open_lesson('1', NULL, NULL, NULL)"},
    {"CloseTheLesson", "SELECT close_lesson(NULL)"},
    {"MakeARoom", "SELECT set_room('x', '{0.0.0.0/0}')"},
};

INSTANTIATE_TEST_SUITE_P(Pc, ServedForbiddenTest, testing::ValuesIn(ForbiddenToThePc),
    [](const testing::TestParamInfo<Forbidden> &info) { return std::string(info.param.name); });

// The attempt of one PC is no other PC's: the server knows the PC by its connection's address alone.
TEST_F(ServedLessonTest, AnAttemptIsOnlyItsOwnPcs)
{
    Session pc(s_database, PcRole, true);
    Session other(s_database, PcRole, false);
    if (AddressOf(pc) == AddressOf(other))
        GTEST_SKIP() << OneAddressOnly;
    const std::optional<PcAttempt> attempt = Fetch(pc);
    ASSERT_TRUE(attempt);
    QString error;
    EXPECT_FALSE(Answer(other, attempt->id, 1, 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("не выдавал"))) << error.toStdString();
    EXPECT_EQ(Finish(other, attempt->id), QString());
    EXPECT_EQ(Answer(pc, attempt->id, 1, 1), QStringLiteral("inserted"));
}

// The teachers publish and hold lessons; rooms are the owner's.
TEST_F(ServedLessonTest, TheTeacherRoleMakesNoRoom)
{
    Session teacher(s_database, TeacherRole, false);
    QString error;
    EXPECT_FALSE(teacher.Value(QStringLiteral("SELECT set_room('x', '{0.0.0.0/0}')"), {}, &error));
    EXPECT_FALSE(teacher.Value(QStringLiteral("UPDATE lessons SET closed_at = NULL"), {}, &error));
    EXPECT_FALSE(teacher.Value(QStringLiteral("UPDATE served_attempts SET mark = 5"), {}, &error));
    EXPECT_TRUE(teacher.Value(QStringLiteral("SELECT count(*) FROM served_live"), {}, &error))
        << error.toStdString();
}

TEST_F(ServedLessonTest, PublishingTheSameBytesAgainGivesTheSameTest)
{
    Session teacher(s_database, TeacherRole, false);
    QSqlQuery query;
    QString error;
    ASSERT_TRUE(teacher.Run(QStringLiteral("SELECT * FROM publish_test(?, ?, 0, '[]', NULL, "
                                           "'{\"options\": [], \"questionLines\": 0, \"correct\": -1}')"),
        {QByteArray("the file's bytes"), QStringLiteral("Другое имя")}, query, &error))
        << error.toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toLongLong(), s_test);
    EXPECT_EQ(query.value(1).toString(), QStringLiteral("Дроби"));
    EXPECT_TRUE(query.value(2).toBool());
    // The key went to the journal's keys too, for the same file taken from a PC's own folder.
    EXPECT_EQ(teacher.Value(QStringLiteral("SELECT correct_options FROM tests WHERE title = 'Дроби'"), {})
                  .value_or(QVariant())
                  .toString(),
        QStringLiteral("1,-1,0"));
}

// A lesson from opening to closing: one at a time per room, a room's PCs by their addresses, and an attempt
// begun while open finishes after the close.
TEST_F(ServedLessonTest, ALessonOpensForItsRoomAndCloses)
{
    Session teacher(s_database, TeacherRole, false);
    Session inRoom(s_database, PcRole, true);
    Session outside(s_database, PcRole, false);
    if (AddressOf(inRoom) == AddressOf(outside))
        GTEST_SKIP() << OneAddressOnly;
    QString error;
    EXPECT_FALSE(teacher.Value(
        QStringLiteral("SELECT open_lesson(?, NULL, NULL, NULL)"), {QStringLiteral("Дроби")}, &error))
        << "a second lesson for the whole school";
    EXPECT_TRUE(error.contains(QStringLiteral("уже открыт"))) << error.toStdString();
    EXPECT_FALSE(
        teacher.Value(QStringLiteral("SELECT open_lesson('Дроби', NULL, 'Кабинет 12', NULL)"), {}, &error))
        << "a room nobody made";

    EXPECT_EQ(teacher.Value(QStringLiteral("SELECT close_lesson(NULL)"), {}).value_or(QVariant()).toInt(), 1);
    EXPECT_FALSE(Fetch(outside, &error)) << "no attempt starts in a closed lesson";
    EXPECT_TRUE(error.contains(QStringLiteral("урок не открыт"))) << error.toStdString();

    ASSERT_TRUE(AsSuperuser(QStringLiteral("SELECT set_room('Кабинет 12', '{127.0.0.1/32}')")));
    ASSERT_TRUE(
        teacher.Value(QStringLiteral("SELECT open_lesson('Дроби', '9Б', 'Кабинет 12', 45)"), {}, &error))
        << error.toStdString();
    EXPECT_FALSE(Fetch(outside, &error)) << "a PC outside the room";
    const std::optional<PcAttempt> begun = Fetch(inRoom);
    ASSERT_TRUE(begun);
    EXPECT_EQ(Answer(inRoom, begun->id, 1, 1), QStringLiteral("inserted"));
    EXPECT_EQ(
        teacher
            .Value(QStringLiteral("SELECT room || '|' || lesson_class || '|' || answered || '|' || finished "
                                  "FROM served_live WHERE student = 'Орлова' AND room IS NOT NULL"),
                {})
            .value_or(QVariant())
            .toString(),
        QStringLiteral("Кабинет 12|9Б|1|false"));

    // Without a lesson of its room, a room's PC takes the lesson for the whole school.
    OpenForTheSchool();
    EXPECT_TRUE(Fetch(outside, &error)) << error.toStdString();
    EXPECT_EQ(teacher.Value(QStringLiteral("SELECT close_lesson(NULL)"), {}).value_or(QVariant()).toInt(), 1);
    EXPECT_EQ(
        teacher.Value(QStringLiteral("SELECT close_lesson('Кабинет 12')"), {}).value_or(QVariant()).toInt(),
        1);
    EXPECT_FALSE(Fetch(inRoom, &error)) << "the room's lesson closed";
    EXPECT_EQ(Answer(inRoom, begun->id, 2, -1), QStringLiteral("inserted"));
    EXPECT_EQ(Answer(inRoom, begun->id, 3, 1), QStringLiteral("inserted"));
    EXPECT_EQ(Finish(inRoom, begun->id, &error), QStringLiteral("2|4|50|2|180")) << error.toStdString();
    EXPECT_EQ(teacher
                  .Value(QStringLiteral(
                             "SELECT answered || '|' || questions || '|' || finished || '|' || percent || "
                             "'|' || mark || '|' || lesson_open FROM served_live WHERE room IS NOT NULL"),
                      {})
                  .value_or(QVariant())
                  .toString(),
        QStringLiteral("3|3|true|50|2|false"))
        << "the teacher sees the server's mark of an attempt that finished after the close";
    OpenForTheSchool();
    EXPECT_TRUE(Fetch(inRoom, &error)) << error.toStdString();
}

} // namespace
