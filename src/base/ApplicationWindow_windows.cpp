#include "ApplicationWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <memory>
#include <set>
#include <utility>
#include <windows.h>

namespace {

constexpr wchar_t WindowClass[] = L"testmark-application";
// Posted to itself once it was activated: the activation goes on to the window the user last used.
constexpr UINT ActivateLast = WM_APP + 1;

HWND Window = nullptr;
HICON BigIcon = nullptr;
HICON SmallIcon = nullptr;
std::function<void()> CloseRequested;
std::function<void()> WhenRestored;
std::set<HWND> Adopted; // the windows it is to own

bool OwnedByApplication(HWND window)
{
    return Window && window && ::GetWindow(window, GW_OWNER) == Window;
}

void SetOwner(HWND window)
{
    ::SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Window));
}

// Qt gives a window without a transient parent no owner each time it shows it, and the taskbar gives a
// window that is unowned when it appears a button of its own: the owner is set again as the window is
// about to appear, after Qt. Windows minimizes an owned window to a stray caption on the desktop, without
// a button: the minimize box, the system menu's Minimize and Win+Down of any of the application's windows
// minimize the application instead.
class MinimizeToButton : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *result) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_SHOWWINDOW && msg->wParam && Adopted.count(msg->hwnd)
            && !::GetWindow(msg->hwnd, GW_OWNER))
            SetOwner(msg->hwnd);
        if (msg->message == WM_DESTROY)
            Adopted.erase(msg->hwnd);
        if (msg->message != WM_SYSCOMMAND || (msg->wParam & 0xFFF0) != SC_MINIMIZE
            || !OwnedByApplication(msg->hwnd))
            return false;
        ::ShowWindow(Window, SW_MINIMIZE);
        *result = 0;
        return true;
    }
};
std::unique_ptr<MinimizeToButton> Filter;

LRESULT CALLBACK OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Close in the taskbar button's menu closes the main window, which ends the program.
        if (CloseRequested)
            CloseRequested();
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && WhenRestored)
            std::exchange(WhenRestored, nullptr)();
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !::IsIconic(window))
            ::PostMessageW(window, ActivateLast, 0, 0);
        break;
    case ActivateLast: {
        const HWND last = ::GetLastActivePopup(window);
        if (last && last != window && ::IsWindowVisible(last))
            ::SetActiveWindow(last);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HICON MainIcon(int size)
{
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

} // namespace

bool CreateApplicationWindow(const QString &title, std::function<void()> closeRequested)
{
    if (Window)
        return true;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = OnMessage;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    ::RegisterClassW(&windowClass); // fails harmlessly when it was registered before
    // Of no size in the middle of the screen: it has a taskbar button and a system menu, and shows nothing.
    Window = ::CreateWindowExW(0, WindowClass, reinterpret_cast<const wchar_t *>(title.utf16()),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
        ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
        instance, nullptr);
    if (!Window)
        return false;
    BigIcon = MainIcon(::GetSystemMetrics(SM_CXICON));
    SmallIcon = MainIcon(::GetSystemMetrics(SM_CXSMICON));
    if (BigIcon)
        ::SendMessageW(Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BigIcon));
    if (SmallIcon)
        ::SendMessageW(Window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SmallIcon));
    CloseRequested = std::move(closeRequested);
    if (QCoreApplication *application = QCoreApplication::instance()) {
        Filter = std::make_unique<MinimizeToButton>();
        application->installNativeEventFilter(Filter.get());
    }
    return true;
}

void DestroyApplicationWindow()
{
    if (!Window)
        return;
    if (Filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(Filter.get());
    Filter.reset();
    ::DestroyWindow(std::exchange(Window, nullptr));
    for (HICON *icon : {&BigIcon, &SmallIcon}) {
        if (*icon)
            ::DestroyIcon(std::exchange(*icon, nullptr));
    }
    CloseRequested = nullptr;
    WhenRestored = nullptr;
    Adopted.clear();
}

void OwnByApplicationWindow(std::uintptr_t window)
{
    const HWND handle = reinterpret_cast<HWND>(window);
    if (!Window || !handle)
        return;
    Adopted.insert(handle);
    if (!::GetWindow(handle, GW_OWNER))
        SetOwner(handle);
}

void ShowApplicationWindow(bool minimized, std::function<void()> restored)
{
    if (!Window)
        return;
    if (minimized && !::IsWindowVisible(Window)) {
        WhenRestored = std::move(restored);
        ::ShowWindow(Window, SW_SHOWMINNOACTIVE);
    } else if (!::IsWindowVisible(Window)) {
        ::ShowWindow(Window, SW_SHOWNOACTIVATE);
    }
}
