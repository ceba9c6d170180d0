// The journal's setting found in its places, in their order, with the machine's and the policy's lock, on
// this system's kind of settings (files on Linux, the registry on Windows), in places of the test's own.

#include "journal/JournalSettings.h"
#include "SettingsPlaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// Every case runs against its own settings places and with TESTMARK_JOURNAL unset.
class JournalSettingsFixture {
protected:
    JournalSettingsFixture()
        : m_savedVariable(qgetenv("TESTMARK_JOURNAL"))
    {
        qunsetenv("TESTMARK_JOURNAL");
    }
    ~JournalSettingsFixture()
    {
        if (m_savedVariable.isNull())
            qunsetenv("TESTMARK_JOURNAL");
        else
            qputenv("TESTMARK_JOURNAL", m_savedVariable);
    }

    SettingsPlaces m_places;
    QByteArray m_savedVariable;
};

// One row of the order: what is set where, and which setting wins. nullptr: not set there.
struct OrderCase {
    const char *name;
    const char *option;
    const char *variable;
    const char *user;
    const char *machine;
    const char *locked; // the machine's locked=
    bool viewer; // the teacher's viewer, which ignores the lock
    const char *expected; // the URI that counts; nullptr: no journal
    const char *policy; // the administrator's policy's url=
    const char *policyLocked; // and its locked=
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalSettingsOrder : public JournalSettingsFixture, public testing::TestWithParam<OrderCase> { };

TEST_P(JournalSettingsOrder, FirstFoundWinsUnlessTheMachineOrThePolicyLocks)
{
    const OrderCase &c = GetParam();
    if (c.variable)
        qputenv("TESTMARK_JOURNAL", c.variable);
    if (c.user)
        m_places.WriteUser(QStringLiteral("url"), QString::fromUtf8(c.user));
    if (c.machine)
        m_places.WriteMachine(QStringLiteral("url"), QString::fromUtf8(c.machine));
    if (c.locked)
        m_places.WriteMachine(QStringLiteral("locked"), QString::fromUtf8(c.locked));
    if (c.policy)
        m_places.WritePolicy(QStringLiteral("url"), QString::fromUtf8(c.policy));
    if (c.policyLocked)
        m_places.WritePolicy(QStringLiteral("locked"), QString::fromUtf8(c.policyLocked));
    const std::optional<QString> option
        = c.option ? std::optional(QString::fromUtf8(c.option)) : std::optional<QString>();
    const JournalPlaces places = c.viewer ? m_places.Places().WithoutLock() : m_places.Places();

    const JournalChoice choice = ResolveJournal(option, places);
    EXPECT_TRUE(choice.error.isEmpty()) << choice.error.toStdString();
    if (!c.expected) {
        EXPECT_FALSE(choice.uri) << choice.uri->Display().toStdString();
        return;
    }
    ASSERT_TRUE(choice.uri);
    EXPECT_EQ(choice.uri->Display(), QString::fromUtf8(c.expected));
}

constexpr const char *Option = "sqlite:/option.sqlite";
constexpr const char *Variable = "sqlite:/variable.sqlite";
constexpr const char *User = "sqlite:/user.sqlite";
constexpr const char *Machine = "postgresql://testmark_pc@school/testmark";
constexpr const char *Policy = "postgresql://testmark_pc@district/testmark";

const OrderCase Order[] = {
    {"NothingSet", nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr, nullptr},
    {"MachineAlone", nullptr, nullptr, nullptr, Machine, nullptr, false, Machine, nullptr, nullptr},
    {"UserBeforeMachine", nullptr, nullptr, User, Machine, nullptr, false, User, nullptr, nullptr},
    {"VariableBeforeUser", nullptr, Variable, User, Machine, nullptr, false, Variable, nullptr, nullptr},
    {"OptionFirst", Option, Variable, User, Machine, nullptr, false, Option, nullptr, nullptr},
    {"EmptyValuesCountAsNotSet", nullptr, "", "", Machine, nullptr, false, Machine, nullptr, nullptr},
    {"LockedMachineWinsOverEverything", Option, Variable, User, Machine, "true", false, Machine, nullptr,
        nullptr},
    {"LockedWithoutAJournalMeansNone", Option, Variable, User, nullptr, "yes", false, nullptr, nullptr,
        nullptr},
    {"LockedAsOne", Option, nullptr, nullptr, Machine, "1", false, Machine, nullptr, nullptr},
    {"NoIsNoLock", Option, nullptr, nullptr, Machine, "no", false, Option, nullptr, nullptr},
    {"FalseIsNoLock", Option, nullptr, nullptr, Machine, "false", false, Option, nullptr, nullptr},
    {"ZeroIsNoLock", Option, nullptr, nullptr, Machine, "0", false, Option, nullptr, nullptr},
    {"EmptyIsNoLock", Option, nullptr, nullptr, Machine, "", false, Option, nullptr, nullptr},
    {"MisspeltIsNoLock", nullptr, nullptr, User, Machine, "ture", false, User, nullptr, nullptr},
    {"TheViewerIgnoresTheLock", nullptr, nullptr, User, Machine, "true", true, User, nullptr, nullptr},
    {"TheViewerStillReadsTheMachines", nullptr, nullptr, nullptr, Machine, "true", true, Machine, nullptr,
        nullptr},
    {"PolicyBeforeUser", nullptr, nullptr, User, Machine, nullptr, false, Policy, Policy, nullptr},
    {"OptionBeforeAnUnlockedPolicy", Option, Variable, User, nullptr, nullptr, false, Option, Policy,
        nullptr},
    {"LockedPolicyWinsOverEverything", Option, Variable, User, Machine, "true", false, Policy, Policy, "1"},
    {"LockedPolicyWithoutAJournalTakesTheMachines", Option, Variable, User, Machine, nullptr, false, Machine,
        nullptr, "true"},
    {"LockedMachineTakesThePolicysJournal", Option, nullptr, User, Machine, "true", false, Policy, Policy,
        nullptr},
    {"TheViewerIgnoresThePolicysLock", Option, nullptr, User, Machine, nullptr, true, Option, Policy, "true"},
    {"TheViewerReadsThePolicyFirst", nullptr, nullptr, User, Machine, nullptr, true, Policy, Policy, "true"},
};

INSTANTIATE_TEST_SUITE_P(Places, JournalSettingsOrder, testing::ValuesIn(Order),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Where the test comes from (source= of the group test): read where the journal's url= is, in its order, and
// held by the same lock. nullptr: not set there.
struct SourceCase {
    const char *name;
    const char *user;
    const char *machine;
    const char *policy;
    const char *locked; // the machine's locked=
    const char *policyLocked; // the policy's locked=
    const char *expected; // the source that counts; nullptr: none
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class TestSourceOrder : public JournalSettingsFixture, public testing::TestWithParam<SourceCase> { };

TEST_P(TestSourceOrder, ReadAsTheJournalsSettingUnderTheSameLock)
{
    const SourceCase &c = GetParam();
    if (c.user)
        m_places.WriteUserSource(QString::fromUtf8(c.user));
    if (c.machine)
        m_places.WriteMachineSource(QString::fromUtf8(c.machine));
    if (c.policy)
        m_places.WritePolicySource(QString::fromUtf8(c.policy));
    if (c.locked)
        m_places.WriteMachine(QStringLiteral("locked"), QString::fromUtf8(c.locked));
    if (c.policyLocked)
        m_places.WritePolicy(QStringLiteral("locked"), QString::fromUtf8(c.policyLocked));
    // A journal's url= beside it changes nothing of where the source is read.
    m_places.WriteUser(QStringLiteral("url"), QStringLiteral("sqlite:/user.sqlite"));

    const std::optional<JournalSetting> source = FindTestSource(m_places.Places());
    if (!c.expected) {
        EXPECT_FALSE(source) << source->text.toStdString();
        return;
    }
    ASSERT_TRUE(source);
    EXPECT_EQ(source->text, QString::fromUtf8(c.expected));
    EXPECT_EQ(source->locked, c.locked != nullptr || c.policyLocked != nullptr);
}

const SourceCase Sources[] = {
    {"NothingSet", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"MachineAlone", nullptr, "server", nullptr, nullptr, nullptr, "server"},
    {"UserBeforeMachine", "file", "server", nullptr, nullptr, nullptr, "file"},
    {"EmptyUserCountsAsNotSet", "", "server", nullptr, nullptr, nullptr, "server"},
    {"PolicyBeforeUser", "file", nullptr, "server", nullptr, nullptr, "server"},
    {"LockedMachineIgnoresTheUser", "file", "server", nullptr, "true", nullptr, "server"},
    {"LockedMachineWithoutASourceIgnoresTheUser", "server", nullptr, nullptr, "true", nullptr, nullptr},
    {"LockedPolicyIgnoresTheUser", "file", "server", nullptr, nullptr, "yes", "server"},
    {"LockedPolicysSourceFirst", "file", "file", "server", "true", nullptr, "server"},
};

INSTANTIATE_TEST_SUITE_P(Places, TestSourceOrder, testing::ValuesIn(Sources),
    [](const testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.name); });

class JournalSettingsTest : public JournalSettingsFixture, public testing::Test { };

TEST_F(JournalSettingsTest, AMachinesServerSettingIsParsedWhole)
{
    m_places.WriteMachine(QStringLiteral("url"),
        QStringLiteral("postgresql://pc@school-server:5433/journal?host=/var/run/postgresql"));
    const JournalChoice choice = ResolveJournal(std::nullopt, m_places.Places());
    ASSERT_TRUE(choice.uri);
    EXPECT_EQ(choice.uri->kind, JournalUri::Kind::Postgresql);
    EXPECT_EQ(choice.uri->host, QStringLiteral("school-server"));
    EXPECT_EQ(choice.uri->port, 5433);
    EXPECT_EQ(choice.uri->database, QStringLiteral("journal"));
    EXPECT_EQ(choice.uri->socketDir, QStringLiteral("/var/run/postgresql"));
}

TEST_F(JournalSettingsTest, BadSettingIsARussianMessageNamingWhereItCameFrom)
{
    qputenv("TESTMARK_JOURNAL", "mysql://pc:secret@host/journal");
    JournalChoice choice = ResolveJournal(std::nullopt, m_places.Places());
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.startsWith(QStringLiteral("Журнал результатов не ведётся")))
        << choice.error.toStdString();
    EXPECT_TRUE(choice.error.contains(QStringLiteral("TESTMARK_JOURNAL")));
    EXPECT_FALSE(choice.error.contains(QStringLiteral("secret")));

    choice = ResolveJournal(QString(), m_places.Places()); // a bare "--journal"
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.contains(QStringLiteral("--journal")));

