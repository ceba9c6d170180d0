/*
 * Runs hand-written test files through the real reader and compares the outcome with results
 * stated in tables. A test writes its file, calls StartTest for the first question and
 * LoadQuestion for the following ones, with JudgeAnswer in between, until one of the two loading
 * calls returns false. The state they share is global: the form's RadioGroup1, CorrectIndex,
 * QuestionCount and CorrectCount, so a question has to be looked at before the next load replaces
 * it. The same table also drives QuestionRecorder, which must give the same blocks without
 * touching the window. Further tests cover restarts, presses after the end, files that can't be
 * opened, open handles and very long option lists.
 */
#include "AppFixture.h"
#include "MemoryTestFile.h"
#include "OpenHandles.h"
#include "UnopenableTestFile.h"
#include "reader/QuestionRecorder.h"

#include <QRadioButton>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// What the question display shows: the caption, the options and, for an asked question, its correct option.
struct Question {
    std::string caption;
    std::vector<std::string> options;
    // Same meaning as CorrectIndex: counted from 0, and -1 for a question without a correct
    // option.
    int correct = -1;
};

struct ReaderCase {
    const char *name;
    std::string file; // UTF-8 here, written as Windows-1251 bytes
    // One entry for each block closed by an end line, in file order. A block cut off by the end of
    // the file belongs in atEnd instead.
    std::vector<Question> asked;
    // Counts question lines, not blocks, so it can differ from the size of asked: two question
    // lines in one block count as 2, a block without one adds nothing.
    int questionCount;
    Question atEnd; // what the display holds once the end is reported (correct not checked)
};

void PrintTo(const ReaderCase &c, std::ostream *out)
{
    *out << c.name;
}

// The program holds Windows-1251 bytes while the tables hold UTF-8, so texts pass through here
// before they are compared.
QString Shown(const AnsiString &text)
{
    return Win1251::ToDisplay(text);
}

// Copies the texts out, so the result stays valid when the next load refills the display. At the
// end of a test its correct index carries no meaning and is not compared.
Question OnDisplay()
{
    Question shown;
    shown.caption = Shown(Form2->RadioGroup1->Caption()).toStdString();
    for (int i = 0; i < Form2->RadioGroup1->Items->Count(); ++i)
        shown.options.push_back(Shown(Form2->RadioGroup1->Items->Strings(i)).toStdString());
    shown.correct = CorrectIndex;
    return shown;
}

// With the & in front this makes 199 bytes, exactly one piece. The line break then comes as a
// piece of its own, which is empty after trimming and changes nothing.
const std::string q198(198, 'q');
// What remains of 49 y after #5, since the option text starts three characters after the # and the
// first y is taken for the separator.
const std::string y48(48, 'y');

