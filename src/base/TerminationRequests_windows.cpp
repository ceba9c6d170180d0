#include "base/TerminationRequests.h"

#include <QMetaObject>

#include <mutex>
#include <thread>
#include <windows.h>

namespace {

// The request's code: a console event's number plus one (Ctrl+C is event 0, and 0 is no request), or the
// session's end told by window message.
constexpr int SessionEnds = 0x100;
constexpr int ConsoleRequest(DWORD event)
{
    return static_cast<int>(event) + 1;
}
constexpr wchar_t WindowClass[] = L"testmark-session-end";

// The one object that takes requests now; the handlers run on threads of the system's.
std::mutex CurrentMutex;
TerminationRequests *Current = nullptr;
std::atomic<int> *CurrentRequest = nullptr;
// Set once the program has done what it must; a handler that has to keep the process alive until then
// waits for it. Never closed: a handler may still be waking up from it.
HANDLE Answered = nullptr;
// How long a handler keeps the system waiting. Windows shows a program that holds up a logoff or a shutdown
// for longer than about five seconds as preventing it, and ends a console program after as long: by then
// the attempt is in the spool, broken off, and what delivery has not sent yet goes from there later.
constexpr DWORD LongestAnswer = 4000;

// From a handler's thread: the first request goes to the event loop; true when it was taken there.
bool Take(int code)
{
    const std::lock_guard lock(CurrentMutex);
    if (!Current)
        return false;
    int none = 0;
    if (!CurrentRequest->compare_exchange_strong(none, code))
        return false;
    QMetaObject::invokeMethod(Current, "Arrived", Qt::QueuedConnection);
    return true;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // The program ends by itself; a second press ends it at once, as it would without us.
        return Take(ConsoleRequest(event)) ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process when this returns: not before the program has done what it must.
        if (!Take(ConsoleRequest(event)))
            return FALSE;
        ::WaitForSingleObject(Answered, LongestAnswer);
        return TRUE;
    default:
        return FALSE;
    }
}

// A program without a console hears of the user's logoff and of the shutdown only by WM_QUERYENDSESSION and
// WM_ENDSESSION to its top-level windows; once it has answered WM_ENDSESSION the system may end it at any
// moment. So the answer waits, on this window's own thread, until the program has done what it must, or
// for as long as the system lets it.
LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // wParam false: another program refused, and the session goes on.
        if (wParam) {
            Take(SessionEnds);
            ::WaitForSingleObject(Answered, LongestAnswer);
        }
        return 0;
    case WM_CLOSE:
        ::DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

struct TerminationRequests::Watch {
    bool consoleHandler = false;
    HWND window = nullptr;
    std::thread windowThread;
};

TerminationRequests::TerminationRequests(QObject *parent)
    : QObject(parent)
    , m_watch(std::make_unique<Watch>())
{
    {
        const std::lock_guard lock(CurrentMutex);
        if (Current)
            return;
        if (!Answered)
            Answered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!Answered)
            return;
        ::ResetEvent(Answered);
        Current = this;
        CurrentRequest = &m_request;
    }
    m_watch->consoleHandler = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    // A top-level window that is never shown (a message-only window gets no broadcasts), made and served on
    // a thread of its own, so that its answer can wait while the event loop's thread ends the program.
    HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!made)
        return;
    m_watch->windowThread = std::thread([watch = m_watch.get(), made] {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = OnSessionMessage;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = WindowClass;
        ::RegisterClassW(&windowClass); // fails harmlessly when an earlier object registered it
        watch->window = ::CreateWindowExW(
            0, WindowClass, WindowClass, WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
        ::SetEvent(made);
        if (!watch->window)
            return;
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    });
    ::WaitForSingleObject(made, INFINITE);
    ::CloseHandle(made);
}

TerminationRequests::~TerminationRequests()
{
    {
        const std::lock_guard lock(CurrentMutex);
        if (Current != this)
            return;
        Current = nullptr;
        CurrentRequest = nullptr;
    }
    // A handler still waiting lets the system go on.
    ::SetEvent(Answered);
    if (m_watch->consoleHandler)
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    if (m_watch->windowThread.joinable()) {
        if (m_watch->window)
            ::PostMessageW(m_watch->window, WM_CLOSE, 0, 0);
        m_watch->windowThread.join();
    }
}

void TerminationRequests::Arrived()
{
    // A second request ends the process at once, as it would without this object: the handlers no longer
    // take it (the request is set), and say so to the system.
    if (m_request != 0)
        emit requested();
}

void TerminationRequests::EndAsRequested()
{
    const int request = m_request;
    if (request == 0)
        return;
    ::SetEvent(Answered);
    // What the system does with Ctrl+C and Ctrl+Break in a program that does not handle them. After the
    // other requests the system itself ends the process, once their handlers have returned.
    if (request == ConsoleRequest(CTRL_C_EVENT) || request == ConsoleRequest(CTRL_BREAK_EVENT))
        ::ExitProcess(STATUS_CONTROL_C_EXIT);
}
