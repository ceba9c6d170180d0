#include "ShowRequest.h"

#include <windows.h>

ShowRequest StartupShowRequest()
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW))
        return ShowRequest::None;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return ShowRequest::Maximized;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
        return ShowRequest::Minimized;
    default:
        // SW_SHOWMINIMIZED activates the window as it minimizes it: not a request to start in the background.
        return ShowRequest::None;
    }
}
