// Test files far larger than any teacher writes, fed as generated streams: the reader keeps reading lazily
// with flat memory, and cuts an endless line into 199-byte pieces.

#include "AppFixture.h"
#include "GeneratedStream.h"
#include "ProcessFigures.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

namespace {

// Starts a test as the test window does, then lets it go on over `stream` instead of the rest of the file.
bool StartTestOn(const GeneratedStream &stream)
{
    WriteTestFile("$\n"); // a lone end line: the first "question" is over after one line
    EXPECT_TRUE(StartTest());
    EXPECT_EQ(QuestionCount, 0);
    TestFile->Attach(stream.Open());
    return LoadQuestion();
}

constexpr long FlatMemoryKb = 16 * 1024; // what a run may add once it is under way: allocator noise

void Report(const char *what, long valueKb)
{
    std::cout << "[ figures  ] " << what << ": " << valueKb << " kB\n";
}

} // namespace

// 1 GB, one question per 100 bytes: ten million questions asked and answered with flat memory.
TEST_F(AppTest, GigabyteFileIsReadLazilyWithFlatMemory)
{
    const std::string question = "&" + std::string(86, 'q') + "\n#1 a\n#5 b\n$\n";
    ASSERT_EQ(question.size(), 100u);
    const std::int64_t questions = 10'000'000;
    const GeneratedStream stream("", question, questions, "");
    TRadioGroup *display = Form2->RadioGroup1;

    long startedKb = 0;
    std::int64_t asked = 0;
    for (bool more = StartTestOn(stream); more; more = LoadQuestion()) {
        if (asked++ == 100'000)
            startedKb = ProcessFigures::ResidentKb();
        ASSERT_EQ(display->Items->Count(), 2);
        display->ItemIndex = static_cast<int>(asked % 2); // every other answer is right
        JudgeAnswer();
    }
    const long endKb = ProcessFigures::ResidentKb();
    Report("resident after 100,000 questions", startedKb);
    Report("resident after 10,000,000 questions", endKb);
    Report("peak resident", ProcessFigures::StatusKb("VmHWM"));
    EXPECT_EQ(asked, questions);
    EXPECT_EQ(QuestionCount, questions);
    EXPECT_EQ(CorrectCount, questions / 2);
    EXPECT_LT(endKb - startedKb, FlatMemoryKb);
}

// 100 MB without a single line break: read in 199-byte pieces, each a line of its own. The pieces are laid
// out so that a question, its option and its end line each fill one piece exactly; a piece cut one byte off
// would mix them up and change every count.
TEST_F(AppTest, HundredMegabyteLineIsReadInPieces)
{
    const std::string questionPiece = "&" + std::string(198, 'q');
    const std::string optionPiece = "#5 " + std::string(196, 'o');
    const std::string endPiece = "$" + std::string(198, ' ');
    const std::string unit = questionPiece + optionPiece + endPiece;
    const std::int64_t questions = 100'000'000 / static_cast<std::int64_t>(unit.size()) + 1;
    const GeneratedStream stream("", unit, questions, "");
    ASSERT_GE(stream.Size(), 100'000'000u);
    TRadioGroup *display = Form2->RadioGroup1;

    const long beforeKb = ProcessFigures::ResidentKb();
    std::int64_t asked = 0;
    for (bool more = StartTestOn(stream); more; more = LoadQuestion(), ++asked) {
        ASSERT_EQ(display->Caption().Bytes(), questionPiece.substr(1)) << "question " << asked;
        ASSERT_EQ(display->Items->Count(), 1);
        ASSERT_EQ(display->Items->Strings(0).Bytes(), optionPiece.substr(3));
        display->ItemIndex = 0;
        JudgeAnswer();
    }
    Report("resident growth over the 100 MB line", ProcessFigures::ResidentKb() - beforeKb);
    EXPECT_EQ(asked, questions);
    EXPECT_EQ(QuestionCount, questions);
    EXPECT_EQ(CorrectCount, questions);
    EXPECT_LT(ProcessFigures::ResidentKb() - beforeKb, FlatMemoryKb);
}

// 100 MB of "#" lines in one block: fifty million options, of which the display keeps a bounded number.
TEST_F(AppTest, FiftyMillionOptionsInOneBlockKeepMemoryBounded)
{
    const std::int64_t options = 50'000'000;
    const GeneratedStream stream("&Many\n", "#\n", options, "#5 last\n$\n");
    TRadioGroup *display = Form2->RadioGroup1;

    const long beforeKb = ProcessFigures::ResidentKb();
    ASSERT_TRUE(StartTestOn(stream));
    const long growthKb = ProcessFigures::ResidentKb() - beforeKb;
    Report("resident growth for one block of 50,000,000 options", growthKb);
    EXPECT_EQ(OptionCount, options + 1);
    EXPECT_EQ(CorrectIndex, options);
    // The first MaxItems options, and the correct one after them.
    ASSERT_EQ(display->Items->Count(), TRadioGroup::MaxItems + 1);
    EXPECT_EQ(display->Items->Strings(TRadioGroup::MaxItems), "last"_ansi);
    EXPECT_LT(growthKb, 64 * 1024);

    display->ItemIndex = static_cast<int>(options);
    JudgeAnswer();
    EXPECT_FALSE(LoadQuestion());
    EXPECT_EQ(QuestionCount, 1);
    EXPECT_EQ(CorrectCount, 1);
}

