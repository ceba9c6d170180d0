/*
 * Checks what QuestionRecorder keeps of test files written as strings, in which "&" starts a
 * question line, "#1" a wrong option, "#5" a correct one and "$" ends a block. The table's cases
 * and the limit test go through QuestionRecorder::Read(), which hands over each finished block;
 * the last test installs a recorder as ReaderDisplay and drives the reader step by step. The
 * reader's state is global, so the display has to be back in place after each test.
 */
#include "reader/QuestionRecorder.h"
#include "MemoryTestFile.h"
#include "reader/TestReader.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// A block as a test states it: texts as plain strings.
struct Block {
    std::string caption;
    std::vector<std::string> options;
    int questionLines = 0;
    int optionLines = 0;
    // Counted from 0; -1 if the block has no correct option.
    int correct = -1;
    bool operator==(const Block &) const = default;
};

// GoogleTest finds this function through the argument's type and prints a failed comparison with
// it instead of raw bytes.
void PrintTo(const Block &block, std::ostream *out)
{
    *out << '"' << block.caption << "\" lines " << block.questionLines << '/' << block.optionLines
         << " correct " << block.correct << " options";
    for (const std::string &option : block.options)
        *out << " \"" << option << '"';
}

// Turns the recorder's AnsiString texts into std::string, so that a block can be compared with the
// table and printed.
Block Stated(const QuestionRecorder::Block &block)
{
    Block stated {block.caption.Bytes(), {}, block.questionLines, block.optionLines, block.correct};
    for (const AnsiString &option : block.options)
        stated.options.push_back(option.Bytes());
    return stated;
}

// The table fills the fields by position, so their order here must match its rows.
struct RecorderCase {
    const char *name;
    std::string file;
    std::vector<Block> asked;
    // Set if the file ends after option lines without a closing "$".
    std::optional<Block> cutOff;
    std::string captionAfterEnd;
    // Counted over the whole file, a cut-off block included.
    int questionLines;
};

void PrintTo(const RecorderCase &c, std::ostream *out)
{
    *out << c.name;
}

class RecorderRules : public testing::TestWithParam<RecorderCase> { };

// What the display holds as each block is asked, the block the end cut off and what stays after the end.
TEST_P(RecorderRules, KeepEachBlockAsTheDisplayShowsIt)
{
    const RecorderCase &c = GetParam();
    QuestionDisplay *const before = ReaderDisplay;
    std::vector<Block> asked;
    const QuestionRecorder::Ending ending = QuestionRecorder::Read(
        MemoryTestFile(c.file), [&](const QuestionRecorder::Block &block) { asked.push_back(Stated(block)); },
        AnsiString("Start"));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(ending.cutOff ? std::optional<Block>(Stated(*ending.cutOff)) : std::nullopt, c.cutOff);
    // After the end the caption alone remains; options, line counts and the correct option are
    // reset.
    EXPECT_EQ(Stated(ending.afterEnd), (Block {c.captionAfterEnd, {}, 0, 0, -1}));
    EXPECT_EQ(ending.questionLines, c.questionLines);
    EXPECT_EQ(ReaderDisplay, before) << "the reader's display is put back";
    EXPECT_EQ(TestFile, nullptr) << "the test ends with the reading";
}

