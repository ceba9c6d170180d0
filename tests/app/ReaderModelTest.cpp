// The real reader against the independent model of the byte rules, on many generated files.

#include "ReaderModel.h"
#include "AppFixture.h"
#include "MemoryTestFile.h"
#include "reader/QuestionRecorder.h"

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How a kind of generated file is put together: the fragments it is made of and how many of them.
struct FileProfile {
    const char *name;
    // Generate draws these with equal chance, so an entry listed twice turns up twice as often.
    // The list must not be empty, as the highest index drawn is its size minus one.
    std::vector<std::string> fragments;
    int minFragments;
    int maxFragments;
};

void PrintTo(const FileProfile &profile, std::ostream *out)
{
    *out << profile.name;
}

std::string Repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

// Fragments a teacher's file is made of, and the odd bytes that may turn up in one.
const std::vector<std::string> lineEnds = {"\n", "\r\n", "\n", "\r\n", "\r", "\n\n"};
const std::vector<std::string> markers = {"&", "#", "#5", "$", "#1 ", "#5 ", "&&", "5", "#5#"};
// The bytes from 0x80 up check that trimming compares unsigned values: as signed chars they would
// rank below a space and be cut from the ends of a line.
const std::vector<std::string> words
    = {"a", "Q", "text", " ", "\t", "  ", "\xC2\xEE\xEF\xF0\xEE\xF1", "\xA0", "\x98", "\xFF", "\x80"};
// The zero byte is built with a count because a plain literal of it would convert to an empty
// string.
const std::vector<std::string> controls = {"\x01", "\x1F", std::string(1, '\0'), "\x0B", "\x0C", "\x7F"};

// Takes pointers because an initializer list of vectors would copy each one. A list named twice is
// appended twice, which doubles the weight of its fragments.
std::vector<std::string> Join(std::initializer_list<const std::vector<std::string> *> lists)
{
    std::vector<std::string> all;
    for (const auto *list : lists)
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

// The lists joined here must stay defined above, since initialisation runs in order within a
// source file. LongLines works around the 199-byte piece: & and 198 z fill one exactly, so an LF
// after them becomes a piece of its own, while 120 and 79 r make 199 only once the CR between them
// is gone.
const FileProfile profiles[] = {
    {"TidyBlocks",
        {"&Q1\n", "&Q2\r\n", "#1 a\n", "#5 b\r\n", "#2 c\n", "$\n", "$\r\n", "\n", "   #5 d\t\n",
            "\t&Q3  \n"},
        0, 30},
    {"MarkersAnywhere", Join({&lineEnds, &markers, &words, &markers, &lineEnds}), 0, 60},
    {"ControlBytes", Join({&lineEnds, &markers, &words, &controls, &controls}), 0, 60},
    {"CtrlZ", Join({&lineEnds, &markers, &words, &controls}), 0, 60}, // plus a Ctrl-Z, added below
    {"LongLines",
        {"\n", "\r\n", "&", "#5", "#", "$", Repeat('x', 150), Repeat('y', 197), Repeat('z', 198),
            Repeat('w', 199), Repeat('v', 200), Repeat('r', 120) + "\r" + Repeat('r', 79),
            Repeat(' ', 190) + "#5 a", "\r"},
        0, 20},
    {"CrOnly", {"\r", "&Q\r", "#5 a\r", "#1 b\r", "$\r", Repeat('k', 90)}, 0, 40},
};

// Keeps a failing file on one line of the trace, with LF as \x0A. The backslash is escaped too, so
// an escape can't be confused with the file's own text.
std::string Escaped(const std::string &bytes)
{
    std::ostringstream out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out << c;
        else
            out << "\\x"
                << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
    }
    return out.str();
}

std::string Generate(const FileProfile &profile, std::mt19937 &random)
{
    std::uniform_int_distribution<int> count(profile.minFragments, profile.maxFragments);
    std::uniform_int_distribution<std::size_t> pick(0, profile.fragments.size() - 1);
    std::string file;
    const int fragments = count(random);
    for (int i = 0; i < fragments; ++i)
        file += profile.fragments[pick(random)];
    // The position runs from 0 to the size inclusive, so the Ctrl-Z can land before the first byte
    // or after the last.
    if (std::string(profile.name) == "CtrlZ" && !file.empty())
        file.insert(random() % (file.size() + 1), 1, '\x1A');
    return file;
}

std::vector<std::string> Bytes(TStrings *items)
{
    std::vector<std::string> texts;
    for (int i = 0; i < items->Count(); ++i)
        texts.push_back(items->Strings(i).Bytes());
    return texts;
}

ReaderModel::Display Stated(const QuestionRecorder::Block &block)
{
    ReaderModel::Display stated {block.caption.Bytes(), {}, block.correct};
    for (const AnsiString &option : block.options)
        stated.options.push_back(option.Bytes());
    return stated;
}

// Files per profile; TESTMARK_REFERENCE_FILES asks for more in a longer run.
int FilesPerProfile()
{
    const char *wanted = std::getenv("TESTMARK_REFERENCE_FILES");
    // Text that is no number gives 0 here and so falls back to the default, as a negative count
    // does.
    const int files = wanted ? std::atoi(wanted) : 0;
    return files > 0 ? files : 400;
}

} // namespace

class ReaderAgainstModel : public AppTest, public testing::WithParamInterface<FileProfile> { };

