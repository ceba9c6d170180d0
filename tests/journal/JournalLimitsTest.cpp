// What one student with the PC role's login can take of the school's server, as the shipped setup file
// bounds it: sessions, time, disk and locks, on a real server set up as the administrator sets it up.

#include "HonestAttempt.h"
#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptFields.h"
#include "journal/ServerRows.h"

#include <QSqlError>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

const QString PcRole = QStringLiteral("testmark_pc");
const QString TeacherRole = QStringLiteral("testmark_teacher");

PostgresServer &Server()
{
    return SharedPostgres::server();
}

class JournalLimitsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::freshDatabase();
        QString error;
        ASSERT_TRUE(Server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();
    }
    static QString AsSuperuser(const QString &sql)
    {
        QString output, error;
        EXPECT_TRUE(Server().psql(sql, &error, &output, s_database)) << error.toStdString();
        return output.trimmed();
    }
    static inline QString s_database;
};

// A setting as a session of the role sees it at its start.
struct RoleSetting {
    const char *name;
    const char *role;
    const char *setting;
    const char *expected;
};

void PrintTo(const RoleSetting &s, std::ostream *os)
{
    *os << s.name;
}

const RoleSetting RoleSettings[] = {
    {"PcStatementTimeout", "testmark_pc", "statement_timeout", "15s"},
    {"PcIdleTransactionTimeout", "testmark_pc", "idle_in_transaction_session_timeout", "30s"},
    {"PcTemporaryFiles", "testmark_pc", "temp_file_limit", "64MB"},
    {"PcRefusalsLoggedWithoutTheirValues", "testmark_pc", "log_min_error_statement", "panic"},
};

class JournalRoleSettings : public JournalLimitsTest, public testing::WithParamInterface<RoleSetting> { };

TEST_P(JournalRoleSettings, ASessionOfTheRoleStartsWithIt)
{
    const RoleSetting &s = GetParam();
    QString output, error;
    ASSERT_TRUE(Server().psql(QStringLiteral("SHOW %1").arg(QString::fromLatin1(s.setting)), &error, &output,
        s_database, QString::fromLatin1(s.role)))
        << error.toStdString();
    EXPECT_EQ(output.trimmed().toStdString(), s.expected);
}

INSTANTIATE_TEST_SUITE_P(Roles, JournalRoleSettings, testing::ValuesIn(RoleSettings),
    [](const testing::TestParamInfo<RoleSetting> &info) { return std::string(info.param.name); });

// The PC role may fill the server's sessions but ten: a student who opens all it may still leaves the
// teachers theirs.
TEST_F(JournalLimitsTest, ThePcsSessionsLeaveTheTeachersTheirs)
{
    const int limit
        = AsSuperuser(QStringLiteral("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'testmark_pc'"))
              .toInt();
    const int sessions = AsSuperuser(QStringLiteral("SELECT current_setting('max_connections')::int - "
                                                    "current_setting('superuser_reserved_connections')::int"))
                             .toInt();
    ASSERT_GT(limit, 0);
    EXPECT_EQ(limit, std::max(sessions - 10, 1));

    std::vector<std::unique_ptr<JournalReader>> held;
    for (int i = 0; i < limit; ++i) {
        held.push_back(std::make_unique<JournalReader>(Server().uri(s_database, PcRole)));
        ASSERT_TRUE(held.back()->isOpen()) << i << ": " << held.back()->error().toStdString();
    }
    const JournalReader oneMore(Server().uri(s_database, PcRole));
    EXPECT_FALSE(oneMore.isOpen());
    const JournalReader teacher(Server().uri(s_database, TeacherRole));
    EXPECT_TRUE(teacher.isOpen()) << teacher.error().toStdString();
}