    qunsetenv("TESTMARK_JOURNAL");
    m_places.WriteMachine(QStringLiteral("url"), QStringLiteral("postgresql://pc:secret@host"));
    choice = ResolveJournal(std::nullopt, m_places.Places());
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.contains(m_places.MachineShown())) << choice.error.toStdString();
    EXPECT_FALSE(choice.error.contains(QStringLiteral("secret")));
}

// Every user of the PC can read a process's arguments: a password there is refused, elsewhere taken.
TEST_F(JournalSettingsTest, APasswordOnTheCommandLineIsRefusedWithWhereToPutIt)
{
    const JournalChoice choice = ResolveJournal(
        QStringLiteral("postgresql://testmark_pc:s3cret@school/testmark"), m_places.Places());
    EXPECT_FALSE(choice.uri);
    EXPECT_TRUE(choice.error.startsWith(QStringLiteral("Журнал результатов не ведётся")))
        << choice.error.toStdString();
    const JournalPlaceNames &names = JournalPlaceNames::ThisSystem();
    EXPECT_TRUE(choice.error.contains(names.passwordFile)) << choice.error.toStdString();
    EXPECT_TRUE(choice.error.contains(names.setting)) << choice.error.toStdString();
    EXPECT_FALSE(choice.error.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(
        ResolveJournal(QStringLiteral("postgresql://testmark_pc@school/testmark"), m_places.Places()).uri);

    qputenv("TESTMARK_JOURNAL", "postgresql://testmark_pc:s3cret@school/testmark");
    EXPECT_TRUE(ResolveJournal(std::nullopt, m_places.Places()).uri) << "the environment is the user's own";
}

TEST_F(JournalSettingsTest, ABareSqliteIsTheFileInTheUsersFolder)
{
    JournalPlaces places = m_places.Places();
    places.data = QStringLiteral("/nonexistent/data-home/testmark");
    const JournalChoice choice = ResolveJournal(QStringLiteral("sqlite:"), places);
    ASSERT_TRUE(choice.uri) << choice.error.toStdString();
    EXPECT_EQ(choice.uri->path, QStringLiteral("/nonexistent/data-home/testmark/journal.sqlite"));

    places.data.clear(); // a user without a home folder
    const JournalChoice none = ResolveJournal(QStringLiteral("sqlite:"), places);
    EXPECT_FALSE(none.uri);
    EXPECT_TRUE(none.error.contains(QStringLiteral("sqlite:"))) << none.error.toStdString();
}

} // namespace
