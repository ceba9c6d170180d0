#include "Unit2.h"

#include "Unit3.h"
#include "toolkit/Exception.h"
#include "toolkit/Win1251.h"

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
        throw Exception("Не удалось открыть файл теста «Тест.txt» в папке «"_ansi
            + Win1251::FromDisplay(folder.isEmpty() ? QStringLiteral(".") : folder) + "»: "_ansi
            + OpenFailureReason(error));
    }
    TestFile = file.release();
}

} // namespace

bool StartTest()
{
    QuestionCount = 0;
    CorrectCount = 0;
    CloseTestFile();
    TestOver = false;
    OpenTestFile();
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
        if (TestFile->Gets(LineBuffer, sizeof LineBuffer) < 0)
            return EndOfTest();
        CurrentLine.AssignTrimmed(LineBuffer); // up to its first zero byte, trimmed
        if (const int marker = CurrentLine.Pos("&")) {
            CurrentLine.Delete(1, marker);
            display->Caption = CurrentLine;
            Increment(QuestionCount);
        } else if (const int option = CurrentLine.Pos("#")) {
            if (CurrentLine.Pos("#5"))
                CorrectIndex = OptionCount;
            CurrentLine.Delete(1, option + 2);
            display->Items->Add(CurrentLine);
            Increment(OptionCount);
        } else if (CurrentLine.Pos("$")) {
            return true;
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
    if (!StartTest())
        Form3->Show();
}

// ">>>": judge the answer, then the next question or, at the end, the results.
void TForm2::Button1Click(TObject *)
{
    JudgeAnswer();
    if (LoadQuestion())
        return;
    Form3->Show();
    FillResults();
}