// Cases with a zero byte need the s suffix, because a plain literal would end at that byte when
// converted to a string. RadioGroup1 as a caption is what the display holds before any question
// line is read. In LastOfTwoHashFiveWins the options a, b and c get the indexes 0, 1 and 2; the #5
// at a sets the correct one to 0 and the #5 at b overwrites it with 1.
const ReaderCase readerCases[] = {
    {"WellFormedBlock", "&2 + 2 = ?\r\n#1 3\r\n#5 4\r\n#1 5\r\n$\r\n\r\n",
        {{"2 + 2 = ?", {"3", "4", "5"}, 1}}, 1, {"2 + 2 = ?", {}}},
    {"CyrillicText", "&Столица России?\n#1 Казань\n#5 Москва\n$\n",
        {{"Столица России?", {"Казань", "Москва"}, 1}}, 1, {"Столица России?", {}}},
    {"QuestionLineWinsOverOtherMarkers", "&Q #5 $\n#1 a $\n#5 b\n$\n", {{"Q #5 $", {"a $", "b"}, 1}}, 1,
        {"Q #5 $", {}}},
    {"TrimsControlBytesButNotNoBreakSpace", " \t&Q\t \n\t#5 A\u00A0\n\x01 $ \x1F\n", {{"Q", {"A\u00A0"}, 0}},
        1, {"Q", {}}},
    {"TextBeforeMarkers", "1. &Capital?\na) #1 Paris\nb) #5 Rome\n$\n", {{"Capital?", {"Paris", "Rome"}, 1}},
        1, {"Capital?", {}}},
    {"SpacesAfterMarkersStay", "& Capital?\n#1  Paris\n$\n", {{" Capital?", {" Paris"}, -1}}, 1,
        {" Capital?", {}}},
    {"LaterAmpersandStaysInQuestion", "&Rock && roll &x\n$\n", {{"Rock && roll &x", {}, -1}}, 1,
        {"Rock && roll &x", {}}},
    {"OptionCutTakesTheCharacterAfterTheDigit", "&Q\n#5Paris\n#1\tTab\n$\n", {{"Q", {"aris", "Tab"}, 0}}, 1,
        {"Q", {}}},
    {"ShortOptionLinesGiveEmptyOptions", "&Q\n#5\n#\n#1\n$\n", {{"Q", {"", "", ""}, 0}}, 1, {"Q", {}}},
    {"HashFiveAnywhereMarksCorrect", "&Q\n#1 Room #5\n#1 b\n$\n", {{"Q", {"Room #5", "b"}, 0}}, 1, {"Q", {}}},
    {"LastOfTwoHashFiveWins", "&Q\n#5 a\n#5 b\n#1 c\n$\n", {{"Q", {"a", "b", "c"}, 1}}, 1, {"Q", {}}},
    {"NoCorrectOption", "&Q\n#1 a\n#2 b\n$\n", {{"Q", {"a", "b"}, -1}}, 1, {"Q", {}}},
    {"BlockWithoutQuestionKeepsPreviousText", "&First\n#5 a\n$\n#1 b\n#5 c\n$\n",
        {{"First", {"a"}, 0}, {"First", {"b", "c"}, 1}}, 1, {"First", {}}},
    {"TwoQuestionLinesCountTwice", "&One\n&Two\n#5 a\n$\n", {{"Two", {"a"}, 0}}, 2, {"Two", {}}},
    {"OptionsBeforeQuestion", "#1 a\n#5 b\n&Q\n$\n", {{"Q", {"a", "b"}, 1}}, 1, {"Q", {}}},
    {"EndLineAlone", "&Q\n#5 a\n$\n$\n", {{"Q", {"a"}, 0}, {"Q", {}, -1}}, 1, {"Q", {}}},
    {"EndLineAtTheStart", "$\n&Q\n#5 a\n$\n", {{"RadioGroup1", {}, -1}, {"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"CutOffLastBlockIsNotAsked", "&Q1\n#5 a\n$\n&Q2\n#1 b\n#5 c\n", {{"Q1", {"a"}, 0}}, 2,
        {"Q2", {"b", "c"}}},
    {"NoEndLineAtAll", "&Q\n#5 a\n", {}, 1, {"Q", {"a"}}},
    {"NoFinalLineBreak", "&Q\r\n#5 a\r\n$", {{"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"LfAlone", "&Q\n#5 a\n$\n", {{"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"CrAloneIsNoLineBreak", "&Q\r#5 a\r$\r", {}, 1, {"Q#5 a$", {}}},
    {"CrRemovedEverywhere", "&Q\rR\n#5 a\r\r b\n$\n", {{"QR", {"a b"}, 0}}, 1, {"QR", {}}},
    {"Line199BytesLeavesAnEmptyPiece", "&" + q198 + "\n#5 a\n$\n", {{q198, {"a"}, 0}}, 1, {q198, {}}},
    {"Line250BytesIsReadInTwoPieces", "&" + q198 + "#5" + std::string(49, 'y') + "\n$\n", {{q198, {y48}, 0}},
        1, {q198, {}}},
    {"CrDoesNotCountTowardsThePiece",
        "&" + std::string(100, 'q') + "\r\r\r" + std::string(98, 'q') + "\r\n#5 a\n$\n", {{q198, {"a"}, 0}},
        1, {q198, {}}},
    {"CtrlZEndsTheFile", "&Q\n#5 a\n$\n\x1A&R\n#5 b\n$\n", {{"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"CtrlZCutsABlockOff", "&Q\n#5 a\x1A\n$\n", {}, 1, {"Q", {"a"}}},
    {"ZeroByteEndsThePiece", "&Q\0 hidden $\n#5 a\0#1\n$\n"s, {{"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"ZeroByteHidesTheEndMarker", "&Q\n#5 a\n\0$\n$\n"s, {{"Q", {"a"}, 0}}, 1, {"Q", {}}},
    {"EmptyFile", "", {}, 0, {"RadioGroup1", {}}},
    {"OnlyBlankAndUnmarkedLines", "\n  \nhello\n\t\n", {}, 0, {"RadioGroup1", {}}},
};

} // namespace

class ReaderRules : public AppTest, public testing::WithParamInterface<ReaderCase> { };

TEST_P(ReaderRules, ShowEachBlockAsTheFileSays)
{
    const ReaderCase &c = GetParam();
    // Bytes turns the UTF-8 of the table into the file's Windows-1251, so piece lengths count one
    // byte for a Cyrillic letter.
    WriteTestFile(Bytes(c.file));
    std::vector<Question> asked;
    for (bool more = StartTest(); more; more = LoadQuestion()) {
        // Stops the loop if the reader keeps finding questions; the cases in the table have two at
        // most.
        ASSERT_LT(asked.size(), 10u);
        asked.push_back(OnDisplay());
        EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), -1) << "a new question starts with nothing chosen";
        JudgeAnswer();
    }
    // Fatal on purpose: the loop below indexes both lists with the same number.
    ASSERT_EQ(asked.size(), c.asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].caption, c.asked[i].caption) << "question " << i;
        EXPECT_EQ(asked[i].options, c.asked[i].options) << "question " << i;
        EXPECT_EQ(asked[i].correct, c.asked[i].correct) << "question " << i;
    }
    EXPECT_EQ(QuestionCount, c.questionCount);
    const Question end = OnDisplay();
    EXPECT_EQ(end.caption, c.atEnd.caption);
    EXPECT_EQ(end.options, c.atEnd.options);
    EXPECT_EQ(TestFile, nullptr) << "the stream is closed at the end of the test";
}

// The counterpart of OnDisplay for a recorded block, giving the same form so that both tests can
// use one table.
Question Recorded(const QuestionRecorder::Block &block)
{
    Question shown {Shown(block.caption).toStdString(), {}, block.correct};
    for (const AnsiString &option : block.options)
        shown.options.push_back(Shown(option).toStdString());
    return shown;
}

// The tools read a file on a recorder instead of the window: it must hold what the window shows, block by
// block, and what it shows once the test is over; the window itself stays as it was.
TEST_P(ReaderRules, RecordWhatTheWindowShows)
{
    const ReaderCase &c = GetParam();
    const QByteArray bytes = Bytes(c.file);
    // Serves twice: as the recorder's starting caption, which a block before the first question
    // line shows, and afterwards as proof that the window's caption did not change.
    const AnsiString caption = Form2->RadioGroup1->Caption();
    // Remembered so that the last check can tell whether the read left the reader's display
    // pointer as it was.
    QuestionDisplay *const display = ReaderDisplay;
    std::vector<Question> asked;
    const QuestionRecorder::Ending ending = QuestionRecorder::Read(
        MemoryTestFile(bytes.toStdString()),
        [&](const QuestionRecorder::Block &block) {
            // Leaves the callback only, so reading goes on, but further blocks are not stored and
            // the test is already marked as failed.
            ASSERT_LT(asked.size(), 10u);
            asked.push_back(Recorded(block));
        },
        caption);
    ASSERT_EQ(asked.size(), c.asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].caption, c.asked[i].caption) << "question " << i;
        EXPECT_EQ(asked[i].options, c.asked[i].options) << "question " << i;
        EXPECT_EQ(asked[i].correct, c.asked[i].correct) << "question " << i;
    }
    EXPECT_EQ(ending.questionLines, c.questionCount);
    // A cut-off block is what the window still shows when the end is reported. Without one, the
    // window shows the state after the end.
    const Question end = Recorded(ending.cutOff ? *ending.cutOff : ending.afterEnd);
    EXPECT_EQ(end.caption, c.atEnd.caption);
    EXPECT_EQ(end.options, c.atEnd.options);
    // The state after the end keeps the last caption but has no options, even when a cut-off block
    // had some: for &Q and #5 a without an end line, cutOff holds the option a and afterEnd none.
    EXPECT_EQ(Recorded(ending.afterEnd).caption, c.atEnd.caption);
    EXPECT_TRUE(ending.afterEnd.options.empty());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), caption);
    EXPECT_EQ(ReaderDisplay, display);
}

// Both ReaderRules tests run on each entry, so a case added to the table checks the window and the
// recorder alike.
INSTANTIATE_TEST_SUITE_P(Files, ReaderRules, testing::ValuesIn(readerCases),
    [](const auto &info) { return std::string(info.param.name); });

struct JudgeCase {
    const char *name;
    std::string file;
    // The outer list must have one entry for each question asked. An empty inner list presses on
    // without choosing, and {1, 0} clicks the second option and then the first.
    std::vector<std::vector<int>> choices; // per question: the options clicked in turn before ">>>"
    int questionCount;
    int correctCount;
};

void PrintTo(const JudgeCase &c, std::ostream *out)
{
    *out << c.name;
}

// An answer counts when the chosen index equals the correct one, and -1 stands for none on both
// sides. So leaving a question without a correct option unanswered scores 1, and choosing its
// option 0 scores 0. In CorrectChoiceCounts the second option is clicked twice: it is right for Q,
// where the correct index is 1, and wrong for R, where it is 0.
const JudgeCase judgeCases[] = {
    {"CorrectChoiceCounts", "&Q\n#1 a\n#5 b\n$\n&R\n#5 c\n#1 d\n$\n", {{1}, {1}}, 2, 1},
    {"NoChoiceOnAQuestionWithACorrectOption", "&Q\n#5 a\n$\n", {{}}, 1, 0},
    {"NoChoiceOnAQuestionWithoutOne", "&Q\n#1 a\n$\n", {{}}, 1, 1},
    {"AnyChoiceOnAQuestionWithoutOne", "&Q\n#1 a\n$\n", {{0}}, 1, 0},
    {"QuestionWithoutOptions", "&Q\n$\n", {{}}, 1, 1},
    {"OnlyTheLastSelectionCounts", "&Q\n#5 a\n#1 b\n$\n", {{1, 0}}, 1, 1},
    {"SelectionChangedAway", "&Q\n#5 a\n#1 b\n$\n", {{0, 1}}, 1, 0},
    {"FirstOfTwoHashFiveDoesNotCount", "&Q\n#5 a\n#5 b\n$\n", {{0}}, 1, 0},
    {"SecondOfTwoHashFiveCounts", "&Q\n#5 a\n#5 b\n$\n", {{1}}, 1, 1},
    {"TwoQuestionLinesOneAnswer", "&One\n&Two\n#5 a\n$\n", {{0}}, 2, 1},
};

class JudgeRules : public AppTest, public testing::WithParamInterface<JudgeCase> { };

TEST_P(JudgeRules, CountTheAnswers)
{
    const JudgeCase &c = GetParam();
    WriteTestFile(Bytes(c.file));
    std::size_t question = 0;
    for (bool more = StartTest(); more; more = LoadQuestion(), ++question) {
        // Keeps the index below in range when the reader asks more than the case expects; the
        // comparison after the loop catches too few.
        ASSERT_LT(question, c.choices.size());
        for (int option : c.choices[question])
            Choose(option);
        // Has to come before the next load, which replaces both the selection and the correct
        // index.
        JudgeAnswer();
    }
    EXPECT_EQ(question, c.choices.size());
    EXPECT_EQ(QuestionCount, c.questionCount);
    EXPECT_EQ(CorrectCount, c.correctCount);
}

INSTANTIATE_TEST_SUITE_P(Answers, JudgeRules, testing::ValuesIn(judgeCases),
    [](const auto &info) { return std::string(info.param.name); });

// After the end no press counts, whether or not the last end line had a line break.
// Every test opens the file anew; none may leave its descriptor or handle behind, which would run a long
// lesson out of them and, on Windows, keep the teacher from removing the folder.
TEST_F(AppTest, ManyTestsLeaveNoFileOpen)
{
    WriteTestFile("&One\n#5 a\n$\n&Two\n#5 b\n$\n");
    StartTest(); // whatever the toolkit opens once for itself is open from here on
    // Reading to the end closes the file, so the baseline below does not include it.
    while (LoadQuestion()) { }
    const long before = OpenHandleCount();
    for (int test = 0; test < 50; ++test) {
        ASSERT_TRUE(StartTest());
        if (test % 2 == 0) { // every other test runs to its end, the rest are abandoned
            JudgeAnswer();
            LoadQuestion();
            JudgeAnswer();
            LoadQuestion();
        }
    }
    // The last round, number 49, is odd and was abandoned with its file still open. One more full
    // run brings the state back to that of the baseline.
    StartTest();
    while (LoadQuestion()) { }
    EXPECT_EQ(OpenHandleCount(), before);
}

TEST_F(AppTest, AnswersAfterTheEndCountNothing)
{
    // The second file has no final line break, so the read that finds the end line also meets the
    // end of the file. The third has no correct option: its unanswered question scores 1, and a
    // judgement made after the end could easily match again, with nothing chosen.
    for (const char *file : {"&Q\n#5 a\n$\n", "&Q\n#5 a\n$", "&Q\n#1 a\n$\n"}) {
        WriteTestFile(file);
        ASSERT_TRUE(StartTest());
        JudgeAnswer();
        ASSERT_FALSE(LoadQuestion());
        // Taken after the one answer that may count, so it is 0 for the first two files and 1 for
        // the third.
        const int correct = CorrectCount;
        for (int press = 0; press < 3; ++press) {
            JudgeAnswer();
            EXPECT_FALSE(LoadQuestion());
        }
        EXPECT_EQ(CorrectCount, correct) << file;
        EXPECT_EQ(QuestionCount, 1) << file;
        EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    }
}

TEST_F(AppTest, LoadQuestionAfterACutOffEndClearsTheOptionsOnly)
{
    WriteTestFile("&Q\n#5 a\n#1 b\n");
    // No end line closes the block, so there is no question to ask, yet its two options stay on
    // display until the next load.
    EXPECT_FALSE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 2);
    EXPECT_FALSE(LoadQuestion());
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString("Q"));
    EXPECT_EQ(QuestionCount, 1);
}

