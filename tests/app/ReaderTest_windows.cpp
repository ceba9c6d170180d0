// What the reader meets on Windows: files held by other programs, and saved over while open.
#include "AppFixture.h"
#include "UnopenableTestFile.h"

#include <string>
#include <windows.h>

namespace {

// The file stays open without sharing while the test tries to start (an archiver or an editor that locks
// it): sharing is decided per open handle, so one of this process stands for the other program's.
HANDLE HeldExclusively = INVALID_HANDLE_VALUE;

class WindowsUnopenableTestFile : public UnopenableTestFile {
protected:
    void TearDown() override
    {
        if (HeldExclusively != INVALID_HANDLE_VALUE)
            ::CloseHandle(HeldExclusively);
        HeldExclusively = INVALID_HANDLE_VALUE;
        UnopenableTestFile::TearDown();
    }
};

TEST_P(WindowsUnopenableTestFile, RaisesAClearMessageAndLeavesNothingToChoose)
{
    ExpectAClearMessageAndNothingToChoose();
}

const UnopenableCase unopenableCases[] = {
    {"HeldOpenWithoutSharing",
        [] {
            WriteTestFile("&Q\n#5 a\n$\n");
            HeldExclusively = ::CreateFileW(NativePath(TestFileNames[0]).c_str(),
                GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(HeldExclusively, INVALID_HANDLE_VALUE);
        },
        "файл открыт в другой программе, и она не даёт его читать ("},
};

INSTANTIATE_TEST_SUITE_P(WindowsSituations, WindowsUnopenableTestFile, testing::ValuesIn(unopenableCases),
    [](const auto &info) { return std::string(info.param.name); });

// A teacher saves the file in place while a test runs, as Notepad saves (Windows refuses to rename another
// file over one that is open): the running test goes on, and the next test reads the new file.
TEST_F(AppTest, TestFileRewrittenWhileATestRuns)
{
    WriteTestFile("&Old one\n#5 a\n$\n&Old two\n#5 b\n$\n");
    ASSERT_TRUE(StartTest());
    WriteTestFile("&New\n#5 n\n$\n");
    JudgeAnswer();
    for (int asked = 1; LoadQuestion(); ++asked) {
        ASSERT_LT(asked, 3);
        JudgeAnswer();
    }
    ASSERT_TRUE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), "New"_ansi) << "the next test reads the new file";
}

} // namespace
