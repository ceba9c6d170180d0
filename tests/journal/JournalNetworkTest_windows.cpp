// A sqlite: journal on another computer is refused with the reason and the way to a shared journal: SQLite's
// locks and write-ahead log do not hold on a share.

#include "SettingsPlaces.h"
#include "journal/JournalSettings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A case with refused set to false has to come out with a URI, so the table checks both that
// shares are turned away and that local paths are not.
struct NetworkCase {
    const char *name;
    const char *uri;
    bool refused;
};

void PrintTo(const NetworkCase &c, std::ostream *os)
{
    *os << c.name;
}

class JournalOnANetwork : public testing::TestWithParam<NetworkCase> {
protected:
    SettingsPlaces m_places;
};

TEST_P(JournalOnANetwork, IsRefusedWithTheWayToPostgresql)
{
    const NetworkCase &c = GetParam();
    // The path gets in through the machine's url setting alone, since no URI is passed as the
    // first argument.
    m_places.WriteMachine(QStringLiteral("url"), QString::fromUtf8(c.uri));
    const JournalChoice choice = ResolveJournal(std::nullopt, m_places.Places());
    if (!c.refused) {
        EXPECT_TRUE(choice.uri) << choice.error.toStdString();
        return;
    }
    EXPECT_FALSE(choice.uri);
    // All three refused spellings must show the same backslashed path: //server/share and
    // \\?\UNC\server\share both end up as server\share\journal.sqlite.
    for (const char *part : {"Журнал результатов не ведётся", "в сетевой папке", "сервер PostgreSQL",
             "postgresql://", "server\\share\\journal.sqlite"})
        EXPECT_TRUE(choice.error.contains(QString::fromUtf8(part)))
            << part << " in " << choice.error.toStdString();
    EXPECT_TRUE(choice.error.contains(m_places.MachineShown())) << choice.error.toStdString();
}

// Two leading backslashes do not decide the matter: \\?\UNC\server is a share, while \\?\C: is a
// disk of this PC.
const NetworkCase Network[] = {
    {"ShareWithBackslashes", "sqlite:\\\\server\\share\\journal.sqlite", true},
    {"ShareWithSlashes", "sqlite://server/share/journal.sqlite", true},
    {"ShareInLongForm", "sqlite:\\\\?\\UNC\\server\\share\\journal.sqlite", true},
    {"ThisPcsDisk", "sqlite:C:\\Журнал\\journal.sqlite", false},
    {"ThisPcsDiskInLongForm", "sqlite:\\\\?\\C:\\Журнал\\journal.sqlite", false},
    {"RelativeToTheCurrentFolder", "sqlite:journal.sqlite", false},
};

// GoogleTest builds the test's name from this, so names must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Paths, JournalOnANetwork, testing::ValuesIn(Network),
    [](const testing::TestParamInfo<NetworkCase> &info) { return std::string(info.param.name); });

} // namespace
