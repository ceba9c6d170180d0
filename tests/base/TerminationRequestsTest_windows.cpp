// The session's end reaches a program without a console as WM_ENDSESSION, and Windows shows a program whose
// answer is slow as preventing the logoff or the shutdown: the answer waits for the program only a few
// seconds, even when the program never says that it has done what it must.

#include "base/TerminationRequests.h"

#include <gtest/gtest.h>

#include <vector>
#include <windows.h>

namespace {

// The windows of this process that hear of the session's end.
std::vector<HWND> SessionWindows()
{
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
            if (owner == ::GetCurrentProcessId() && std::wstring(name) == L"testmark-session-end")
                reinterpret_cast<std::vector<HWND> *>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(TerminationRequests, TheSessionsEndIsAnsweredThoughTheProgramNeverEnds)
{
    TerminationRequests requests;
    const std::vector<HWND> windows = SessionWindows();
    ASSERT_EQ(windows.size(), 1u);
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(
                  windows[0], WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 60000, &answer),
        0);
    EXPECT_EQ(answer, TRUE);
    // Nothing here calls EndAsRequested(): the answer comes all the same, well within the guard's minute.
    EXPECT_NE(
        ::SendMessageTimeoutW(windows[0], WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 60000, &answer),
        0)
        << "the answer to WM_ENDSESSION waited a minute for the program";
    EXPECT_TRUE(requests.Received());
}

} // namespace
