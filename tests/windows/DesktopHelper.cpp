// What a Windows desktop does to a program from outside, for desktop.sh:
//   desktop_helper start SHOW PROGRAM    starts the program with a show request (the number of a SW_ value),
//   as
//                                        a shortcut set to "Развернуть" or "Свернуть" starts it (Wine's start
//                                        /min asks for another kind than Windows' does), and waits for its
//                                        end; the exit code is the program's
//   desktop_helper owner TITLE           prints the caption of the window that owns the visible window TITLE
//   desktop_helper state TITLE           prints hidden, minimized or shown for the top-level window TITLE
//   desktop_helper minimize TITLE        what the minimize box of the window does
//   desktop_helper restore TITLE         what a click on the window's taskbar button does when it is
//   minimized
// A title's window found among the visible ones first. Exit code 1: no such window.
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>

namespace {

HWND Find(const wchar_t *title)
{
    struct Search {
        const wchar_t *title;
        HWND visible = nullptr;
        HWND any = nullptr;
    } search {title};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            wchar_t caption[256] = {};
            ::GetWindowTextW(window, caption, 256);
            if (std::wcscmp(caption, search->title) != 0)
                return TRUE;
            if (::IsWindowVisible(window) && !search->visible)
                search->visible = window;
            if (!search->any)
                search->any = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.visible ? search.visible : search.any;
}

void PrintUtf8(const wchar_t *text)
{
    char bytes[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes - 1, nullptr, nullptr);
    std::printf("%s\n", bytes);
}

int Start(const wchar_t *show, const wchar_t *program)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(std::wcstol(show, nullptr, 10));
    std::wstring line = L"\"" + std::wstring(program) + L"\"";
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 3;
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc == 4 && std::wcscmp(argv[1], L"start") == 0)
        return Start(argv[2], argv[3]);
    if (argc != 3)
        return 2;
    const std::wstring command = argv[1];
    const HWND window = Find(argv[2]);
    if (!window)
        return 1;
    if (command == L"owner") {
        wchar_t caption[256] = {};
        if (const HWND owner = ::GetWindow(window, GW_OWNER))
            ::GetWindowTextW(owner, caption, 256);
        PrintUtf8(caption);
    } else if (command == L"state") {
        PrintUtf8(!::IsWindowVisible(window) ? L"hidden" : ::IsIconic(window) ? L"minimized" : L"shown");
    } else if (command == L"minimize") {
        ::SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (command == L"restore") {
        ::SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (command == L"rect") {
        RECT rect {};
        ::GetWindowRect(window, &rect);
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    } else if (command == L"close") {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        return 2;
    }
    return 0;
}
