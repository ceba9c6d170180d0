// What the reader meets only on POSIX: FIFOs, links, and a name in another encoding than UTF-8.
#include "AppFixture.h"
#include "UnopenableTestFile.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
