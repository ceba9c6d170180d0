// Test files and situations no teacher means to make: each has a clear outcome, and none crashes or hangs.

#include "AppFixture.h"
#include "ReaderModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

QByteArray Raw(const std::string &bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::vector<std::string> Options()
{
    std::vector<std::string> texts;
    for (int i = 0; i < Form2->RadioGroup1->Items->Count(); ++i)
        texts.push_back(Form2->RadioGroup1->Items->Strings(i).Bytes());
    return texts;
}

std::string HighBytes(bool upwards)
{
    std::string bytes;
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes.push_back(static_cast<char>(upwards ? c : 0x80 + 0xFF - c));
    return bytes;
}

std::string RandomBinary(std::size_t size)
{
    std::mt19937 random(1251);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Whatever the bytes, the reader gives what the byte rules give; checked question by question.
void ExpectReadAsTheRulesSay(const std::string &file)
{
    const ReaderModel::Outcome expected = ReaderModel::Read(file, Form2->RadioGroup1->Caption().Bytes());
    WriteTestFile(Raw(file));
    std::size_t question = 0;
    for (bool more = StartTest(); more; more = LoadQuestion(), ++question) {
        ASSERT_LT(question, expected.asked.size());
        EXPECT_EQ(Form2->RadioGroup1->Caption().Bytes(), expected.asked[question].caption);
        EXPECT_EQ(Options(), expected.asked[question].options);
        EXPECT_EQ(CorrectIndex, expected.asked[question].correct);
        JudgeAnswer();
    }
    EXPECT_EQ(question, expected.asked.size());
    EXPECT_EQ(QuestionCount, expected.questionCount);
    EXPECT_EQ(CorrectCount, expected.CorrectFor(std::vector<int>(question, -1)));
}

} // namespace

struct ContentCase {
    const char *name;
    std::string file;
    std::vector<std::string> captions; // of the questions asked, as bytes
    std::vector<std::vector<std::string>> options;
    int questionCount;
};

void PrintTo(const ContentCase &c, std::ostream *out)
{
    *out << c.name;
}

const std::string utf8Question = "\xD0\x92\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81"; // "Вопрос" in UTF-8
const std::string utf8Yes = "\xD0\x94\xD0\xB0"; // "Да"

const ContentCase contentCases[] = {
    {"ZeroBytesOnly", std::string(70'000, '\0'), {}, {}, 0},
    {"ZeroBytesAroundTheMarkers",
        std::string(300, '\0') + "\n&Q\0x\n#5 a\0b\n"s + std::string(500, '\0') + "\n$\n"
            + std::string(10, '\0'),
        {"Q"}, {{"a"}}, 1},
    // The end line's piece begins with zero bytes, so its usable text is empty and the block is cut off.
    {"ZeroBytesHideTheEndMarker", "&Q\n#5 a\n"s + std::string(500, '\0') + "$\n", {}, {}, 1},
    {"HighBytesEverywhere", "&" + HighBytes(true) + "\n#5 " + HighBytes(false) + "\n$\n",
        {HighBytes(true).substr(0, 198)}, {{HighBytes(false).substr(0, 196)}}, 1},
    {"Utf8File", "&" + utf8Question + "\n#5 " + utf8Yes + "\n$\n", {utf8Question}, {{utf8Yes}}, 1},
    {"Utf8FileWithByteOrderMark", "\xEF\xBB\xBF&" + utf8Question + "\n#5 " + utf8Yes + "\n$\n",
        {utf8Question}, {{utf8Yes}}, 1},
};

class HostileContent : public AppTest, public testing::WithParamInterface<ContentCase> { };

TEST_P(HostileContent, IsReadByteForByteAsTheRulesSay)
{
    const ContentCase &c = GetParam();
    WriteTestFile(Raw(c.file));
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> options;
    for (bool more = StartTest(); more; more = LoadQuestion()) {
        ASSERT_LT(captions.size(), 10u);
        captions.push_back(Form2->RadioGroup1->Caption().Bytes());
        options.push_back(Options());
        // Shown exactly as the Windows-1251 reading of the bytes: nothing is lost on the way to the screen.
        EXPECT_EQ(Win1251::FromDisplay(Form2->RadioGroup1->ShownCaption()).Bytes(), captions.back());
        JudgeAnswer();
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(QuestionCount, c.questionCount);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileContent, testing::ValuesIn(contentCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppTest, AUtf8FileShowsItsWindows1251Reading)
{
    WriteTestFile(Raw("&" + utf8Question + "\n#5 " + utf8Yes + "\n$\n"));
    ASSERT_TRUE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), QString::fromUtf8("Р’РѕРїСЂРѕСЃ"));
    EXPECT_EQ(Form2->RadioGroup1->Button(0)->text(), QString::fromUtf8("Р”Р°"));
}

TEST_F(AppTest, RandomBinaryIsReadAsTheRulesSay)
{
    ExpectReadAsTheRulesSay(RandomBinary(1 << 20));
}

// The file changes under a running test. The open stream goes on with what it has; the end comes cleanly.
TEST_F(AppTest, TestFileDeletedWhileATestRuns)
{
    WriteTestFile("&One\n#5 a\n$\n&Two\n#5 b\n$\n&Three\n#5 c\n$\n");
    ASSERT_TRUE(StartTest());
    ASSERT_TRUE(std::filesystem::remove(NativePath(TestFileNames[0])));
    int asked = 1;
    for (Choose(0), JudgeAnswer(); LoadQuestion(); Choose(0), JudgeAnswer())
        ++asked;
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Form2->RadioGroup1->Caption(), "Three"_ansi);
    EXPECT_EQ(CorrectCount, 3);
    EXPECT_EQ(TestFile, nullptr);
    // The next test finds no file and says so.
    EXPECT_THROW(StartTest(), Exception);
}

TEST_F(AppTest, TestFileTruncatedWhileATestRuns)
{
    // Larger than what the reader holds in memory at once, so that the truncation is noticed.
    std::string file;
    const int questions = 20'000;
    for (int i = 0; i < questions; ++i)
        file += "&Q" + std::to_string(i) + "\n#5 a\n#1 b\n$\n";
    WriteTestFile(Raw(file));
    ASSERT_TRUE(StartTest());
    std::filesystem::resize_file(NativePath(TestFileNames[0]), 0);
    int asked = 1;
    for (JudgeAnswer(); LoadQuestion(); JudgeAnswer()) {
        ASSERT_LT(asked, questions);
        ++asked;
    }
    EXPECT_LT(asked, questions) << "the truncation ends the test early";
    EXPECT_GE(QuestionCount, asked);
    EXPECT_LE(QuestionCount, asked + 1); // at most the block that the truncation cut off
    EXPECT_EQ(TestFile, nullptr);
    EXPECT_FALSE(LoadQuestion());
}

// What the student types into the two boxes reaches the results as Windows-1251 text, whatever it is.
struct StudentCase {
    const char *name;
    QString typed;
    AnsiString stored; // what the edit box holds as 8-bit text
};

void PrintTo(const StudentCase &c, std::ostream *out)
{
    *out << c.name;
}

QString LongName()
{
    return QString(100'000, QChar(0x042F)); // "Я"
}

const StudentCase studentCases[] = {
    // The edit box holds the first 32,767 of them.
    {"HundredThousandCharacters", LongName(), AnsiString(std::string(TEdit::MaxLength, '\xDF'))},
    {"Ampersands", QString::fromUtf8("Петров & Сидоров && К&о"), "Петров & Сидоров && К&о"_ansi},
    {"CharactersWindows1251CannotHold", QString::fromUtf8("Ли 李 😀 Ωmega"), "Ли ? ? ?mega"_ansi},
};

class StudentText : public AppTest, public testing::WithParamInterface<StudentCase> { };

TEST_P(StudentText, ReachesTheResults)
{
    const StudentCase &c = GetParam();
    WriteTestFile("&Q\n#5 a\n$\n");
    Form1->Show();
    Form1->Edit1->setText(c.typed);
    Form1->Edit2->setText(c.typed);
    EXPECT_EQ(AnsiString(Form1->Edit1->Text).Length(), c.stored.Length());
    EXPECT_EQ(AnsiString(Form1->Edit1->Text), c.stored);
    Click(Form1->Button2);
    Answer(0);
    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(AnsiString(Form3->Label1->Caption), "Ученик "_ansi + c.stored);
    EXPECT_EQ(AnsiString(Form3->Label2->Caption), c.stored + " класс"_ansi);
    EXPECT_EQ(AnsiString(Form3->Label3->Caption), "Правильных ответов- 100%"_ansi);
    QCoreApplication::processEvents();
    Form3->grab(); // painted once, however long the text
}

INSTANTIATE_TEST_SUITE_P(Typed, StudentText, testing::ValuesIn(studentCases),
    [](const auto &info) { return std::string(info.param.name); });

// Pasted line breaks become spaces in the edit box, so that the results show the name on one line and the
// class line below it stays clear.
TEST_F(AppTest, PastedLineBreaksReachTheResultsAsSpaces)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    Form1->Show();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Иванов Иван\r\n5А\nещё"));
    Form1->Edit1->setFocus();
    Form1->Edit1->selectAll();
    QTest::keyClick(Form1->Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(AnsiString(Form1->Edit1->Text), "Иванов Иван 5А ещё"_ansi);
    Click(Form1->Button2);
    Answer(0);
    EXPECT_EQ(AnsiString(Form3->Label1->Caption), "Ученик Иванов Иван 5А ещё"_ansi);
    EXPECT_LE(Form3->Label1->geometry().bottom(), Form3->Label2->geometry().top())
        << "the name hides the class";
    QCoreApplication::processEvents();
    Form3->grab();
}
