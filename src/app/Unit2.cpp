#include "Unit2.h"

#include "JournalHook.h"
#include "Unit3.h"
#include "base/Exception.h"
#include "base/Win1251.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <limits>

TForm2 *Form2 = nullptr;

TextModeFile *TestFile = nullptr;
char LineBuffer[200] = {};
AnsiString CurrentLine;
std::int32_t OptionCount = 0;
std::int32_t CorrectIndex = 0;
std::int32_t QuestionCount = 0;
std::int32_t CorrectCount = 0;
std::function<void(const ReaderPiece &)> ReaderObserver;

namespace {

// Set once a test has reported its end: the options are still cleared on every later call, but no answer
// counts any more until the next test starts.
bool TestOver = false;

void Increment(std::int32_t &count)
{
    // Counts of a file of several gigabytes must not overflow.
    if (count < std::numeric_limits<std::int32_t>::max())
        ++count;
}

void CloseTestFile()
{
    delete TestFile;
    TestFile = nullptr;
}

bool EndOfTest()
{
    CloseTestFile();
    TestOver = true;
    return false;
}

AnsiString OpenFailureReason(int error)
{
    switch (error) {
    case ENOENT:
        return "такого файла нет"_ansi;
    case EACCES:
    case EPERM:
        return "нет права на чтение"_ansi;
    case EISDIR:
        return "это папка, а не файл"_ansi;
    case EINVAL:
        return "это не обычный файл"_ansi;
    default:
        return Win1251::FromDisplay(QString::fromLocal8Bit(std::strerror(error)));
    }
}

[[noreturn]] void CannotOpen(const AnsiString &which, int error)
{
    throw Exception("Не удалось открыть файл теста "_ansi + which + ": "_ansi + OpenFailureReason(error));
}

// Opens the test file in the current folder, or says in Russian why it cannot be opened.
void OpenTestFile()
{
    auto file = std::make_unique<TextModeFile>();
    int error = file->Open(TestFileNames[0]);
    if (error == ENOENT) {
        const int other = file->Open(TestFileNames[1]);
        if (other != ENOENT)
            error = other;
    }
    if (error != 0) {
        const QString folder = QDir::currentPath();
        CannotOpen("«Тест.txt» в папке «"_ansi
                + Win1251::FromDisplay(folder.isEmpty() ? QStringLiteral(".") : folder) + "»"_ansi,
            error);
    }
    TestFile = file.release();
}

void OpenTestFileAt(const std::string &path)
{
    auto file = std::make_unique<TextModeFile>();
    if (const int error = file->Open(path))
        CannotOpen("«"_ansi + Win1251::FromDisplay(QString::fromLocal8Bit(path.c_str())) + "»"_ansi, error);
    TestFile = file.release();
}

void ResetTest()
{
    QuestionCount = 0;
    CorrectCount = 0;
    CloseTestFile();
    TestOver = false;
}

void Report(
    std::string_view raw, const AnsiString &trimmed, ReaderPiece::Kind kind, std::string_view text = {})
{
    ReaderObserver(ReaderPiece {raw, trimmed.View(), kind, text});
}

} // namespace

bool StartTest()
{
    ResetTest();
    OpenTestFile();
    return LoadQuestion();
}

bool StartTestFrom(const std::string &path)
{
    ResetTest();
    OpenTestFileAt(path);
    return LoadQuestion();
}

bool LoadQuestion()
{
    TRadioGroup *display = Form2->RadioGroup1;
    if (!TestFile) {
        // Without a stream there is nothing to read; after a test's end the options still go.
        if (TestOver)
            display->Items->Clear();
        return false;
    }
    display->Items->Clear();
    if (TestFile->Eof())
        return EndOfTest();
    OptionCount = 0;
    CorrectIndex = -1;
    while (!TestFile->Eof()) {
        const int length = TestFile->Gets(LineBuffer, sizeof LineBuffer);
        if (length < 0)
            return EndOfTest();
        CurrentLine.AssignTrimmed(LineBuffer); // up to its first zero byte, trimmed
        // The observer needs the trimmed piece after the text has been cut from it.
        const AnsiString trimmed = ReaderObserver ? CurrentLine : AnsiString();
        const std::string_view raw(LineBuffer, static_cast<std::size_t>(length));
        if (const int marker = CurrentLine.Pos("&")) {
            CurrentLine.Delete(1, marker);
            display->Caption = CurrentLine;
            Increment(QuestionCount);
            if (ReaderObserver)
                Report(raw, trimmed, ReaderPiece::Question, CurrentLine.View());
        } else if (const int option = CurrentLine.Pos("#")) {
            const bool correct = CurrentLine.Pos("#5") != 0;
            if (correct)
                CorrectIndex = OptionCount;
            CurrentLine.Delete(1, option + 2);
            display->Items->Add(CurrentLine);
            Increment(OptionCount);
            if (ReaderObserver)
                Report(raw, trimmed, correct ? ReaderPiece::CorrectOption : ReaderPiece::Option,
                    CurrentLine.View());
        } else if (CurrentLine.Pos("$")) {
            if (ReaderObserver)
                Report(raw, trimmed, ReaderPiece::End);
            return true;
        } else if (ReaderObserver) {
            Report(raw, trimmed, ReaderPiece::Ignored);
        }
    }
    return EndOfTest();
}

void JudgeAnswer()
{
    if (!TestFile)
        return; // no test running: the end has been reported, or the file never opened
    if (Form2->RadioGroup1->ItemIndex == CorrectIndex)
        Increment(CorrectCount);
}

TForm2::TForm2(TComponent *Owner)
    : TForm(Owner, "TForm2")
{
    Bind(Panel1, "Panel1");
    Bind(RadioGroup1, "RadioGroup1");
    Bind(Panel2, "Panel2");
    Bind(Button1, "Button1");
    BindEvent("FormShow", [this](TObject *Sender) { FormShow(Sender); });
    BindEvent("Button1Click", [this](TObject *Sender) { Button1Click(Sender); });
}

// Every showing starts a new test; when the file yields no question the results window comes at once.
void TForm2::FormShow(TObject *)
{
    const bool question = StartTest();
    JournalTestStarted(question);
    if (!question)
        Form3->Show();
}

// ">>>": judge the answer, then the next question or, at the end, the results.
void TForm2::Button1Click(TObject *)
{
    JudgeAnswer();
    JournalAnswerJudged();
    if (LoadQuestion())
        return;
    JournalTestEnded();
    Form3->Show();
    FillResults();
}
