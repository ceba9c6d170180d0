#include "Unit2.h"

#include "Unit1.h"
#include "Unit3.h"
#include "base/Exception.h"
#include "base/FilePath.h"
#include "base/SystemError.h"
#include "base/Win1251.h"

#include <QDir>
#include <QHideEvent>
#include <cstring>
#include <limits>
#include <optional>

TForm2 *Form2 = nullptr;

TextModeFile *TestFile = nullptr;
char LineBuffer[200] = {};
AnsiString CurrentLine;
std::int32_t OptionCount = 0;
std::int32_t CorrectIndex = 0;
std::int32_t QuestionCount = 0;
std::int32_t CorrectCount = 0;
std::function<void(const ReaderPiece &)> ReaderObserver;
TestListener *TestEvents = nullptr;

namespace {

// Set once a test has reported its end: the options are still cleared on every later call, but no answer
// counts any more until the next test starts.
bool TestOver = false;
// Why the last test could not start; empty once a test file has been opened. ">>>" repeats it.
AnsiString OpenFailure;
// What the last JudgeAnswer judged, for the listener; none when no test was running.
std::optional<JudgedAnswer> Judged;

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

AnsiString CannotOpenMessage(const AnsiString &which, int error)
{
    return "Не удалось открыть файл теста "_ansi + which + ": "_ansi + OpenFailureReason(error);
}

// Opens the test file in the current folder, or says in Russian why it cannot be opened.
void OpenTestFile()
{
    auto file = std::make_unique<TextModeFile>();
    // The first name's failure is the one told, unless only a later name exists and fails otherwise.
    int error = 0;
    for (const char *name : TestFileNames) {
        const int failure = file->Open(name);
        if (error == 0 || FailureKind(failure) != FileFailure::NotFound)
            error = failure;
        if (FailureKind(failure) != FileFailure::NotFound)
            break;
    }
    if (error != 0) {
        const QString folder = QDir::toNativeSeparators(QDir::currentPath());
        OpenFailure = CannotOpenMessage("«Тест.txt» в папке «"_ansi
                + Win1251::FromDisplay(folder.isEmpty() ? QStringLiteral(".") : folder) + "»"_ansi,
            error);
        // Nothing of an earlier test may stay on display to be chosen.
        Form2->RadioGroup1->Caption = AnsiString();
        Form2->RadioGroup1->Items->Clear();
        throw Exception(OpenFailure);
    }
    OpenFailure = AnsiString();
    TestFile = file.release();
    if (TestEvents)
        TestEvents->TestFileOpened(*TestFile);
}

void OpenTestFileAt(const std::string &path)
{
    auto file = std::make_unique<TextModeFile>();
    if (const int error = file->Open(path))
        throw Exception(
            CannotOpenMessage("«"_ansi + Win1251::FromDisplay(FilePathToText(path)) + "»"_ansi, error));
    TestFile = file.release();
}

void ResetTest()
{
    QuestionCount = 0;
    CorrectCount = 0;
    CloseTestFile();
    TestOver = false;
}

void Report(const TextModeFile::Piece &piece, ReaderPiece::Kind kind, std::string_view text = {})
{
    const std::string_view trimmed
        = piece.bytes.substr(piece.scan.trimBegin, piece.scan.trimEnd - piece.scan.trimBegin);
    ReaderObserver(ReaderPiece {
        piece.bytes, trimmed, kind, text, piece.scan.usable < piece.scan.length, piece.scan.blank});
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

bool StartTestWith(std::unique_ptr<TextModeFile> file)
{
    ResetTest();
    TestFile = file.release();
    return LoadQuestion();
}

void EndTest()
{
    EndOfTest();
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
        // The piece is read and classified where the stream holds it; only the question and option texts,
        // which the display keeps, are copied.
        TextModeFile::Piece piece;
        if (!TestFile->Next(piece))
            return EndOfTest();
        const PieceScan::Piece &scan = piece.scan;
        const char *const bytes = piece.bytes.data();
        // From `from` to the end of the trimmed piece; empty when `from` lies past it.
        auto textFrom = [&](std::size_t from) {
            return from < scan.trimEnd ? std::string_view(bytes + from, scan.trimEnd - from)
                                       : std::string_view();
        };
        if (scan.ampersand >= 0) {
            const std::string_view text = textFrom(static_cast<std::size_t>(scan.ampersand) + 1);
            CurrentLine.Assign(text);
            display->Caption = CurrentLine;
            Increment(QuestionCount);
            if (ReaderObserver)
                Report(piece, ReaderPiece::Question, text);
        } else if (scan.hash >= 0) {
            if (scan.hashFive)
                CorrectIndex = OptionCount;
            // The marker, the character after it and the separator go.
            const std::string_view text = textFrom(static_cast<std::size_t>(scan.hash) + 3);
            CurrentLine.Assign(text);
            // The option that is correct so far stays choosable whatever the display's limit on options.
            if (scan.hashFive)
                display->AddKept(CurrentLine);
            else
                display->Items->Add(CurrentLine);
            Increment(OptionCount);
            if (ReaderObserver)
                Report(piece, scan.hashFive ? ReaderPiece::CorrectOption : ReaderPiece::Option, text);
        } else if (scan.dollar >= 0) {
            if (ReaderObserver)
                Report(piece, ReaderPiece::End);
            return true;
        } else if (ReaderObserver) {
            Report(piece, ReaderPiece::Ignored);
        }
    }
    return EndOfTest();
}

void JudgeAnswer()
{
    Judged.reset();
    if (!TestFile)
        return; // no test running: the end has been reported, or the file never opened
    const std::int32_t chosen = Form2->RadioGroup1->ItemIndex;
    const bool right = chosen == CorrectIndex;
    if (right)
        Increment(CorrectCount);
    Judged = JudgedAnswer {chosen, CorrectIndex, right};
}

TestStanding CurrentTestStanding()
{
    TestStanding standing;
    if (Form1) {
        standing.student = Form1->Edit1->Text;
        standing.className = Form1->Edit2->Text;
    }
    standing.questionCount = QuestionCount;
    standing.correctCount = CorrectCount;
    return standing;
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
    if (TestEvents)
        TestEvents->TestStarted(question, CurrentTestStanding());
    if (!question)
        Form3->Show();
}

// ">>>": judge the answer, then the next question or, at the end, the results. While no test could start
// there is nothing to judge and no result: the reason is told again.
void TForm2::Button1Click(TObject *)
{
    if (!OpenFailure.IsEmpty())
        throw Exception(OpenFailure);
    JudgeAnswer();
    if (TestEvents && Judged)
        TestEvents->AnswerJudged(*Judged, CurrentTestStanding());
    if (LoadQuestion())
        return;
    if (TestEvents)
        TestEvents->TestEnded(CurrentTestStanding());
    Form3->Show();
    FillResults();
}

// A minimised window is hidden by the system (a spontaneous hide): its test goes on.
void TForm2::hideEvent(QHideEvent *event)
{
    TForm::hideEvent(event);
    if (TestEvents && !event->spontaneous())
        TestEvents->TestWindowClosed(CurrentTestStanding());
}
