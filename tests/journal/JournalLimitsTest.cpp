// What one student with the PC role's login can take of the school's server, as the shipped setup file
// bounds it: sessions, time, disk and locks, on a real server set up as the administrator sets it up.

#include "HonestAttempt.h"
#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/ServerRows.h"

#include <QSqlError>
#include <gtest/gtest.h>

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

} // namespace