// A student who holds a transaction open around the function, under the id of an attempt that is still
// to be delivered, blocks that delivery only for the function's lock wait: it fails and is tried again,
// and goes in once the transaction is gone.
TEST_F(JournalLimitsTest, AHeldTransactionDelaysAnotherPcsDeliveryOnlyBriefly)
{
    const JournalAttempt attempt = Honest(QString(64, QLatin1Char('e')));
    JournalReader holder(Server().uri(s_database, PcRole));
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    ASSERT_TRUE(holder.db().transaction());
    {
        JournalAttempt forged = attempt;
        forged.answers = {{1, 1, 0, false}};
        QSqlQuery query(holder.db());
        ASSERT_TRUE(query.exec(QStringLiteral("SET statement_timeout = 0")));
        ASSERT_TRUE(query.exec(QStringLiteral("SET idle_in_transaction_session_timeout = 0")));
        query.prepare(QStringLiteral("SELECT submit_attempt(?, ?, ?, ?, ?, 1, 0, 0, 2, 1, ?, 'pc-9', "
                                     "'other', '1.0', 1, ?::integer[])"));
        query.addBindValue(forged.id);
        query.addBindValue(forged.startedAt);
        query.addBindValue(forged.finishedAt);
        query.addBindValue(forged.student);
        query.addBindValue(forged.className);
        query.addBindValue(forged.testSha256);
        query.addBindValue(QStringLiteral("{{1,1,0,0}}"));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    JournalReader pc(Server().uri(s_database, PcRole));
    ASSERT_TRUE(pc.isOpen()) << pc.error().toStdString();
    QString error;
    EXPECT_EQ(ServerRows::Submit(pc.db(), attempt, &error), ServerRows::Submitted::Failed);
    EXPECT_FALSE(error.isEmpty());

    holder.db().rollback();
    EXPECT_EQ(ServerRows::Submit(pc.db(), attempt, &error), ServerRows::Submitted::Inserted)
        << error.toStdString();
}

// One attempt at or beyond what the server takes: the PC does not send one beyond, and the server, called
// with it all the same, refuses it before it writes anything.
struct Bound {
    const char *name;
    std::function<void(JournalAttempt &)> change;
    bool taken;
};

void PrintTo(const Bound &b, std::ostream *os)
{
    *os << b.name;
}

JournalAttempt Answering(int answers)
{
    JournalAttempt a = Honest(QString());
    a.finished = false;
    a.answers.clear();
    for (int i = 1; i <= answers; ++i)
        a.answers.append({i, 0, 0, true});
    a.questionCount = a.correctCount = 0;
    a.testQuestions = 0;
    a.percent = a.mark = std::nullopt;
    return a;
}

const Bound Bounds[] = {
    {"OneAnswerTooMany", [](JournalAttempt &a) { a = Answering(AttemptFields::MaxAnswers + 1); }, false},
    {"NameOfWideCharactersAtTheLimit",
        [](JournalAttempt &a) {
            a.student = QString::fromUcs4(
                std::u32string(AttemptFields::MaxName, U'\U0001F600').c_str(), AttemptFields::MaxName);
        },
        true},
    {"NameOneTooLong",
        [](JournalAttempt &a) { a.student = QString(AttemptFields::MaxName + 1, QChar(0x0436)); }, false},
    {"ClassOneTooLong",
        [](JournalAttempt &a) { a.className = QString(AttemptFields::MaxName + 1, QLatin1Char('x')); },
        false},
    {"HostAtTheLimit", [](JournalAttempt &a) { a.host = QString(AttemptFields::MaxLabel, QLatin1Char('h')); },
        true},
    {"AccountOneTooLong",
        [](JournalAttempt &a) { a.osUser = QString(AttemptFields::MaxLabel + 1, QLatin1Char('u')); }, false},
    {"VersionOneTooLong",
        [](JournalAttempt &a) { a.programVersion = QString(AttemptFields::MaxLabel + 1, QLatin1Char('1')); },
        false},
};

class JournalBounds : public JournalLimitsTest, public testing::WithParamInterface<Bound> { };

TEST_P(JournalBounds, ThePcAndTheServerDrawTheSameLine)
{
    JournalAttempt attempt = Honest(QString());
    GetParam().change(attempt);
    JournalReader pc(Server().uri(s_database, PcRole));
    ASSERT_TRUE(pc.isOpen()) << pc.error().toStdString();
    const bool taken = GetParam().taken;
    EXPECT_EQ(AttemptFields::OverLimits(attempt).isEmpty(), taken);
    if (taken) {
        QString error;
        EXPECT_EQ(ServerRows::Submit(pc.db(), attempt, &error), ServerRows::Submitted::Inserted)
            << error.toStdString();
        return;
    }
    QSqlQuery query(pc.db());
    ASSERT_TRUE(query.prepare(AttemptFields::CallSubmit()));
    AttemptFields::Bind(query, attempt, AttemptFields::Columns::Current);
    query.addBindValue(AttemptFields::AnswerArray(attempt.answers));
    EXPECT_FALSE(query.exec());
    EXPECT_EQ(query.lastError().nativeErrorCode().toStdString(), "22023");
    EXPECT_EQ(AsSuperuser(QStringLiteral("SELECT count(*) FROM attempts WHERE id = '%1'").arg(attempt.id)),
        QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Attempts, JournalBounds, testing::ValuesIn(Bounds),
    [](const testing::TestParamInfo<Bound> &info) { return std::string(info.param.name); });

// One address gets a budget of stored rows an hour: a flood from it is told "later" (to be sent again,
// never set aside), while one attempt alone, however large, and a repeated delivery always go in.
TEST(JournalBudget, OneAddressIsToldToWaitOnceItsHourIsFull)
{
    const QString database = SharedPostgres::freshDatabase();
    QString error;
    ASSERT_TRUE(Server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database))
        << error.toStdString();
    const std::optional<JournalUri> uri = JournalUri::Parse(Server().tcpUriText(database, PcRole), &error);
    ASSERT_TRUE(uri) << error.toStdString();
    JournalReader pc(*uri);
    ASSERT_TRUE(pc.isOpen()) << pc.error().toStdString();

    // The largest attempt the server takes, more than half the budget.
    const JournalAttempt largest = Answering(AttemptFields::MaxAnswers);
    JournalAttempt another = largest;
    another.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(ServerRows::Submit(pc.db(), largest, &error), ServerRows::Submitted::Inserted)
        << error.toStdString();
    EXPECT_EQ(ServerRows::Submit(pc.db(), another, &error), ServerRows::Submitted::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("позже"))) << error.toStdString();
    EXPECT_EQ(ServerRows::Submit(pc.db(), Honest(QString()), &error), ServerRows::Submitted::Inserted)
        << "what still fits goes in: " << error.toStdString();
    EXPECT_EQ(ServerRows::Submit(pc.db(), largest, &error), ServerRows::Submitted::AlreadyThere)
        << error.toStdString();

    // An hour later.
    ASSERT_TRUE(Server().psql(QStringLiteral("UPDATE attempts SET received_at = '2000-01-01T00:00:00.000Z'"),
        &error, nullptr, database))
        << error.toStdString();
    EXPECT_EQ(ServerRows::Submit(pc.db(), another, &error), ServerRows::Submitted::Inserted)
        << error.toStdString();
}

} // namespace
