// Starts a program with a show request, as a shortcut set to "Развернуть" or "Свернуть" starts it (Wine's
// start /min asks for another kind of minimized window than Windows' does), and waits for its end.
// Usage: start_shown SHOW_COMMAND PROGRAM: the number of a SW_ value; the exit code is the program's.
#include <cwchar>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return 2;
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(std::wcstol(argv[1], nullptr, 10));
    std::wstring line = L"\"" + std::wstring(argv[2]) + L"\"";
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
