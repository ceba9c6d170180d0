// The checker as a Windows program among others.
#include "CheckerCommand.h"

#include <windows.h>

namespace {

// Another program holds "Тест.txt" open without sharing it (an archiver, some editors): the checker, a
// process of its own, says why at once instead of waiting for the file.
TEST(CheckerCommandWindows, AFileHeldByAnotherProgramIsReportedAtOnce)
{
    TemporaryCurrentFolder folder;
    WriteTestFile("&Q\r\n#5 a\r\n$\r\n");
    const HANDLE held = ::CreateFileW(NativePath(TestFileNames[0]).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
    const CheckRun run = RunCheck({});
    ::CloseHandle(held);
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(
        run.err.startsWith(QString::fromUtf8("testmark-check: Не удалось открыть файл теста «Тест.txt»: "
                                             "файл открыт в другой программе, и она не даёт его читать (")))
        << run.err.toStdString();
}

} // namespace
