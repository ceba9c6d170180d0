// The user logs off or Windows shuts down in the middle of a test: the program hears it as WM_ENDSESSION
// (a program without a console has no other word of it), and may be ended by the system at any moment once
// it has answered. So the attempt must be in the journal, broken off with its answers, by the time the
// program answers. The real start-up and windows in a child process, sent what Windows sends to every
// top-level window of a program.

#include "EndedChild.h"

#include <vector>
#include <windows.h>

namespace {

struct SessionEnd {
    const char *name;
    LPARAM why;
};

void PrintTo(const SessionEnd &e, std::ostream *os)
{
    *os << e.name;
}

std::vector<HWND> TopLevelWindows(DWORD process)
{
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search {process, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == search->process)
                search->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class JournalSessionEndTest : public testing::TestWithParam<SessionEnd> { };

TEST_P(JournalSessionEndTest, TheAttemptIsInTheJournalBeforeTheProgramAnswers)
{
    const EndedChild ended;
    QProcess child;
    child.setProcessEnvironment(ended.Environment());
    QString output;
    ASSERT_TRUE(ended.Start(child, &output))
        << output.toStdString() << child.readAllStandardError().toStdString();
    const std::vector<HWND> windows = TopLevelWindows(static_cast<DWORD>(child.processId()));
    ASSERT_FALSE(windows.empty()) << "the program has no window that hears of the session's end";

    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        ASSERT_NE(
            ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, GetParam().why, SMTO_BLOCK, 60000, &answer),
            0);
        EXPECT_EQ(answer, TRUE) << "the program refused to let the session end";
    }
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        // A window the program has closed meanwhile (the system's IME window of a thread that ended) is
        // no longer asked.
        if (!::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, GetParam().why, SMTO_BLOCK, 60000, &answer)) {
            EXPECT_FALSE(::IsWindow(window)) << "a window of the program did not answer within a minute";
        }
    }
    // Answered: the system ends the program now, whatever it was doing.
    child.kill();
    child.waitForFinished();
    ended.ExpectBrokenOff();
}

const SessionEnd SessionEnds[] = {
    {"LogOff", ENDSESSION_LOGOFF},
    {"ShutDown", 0},
};

INSTANTIATE_TEST_SUITE_P(SessionEnds, JournalSessionEndTest, testing::ValuesIn(SessionEnds),
    [](const testing::TestParamInfo<SessionEnd> &info) { return std::string(info.param.name); });

} // namespace
