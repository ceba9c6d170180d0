// The administrator's test folder: the program enters it before reading its test, and stays where it was
// started when the policy names none or one that is not there.

#include "startup/PolicyTestFolder.h"
#include "SettingsPlaces.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FolderCase {
    const char *name;
    const char *written; // testfolder= of the policy, "@" standing for the test's own folder; nullptr: none
    bool entered;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.name;
}

class PolicyTestFolderEnter : public testing::TestWithParam<FolderCase> {
protected:
    PolicyTestFolderEnter()
        : m_started(QDir::currentPath())
    { }
    ~PolicyTestFolderEnter() override { QDir::setCurrent(m_started); }

    QString m_started;
    SettingsPlaces m_places;
    QTemporaryDir m_dir;
};

TEST_P(PolicyTestFolderEnter, TheProgramLooksWhereThePolicySays)
{
    const FolderCase &c = GetParam();
    ASSERT_TRUE(m_dir.isValid());
    const QString tests = m_dir.filePath(QStringLiteral("Тесты 7Б"));
    ASSERT_TRUE(QDir().mkpath(tests));
    if (c.written) {
        QString value = QString::fromUtf8(c.written);
        value.replace(QLatin1Char('@'), QDir::toNativeSeparators(tests));
        m_places.WritePolicyTop(QStringLiteral("testfolder"), value);
    }

    EXPECT_EQ(EnterPolicyTestFolder(m_places.Policy()), c.entered);
    EXPECT_EQ(QDir::current().canonicalPath(),
        c.entered ? QDir(tests).canonicalPath() : QDir(m_started).canonicalPath());
}

const FolderCase Folders[] = {
    {"NoneSet", nullptr, false},
    {"EmptyIsNone", "", false},
    {"AFolderThatIsThere", "@", true},
    {"SpacesAroundIt", "  @  ", true},
    {"AFolderThatIsNotThere", "@/нет такой", false},
};

INSTANTIATE_TEST_SUITE_P(Policy, PolicyTestFolderEnter, testing::ValuesIn(Folders),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

TEST(PolicyTestFolder, WithoutAPolicyPlaceNothingChanges)
{
    const QString started = QDir::currentPath();
    EXPECT_FALSE(EnterPolicyTestFolder(JournalPlaces::Settings {}));
    EXPECT_EQ(QDir::currentPath(), started);
}

} // namespace
