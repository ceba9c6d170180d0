// Ten thousand tests in a row in one process, as the windows run them: no open file and no memory may pile
// up.

#include "AppFixture.h"
#include "ProcessFigures.h"

#include <iostream>

namespace {

void Report(const char *what, long value)
{
    std::cout << "[ figures  ] " << what << ": " << value << "\n";
}

} // namespace

TEST_F(AppTest, TenThousandTestsInARowHoldNoMoreFilesOrMemory)
{
    WriteTestFile("&2 + 2 = ?\r\n#1 3\r\n#5 4\r\n$\r\n&3 + 3 = ?\r\n#5 6\r\n#1 7\r\n#1 8\r\n$\r\n");
    Form1->Show();
    const auto oneTest = [](int test) {
        Click(Form1->Button2); // the test window opens and the test starts
        ASSERT_TRUE(Form2->isVisible());
        Answer(1);
        Answer(test % 3); // right every third test
        ASSERT_TRUE(Form3->isVisible());
        Form2->close(); // closing the test window only hides it
        Form3->hide(); // closing the results would end the program
        QCoreApplication::processEvents();
    };
    for (int test = 0; test < 100; ++test) // what Qt sets up once for itself is in place after these
        oneTest(test);
    const long filesBefore = ProcessFigures::OpenFiles();
    const long memoryBeforeKb = ProcessFigures::ResidentKb();
    const int tests = 10'000;
    for (int test = 100; test < tests; ++test) {
        oneTest(test);
        if (HasFatalFailure())
            return;
        if (test == 1'000) {
            Report("resident after 1,000 tests, kB", ProcessFigures::ResidentKb());
        }
    }
    const long memoryAfterKb = ProcessFigures::ResidentKb();
    Report("tests", tests);
    Report("open files after 100 tests", filesBefore);
    Report("open files after 10,000 tests", ProcessFigures::OpenFiles());
    Report("resident after 100 tests, kB", memoryBeforeKb);
    Report("resident after 10,000 tests, kB", memoryAfterKb);
    Report("peak resident, kB", ProcessFigures::StatusKb("VmHWM"));
    EXPECT_EQ(ProcessFigures::OpenFiles(), filesBefore);
    EXPECT_LT(memoryAfterKb - memoryBeforeKb, 8 * 1024);
    EXPECT_EQ(QuestionCount, 2);
    EXPECT_EQ(CorrectCount, (tests - 1) % 3 == 0 ? 2 : 1); // the last test chose the right second option
    EXPECT_TRUE(m_boxes.Texts.empty());
}