TEST_F(AppTest, RestartBeginsAgainFromTheFirstQuestion)
{
    WriteTestFile("&One\n#5 a\n$\n&Two\n#5 b\n$\n");
    ASSERT_TRUE(StartTest());
    Choose(0);
    JudgeAnswer();
    ASSERT_TRUE(LoadQuestion());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString("Two"));
    EXPECT_EQ(CorrectCount, 1);

    // One was answered correctly and Two is still open, so both counters have something to lose:
    // QuestionCount goes from 2 back to 1, for the question line just read, and CorrectCount from
    // 1 to 0.
    ASSERT_TRUE(StartTest()); // abandoned in the middle
    EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString("One"));
    EXPECT_EQ(QuestionCount, 1);
    EXPECT_EQ(CorrectCount, 0);
}

TEST_P(UnopenableTestFile, RaisesAClearMessageAndLeavesNothingToChoose)
{
    ExpectAClearMessageAndNothingToChoose();
}

// A case holds a step that brings the situation about and the Russian wording that goes with it.
// Missing has nothing to do, while Folder puts a directory where the file is expected.
const UnopenableCase unopenableCases[] = {
    {"Missing", [] {}, "такого файла нет"},
    {"Folder", [] { ASSERT_TRUE(std::filesystem::create_directory(NativePath(TestFileNames[0]))); },
        "это папка"},
};