// The numbers in a block are its question lines, option lines and correct option. A block without
// "&" keeps the previous caption but counts 0 question lines. Of several "#5" lines the last one
// counts: x, y, z with x and y correct give 1.
const RecorderCase recorderCases[] = {
    {"TwoBlocks", "&A\n#1 x\n#5 y\n$\n&B\n#5 z\n$\n", {{"A", {"x", "y"}, 1, 2, 1}, {"B", {"z"}, 1, 1, 0}},
        std::nullopt, "B", 2},
    {"TwoQuestionLinesInABlock", "&A\n&B\n#5 x\n$\n", {{"B", {"x"}, 2, 1, 0}}, std::nullopt, "B", 2},
    {"BlockWithoutQuestionLineKeepsTheCaption", "&A\n#5 x\n$\n#1 y\n$\n",
        {{"A", {"x"}, 1, 1, 0}, {"A", {"y"}, 0, 1, -1}}, std::nullopt, "A", 1},
    {"StartCaptionBeforeAnyQuestionLine", "$\n&A\n$\n", {{"Start", {}, 0, 0, -1}, {"A", {}, 1, 0, -1}},
        std::nullopt, "A", 1},
    {"CutOffBlock", "&A\n#5 x\n$\n&B\n#1 y\n#5 z\n", {{"A", {"x"}, 1, 1, 0}},
        Block {"B", {"y", "z"}, 1, 2, 1}, "B", 2},
    {"CutOffOptionsWithoutQuestionLine", "&A\n$\n#5 x\n", {{"A", {}, 1, 0, -1}}, Block {"A", {"x"}, 0, 1, 0},
        "A", 1},
    {"BlankLinesAfterTheLastEndAreNoBlock", "&A\n#5 x\n$\n\nnote\n", {{"A", {"x"}, 1, 1, 0}}, std::nullopt,
        "A", 1},
    {"LastOfTwoCorrectOptionsCounts", "&A\n#5 x\n#5 y\n#1 z\n$\n", {{"A", {"x", "y", "z"}, 1, 3, 1}},
        std::nullopt, "A", 1},
    {"EmptyFile", "", {}, std::nullopt, "Start", 0},
};

// The name becomes part of the test's name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, RecorderRules, testing::ValuesIn(recorderCases),
    [](const auto &info) { return std::string(info.param.name); });

// A block of more options than the test window shows: the first ones, then the correct one in the one place
// after them, as the window keeps it, numbered as the reader counts.
TEST(QuestionRecorder, KeepsTheCorrectOptionPastTheLimit)
{
    constexpr int limit = QuestionRecorder::MaxOptions;
    std::string file = "&A\n";
    // Options limit + 3 ("c") and limit + 6 ("d") are the correct ones, and both lie past the
    // first limit options. The "c" takes the extra place first, and "d" then replaces it.
    for (int i = 0; i < limit + 10; ++i)
        file += (i == limit + 3 ? "#5 c" : i == limit + 6 ? "#5 d" : "#1 o") + std::to_string(i) + "\n";
    file += "$\n";
    std::vector<QuestionRecorder::Block> asked;
    QuestionRecorder::Read(
        MemoryTestFile(file), [&](const QuestionRecorder::Block &block) { asked.push_back(block); });
    ASSERT_EQ(asked.size(), 1u);
    const QuestionRecorder::Block &block = asked[0];
    ASSERT_EQ(block.options.size(), static_cast<std::size_t>(limit) + 1);
    EXPECT_EQ(block.options[limit - 1].Bytes(), "o" + std::to_string(limit - 1));
    EXPECT_EQ(block.options.back().Bytes(), "d" + std::to_string(limit + 6))
        << "a later correct one replaces";
    // This is the option's number in the file, not its index in options, where it stands at limit.
    // The line count likewise includes the options that were not kept.
    EXPECT_EQ(block.correct, limit + 6);
    EXPECT_EQ(block.optionLines, limit + 10);
}

// Presses replayed on the recorder are judged as the window's would be.
TEST(QuestionRecorder, AnswersWithTheOptionChosen)
{
    QuestionRecorder recorder;
    QuestionDisplay *const before = ReaderDisplay;
    ReaderDisplay = &recorder;
    // Starting the test already loads block A, so the LoadQuestion() below moves on to B.
    ASSERT_TRUE(StartTestWith(MemoryTestFile("&A\n#1 x\n#5 y\n$\n&B\n#5 z\n$\n")));
    // Counted from 0, so this chooses y, the "#5" line.
    recorder.Choose(1);
    EXPECT_TRUE(JudgeAnswer()->right);
    ASSERT_TRUE(LoadQuestion());
    EXPECT_EQ(recorder.Chosen(), -1) << "a new block starts with nothing chosen";
    // Choosing nothing still yields a judgement, a wrong one; only after the end is the result
    // empty.
    EXPECT_FALSE(JudgeAnswer()->right);
    EXPECT_FALSE(LoadQuestion());
    EXPECT_FALSE(JudgeAnswer()) << "nothing is judged after the end";
    // Of the two judged answers only the one to A was right.
    EXPECT_EQ(CorrectCount, 1);
    // The recorder ends with this scope, so the global pointer must stop referring to it first.
    ReaderDisplay = before;
}

} // namespace
