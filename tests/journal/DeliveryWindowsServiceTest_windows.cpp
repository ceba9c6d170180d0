// testmark-deliver as the service manager runs it: registered, started as `net start` starts it, it sends
// what waits in the drop folder, and a stop ends it.

#include "DeliveryServiceTesting.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <windows.h>

namespace {

// As the package installs it: the service manager gives a service the system's environment, in which only the
// DLLs beside the program are found.
const QString StagedDeliverPath = QFileInfo(QStringLiteral(TESTMARK_STAGED_DELIVER_PATH)).absoluteFilePath();

// A service of the test's own, removed at the end whatever happened.
class TestService {
public:
    TestService(const QString &name, const QString &commandLine)
    {
        m_manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
        if (m_manager == nullptr)
            return;
        const std::wstring wideName = name.toStdWString();
        const std::wstring wideCommand = commandLine.toStdWString();
        m_service = ::CreateServiceW(m_manager, wideName.c_str(), wideName.c_str(), SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, wideCommand.c_str(),
            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~TestService()
    {
        if (m_service != nullptr) {
            Stop();
            ::DeleteService(m_service);
            ::CloseServiceHandle(m_service);
        }
        if (m_manager != nullptr)
            ::CloseServiceHandle(m_manager);
    }
    TestService(const TestService &) = delete;
    TestService &operator=(const TestService &) = delete;

    bool Registered() const { return m_service != nullptr; }
    bool Start() { return ::StartServiceW(m_service, 0, nullptr) != 0; }
    DWORD State()
    {
        SERVICE_STATUS status {};
        return ::QueryServiceStatus(m_service, &status) ? status.dwCurrentState : 0;
    }
    void Stop()
    {
        SERVICE_STATUS status {};
        if (State() != SERVICE_STOPPED)
            ::ControlService(m_service, SERVICE_CONTROL_STOP, &status);
    }

private:
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

class DeliveryWindowsServiceTest : public JournalFaultFixture { };

TEST_F(DeliveryWindowsServiceTest, StartedAsAServiceItDeliversTheDropFolderAndAStopEndsIt)
{
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    ASSERT_TRUE(LeaveAttempt(folder, QStringLiteral("Оставленный"), &error)) << error.toStdString();

    const QString name = QStringLiteral("testmark-deliver-test-") + QString::number(::GetCurrentProcessId());
    TestService service(name,
        Quoted(QDir::toNativeSeparators(StagedDeliverPath)) + QStringLiteral(" --service --journal ")
            + Quoted(server().uriText(m_target.database())) + QStringLiteral(" --folder ")
            + Quoted(QDir::toNativeSeparators(folder)));
    ASSERT_TRUE(service.Registered()) << "error " << ::GetLastError();
    ASSERT_TRUE(service.Start()) << "error " << ::GetLastError();
    EXPECT_TRUE(Eventually([&] { return service.State() == SERVICE_RUNNING; }))
        << "state " << service.State();
    EXPECT_TRUE(Eventually([&] { return onServer() == 1; }));
    EXPECT_TRUE(DropFolder::Waiting(folder).isEmpty());
    service.Stop();
    EXPECT_TRUE(Eventually([&] { return service.State() == SERVICE_STOPPED; }))
        << "state " << service.State();
}

} // namespace
