#include "SystemService.h"

#include <string>
#include <windows.h>

namespace {

// The dispatcher calls the service's main without a context of ours: one service per process.
std::wstring Name;
const std::function<int()> *Work = nullptr;
SERVICE_STATUS_HANDLE Status = nullptr;

void Report(DWORD state)
{
    SERVICE_STATUS status {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = NO_ERROR;
    ::SetServiceStatus(Status, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, LPVOID, LPVOID)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        Report(SERVICE_STOPPED);
        // The work holds nothing that a file on disk does not: it ends where it is, without the runtime's
        // cleanups racing the thread that still works.
        ::TerminateProcess(::GetCurrentProcess(), 0);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI Main(DWORD, LPWSTR *)
{
    Status = ::RegisterServiceCtrlHandlerExW(Name.c_str(), Control, nullptr);
    if (Status == nullptr)
        return;
    Report(SERVICE_RUNNING);
    const int code = (*Work)();
    if (code == 0) {
        Report(SERVICE_STOPPED);
        return;
    }
    // Not reported as stopped: the service manager takes the end for a failure and starts the service again.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
}

} // namespace

int RunSystemService(const QString &name, const std::function<int()> &work)
{
    Name = name.toStdWString();
    Work = &work;
    SERVICE_TABLE_ENTRYW table[] = {{Name.data(), Main}, {nullptr, nullptr}};
    if (::StartServiceCtrlDispatcherW(table))
        return 0;
    // Not started by the service manager (at a prompt, by a test): the work runs as it is.
    if (::GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT)
        return work();
    return 1;
}
