// What the reader meets only on POSIX: FIFOs, links, /proc, and a name in another encoding than UTF-8.
#include "AppFixture.h"
#include "UnopenableTestFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(AppTest, ManyTestsLeaveNoFileOpen)
{
    WriteTestFile("&One\n#5 a\n$\n&Two\n#5 b\n$\n");
    const auto openFiles
        = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    StartTest(); // whatever the toolkit opens once for itself is open from here on
    while (LoadQuestion()) { }
    const auto before = openFiles();
    for (int test = 0; test < 50; ++test) {
        ASSERT_TRUE(StartTest());
        if (test % 2 == 0) { // every other test runs to its end, the rest are abandoned
            JudgeAnswer();
            LoadQuestion();
            JudgeAnswer();
            LoadQuestion();
        }
    }
    StartTest();
    while (LoadQuestion()) { }
    EXPECT_EQ(openFiles(), before);
}

TEST_F(AppTest, TestFileUnderItsWindowsName)
{
    WriteTestFile("&Q\n#5 a\n$\n", TestFileNames[1]);
    ASSERT_TRUE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString("Q"));
    while (LoadQuestion()) { }
    std::remove(TestFileNames[1]); // Qt cannot remove a name that is not UTF-8 with the folder
}

TEST_P(UnopenableTestFile, RaisesAClearMessageAndLeavesNothingToChoose)
{
    ExpectAClearMessageAndNothingToChoose();
}

const UnopenableCase unopenableCases[] = {
    {"NamedPipe", [] { ASSERT_EQ(mkfifo(TestFileNames[0], 0644), 0); }, "не обычный файл"},
    {"LinkToAnEndlessDevice", [] { ASSERT_EQ(symlink("/dev/zero", TestFileNames[0]), 0); },
        "не обычный файл"},
    {"LinkPointingNowhere", [] { ASSERT_EQ(symlink("nowhere.txt", TestFileNames[0]), 0); },
        "такого файла нет"},
    {"LoopOfLinks", [] { ASSERT_EQ(symlink(TestFileNames[0], TestFileNames[0]), 0); },
        "ссылки на пути ведут по кругу ("},
};

INSTANTIATE_TEST_SUITE_P(PosixSituations, UnopenableTestFile, testing::ValuesIn(unopenableCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