INSTANTIATE_TEST_SUITE_P(Situations, UnopenableTestFile, testing::ValuesIn(unopenableCases),
    [](const auto &info) { return std::string(info.param.name); });

// A block of more options than the display holds, its correct option past the limit: the student can
// still pick it, and it counts.
TEST_F(AppTest, CorrectOptionPastTheDisplaysLimitCanBeChosen)
{
    std::string file = "&Many\n";
    for (int i = 0; i < 4'099; ++i)
        file += "#1 wrong\n";
    file += "#5 right\n$\n";
    WriteTestFile(QByteArray::fromStdString(file));
    ASSERT_TRUE(StartTest());
    // Indexes count from 0, so the 4,099 wrong options take 0 to 4,098 and the right one comes
    // next.
    ASSERT_EQ(CorrectIndex, 4'099);
    TRadioGroup *display = Form2->RadioGroup1;
    // Lets queued events run first, so that the click below meets buttons that are already laid
    // out.
    QCoreApplication::processEvents();
    QRadioButton *last = display->Button(display->Items->Count() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), QStringLiteral("right"));
    // Asks whether the button would be visible if the form were shown, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(last->isVisibleTo(Form2));
    // A real click instead of setting ItemIndex, so the way from the button back to the item's
    // index is tested as well.
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(display->ItemIndex(), 4'099);
    JudgeAnswer();
    EXPECT_EQ(CorrectCount, 1);
}
