// What only POSIX systems have of the journal's places: the XDG folders of the environment. (The spool's
// modes: JournalSpoolAccessTest.cpp.)

#include "journal/JournalPlaces.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <map>

namespace {

// Sets variables for one case and gives them back afterwards.
class Environment {
public:
    // A null value means the variable did not exist, and it is removed again; one that was set but
    // empty is not null and goes back as empty.
    ~Environment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    void Set(const char *name, const QByteArray &value)
    {
        Save(name);
        qputenv(name, value);
    }
    void Unset(const char *name)
    {
        Save(name);
        qunsetenv(name);
    }

private:
    void Save(const char *name)
    {
        // Only the first save of a key counts, so a second change in the same case does not
        // replace the value from before it.
        if (!m_saved.count(name))
            m_saved[name] = qgetenv(name);
    }
    // The keys are the pointers themselves, so a name must outlive this object, as a string
    // literal does.
    std::map<const char *, QByteArray> m_saved;
};

TEST(JournalPlacesOfThisSystem, TheUsersFolderFirstAndTheMachinesFileWhateverTheEnvironmentSays)
{
    // The destructor restores the variables even when an ASSERT leaves the test early.
    Environment environment;
    environment.Set("XDG_CONFIG_HOME", "/nonexistent/config-home");
    environment.Set("XDG_CONFIG_DIRS", "/nonexistent/one:/nonexistent/two");
    const JournalPlaces places = JournalPlaces::ThisSystem();
    // One file for the config home and one for each of the two folders in XDG_CONFIG_DIRS: 1 + 2 =
    // 3.
    ASSERT_EQ(places.settings.size(), 3);
    EXPECT_EQ(places.settings.at(0).path, QStringLiteral("/nonexistent/config-home/testmark/testmark.conf"));
    EXPECT_EQ(places.settings.at(2).path, QStringLiteral("/nonexistent/two/testmark/testmark.conf"));
    EXPECT_EQ(places.machine.path, QStringLiteral("/etc/xdg/testmark/testmark.conf"));
    EXPECT_EQ(places.dropFolder, QStringLiteral("/var/spool/testmark"));
    EXPECT_TRUE(places.policy.path.isEmpty()) << "no policy on Linux: " << places.policy.path.toStdString();
}

TEST(JournalPlacesOfThisSystem, WithoutAHomeThereIsNoFolderOfTheUsers)
{
    Environment environment;
    environment.Unset("HOME");
    environment.Unset("XDG_DATA_HOME");
    EXPECT_TRUE(JournalPlaces::ThisSystem().data.isEmpty()) << "not /.local/share";
    // HOME is still unset here, so the data folder must come from XDG_DATA_HOME alone.
    environment.Set("XDG_DATA_HOME", "/nonexistent/data-home");
    EXPECT_EQ(JournalPlaces::ThisSystem().data, QStringLiteral("/nonexistent/data-home/testmark"));
}

} // namespace