TEST_P(ReaderAgainstModel, SameQuestionsOptionsAndCounts)
{
    const FileProfile &profile = GetParam();
    // Seeding from the name gives a profile the same files on each run with the same standard
    // library. The answers below draw from this generator too, so one draw more or less changes
    // the files that follow.
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::hash<std::string>()(profile.name)));
    TRadioGroup *display = Form2->RadioGroup1;
    const int files = FilesPerProfile();
    for (int run = 0; run < files; ++run) {
        const std::string file = Generate(profile, random);
        SCOPED_TRACE("file " + std::to_string(run) + ": \"" + Escaped(file) + "\"");
        // Taken before StartTest, because a block without a question line keeps the caption left
        // by the previous file. The model and the recorder must both start from it.
        const AnsiString caption = display->Caption();
        const ReaderModel::Outcome expected = ReaderModel::Read(file, caption.Bytes());
        WriteTestFile(QByteArray(file.data(), static_cast<qsizetype>(file.size())));

        std::vector<int> selection;
        std::size_t question = 0;
        // The count goes up after LoadQuestion, so when the loop ends it equals the number of
        // blocks asked.
        for (bool more = StartTest(); more; more = LoadQuestion(), ++question) {
            ASSERT_LT(question, expected.asked.size()) << "the reader asks more questions than the model";
            const ReaderModel::Display &shown = expected.asked[question];
            ASSERT_EQ(display->Caption().Bytes(), shown.caption) << "question " << question;
            ASSERT_EQ(Bytes(display->Items), shown.options) << "question " << question;
            ASSERT_EQ(CorrectIndex, shown.correct) << "question " << question;
            ASSERT_EQ(display->ItemIndex(), -1) << "question " << question;
            // With three options the remainder is 0 to 3 and the choice -1 to 2, where -1 leaves
            // the question unanswered. The cast comes before the subtraction, which would wrap
            // around in an unsigned type.
            const int choice = static_cast<int>(random() % (shown.options.size() + 1)) - 1;
            display->ItemIndex = choice;
            selection.push_back(choice);
            JudgeAnswer();
        }
        ASSERT_EQ(question, expected.asked.size());
        ASSERT_EQ(QuestionCount, expected.questionCount);
        // An unanswered question without a correct option counts as correct, because both sides
        // are -1.
        ASSERT_EQ(CorrectCount, expected.CorrectFor(selection));
        ASSERT_EQ(display->Caption().Bytes(), expected.atEnd.caption);
        ASSERT_EQ(Bytes(display->Items), expected.atEnd.options);

        // The tools' recorder, without the window, the same.
        std::size_t recorded = 0;
        const QuestionRecorder::Ending ending = QuestionRecorder::Read(
            MemoryTestFile(file),
            [&](const QuestionRecorder::Block &block) {
                // A failed ASSERT leaves only this callback, not the test, but it does keep the
                // index below within range.
                ASSERT_LT(recorded, expected.asked.size())
                    << "the recorder holds more questions than the model";
                const ReaderModel::Display &shown = expected.asked[recorded];
                const ReaderModel::Display kept = Stated(block);
                EXPECT_EQ(kept.caption, shown.caption) << "recorded question " << recorded;
                EXPECT_EQ(kept.options, shown.options) << "recorded question " << recorded;
                EXPECT_EQ(kept.correct, shown.correct) << "recorded question " << recorded;
                ++recorded;
            },
            caption);
        ASSERT_EQ(recorded, expected.asked.size());
        ASSERT_EQ(ending.questionLines, expected.questionCount);
        // A block without an end line stays on the model's display with its options, so it is
        // compared with the cut-off block when there is one. The correct index is left out, as it
        // means nothing at the end.
        const ReaderModel::Display end = Stated(ending.cutOff ? *ending.cutOff : ending.afterEnd);
        ASSERT_EQ(end.caption, expected.atEnd.caption);
        ASSERT_EQ(end.options, expected.atEnd.options);
    }
    RecordProperty("files", files);
}

// googletest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Generated, ReaderAgainstModel, testing::ValuesIn(profiles),
    [](const auto &info) { return std::string(info.param.name); });

// The model itself must say what the rules say on the worked examples, or agreeing with it proves little.
struct ModelCase {
    const char *name;
    std::string file;
    int asked;
    int questionCount;
    std::vector<std::string> firstOptions;
};

void PrintTo(const ModelCase &c, std::ostream *out)
{
    *out << c.name;
}

// In Line250InTwoPieces the & and 198 q fill the first piece. The second starts with #5 and 49 y;
// the option text begins three characters after the #, which takes one y along and leaves 48.
const ModelCase modelCases[] = {
    {"WellFormed", "&2 + 2 = ?\r\n#1 3\r\n#5 4\r\n#1 5\r\n$\r\n", 1, 1, {"3", "4", "5"}},
    {"Line199LeavesEmptyPiece", "&" + std::string(198, 'q') + "\n#5 a\n$\n", 1, 1, {"a"}},
    {"Line250InTwoPieces", "&" + std::string(198, 'q') + "#5" + std::string(49, 'y') + "\n$\n", 1, 1,
        {std::string(48, 'y')}},
    {"CutOffBlockNotAsked", "&Q\n#5 a\n", 0, 1, {}},
    {"CtrlZEnds", "&Q\n#5 a\n$\n\x1A&R\n$\n", 1, 1, {"a"}},
};

class ReaderModelRules : public testing::TestWithParam<ModelCase> { };

TEST_P(ReaderModelRules, AgreesWithTheWorkedExamples)
{
    const ModelCase &c = GetParam();
    const ReaderModel::Outcome outcome = ReaderModel::Read(c.file, "RadioGroup1");
    ASSERT_EQ(static_cast<int>(outcome.asked.size()), c.asked);
    EXPECT_EQ(outcome.questionCount, c.questionCount);
    // Without this check a case that asks nothing would index an empty vector.
    if (c.asked > 0) {
        EXPECT_EQ(outcome.asked[0].options, c.firstOptions);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ReaderModelRules, testing::ValuesIn(modelCases),
    [](const auto &info) { return std::string(info.param.name); });
