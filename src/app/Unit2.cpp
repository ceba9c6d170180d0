#include "Unit2.h"

#include "ServedTest.h"
#include "Unit1.h"
#include "Unit3.h"
#include "base/CurrentTestFile.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "reader/QuestionRecorder.h"

#include <QDir>
#include <QHideEvent>
#include <optional>

TForm2 *Form2 = nullptr;
TestListener *TestEvents = nullptr;
ServedTest *ServedTestSource = nullptr;

namespace {

static_assert(QuestionRecorder::MaxOptions == TRadioGroup::MaxItems, "the tools read a block as it is shown");

// The reader's display in the program: the radio group of the test window Form2.
class RadioGroupDisplay : public QuestionDisplay {
public:
    void SetCaption(const AnsiString &caption) override { Form2->RadioGroup1->Caption = caption; }
    void Clear() override { Form2->RadioGroup1->Items->Clear(); }
    void AddOption(const AnsiString &text, bool kept) override
    {
        if (kept)
            Form2->RadioGroup1->AddKept(text);
        else
            Form2->RadioGroup1->Items->Add(text);
    }
    std::int32_t Chosen() const override { return Form2->RadioGroup1->ItemIndex; }
};

RadioGroupDisplay TestWindowDisplay;

// Why the last test could not start; empty once a test file has been opened. ">>>" repeats it.
AnsiString OpenFailure;

// Nothing of an earlier test may stay on display to be chosen while no test could start.
void ClearDisplay()
{
    Form2->RadioGroup1->Caption = AnsiString();
    Form2->RadioGroup1->Items->Clear();
}

// Opens the test file in the current folder, or says in Russian why it cannot be opened.
std::unique_ptr<TextModeFile> OpenTestFile()
{
    RegularFile opened;
    if (const int error = OpenCurrentTestFile(opened).error) {
        const QString folder = QDir::toNativeSeparators(QDir::currentPath());
        OpenFailure = CannotOpenTestFile("«Тест.txt» в папке «"_ansi
                + Win1251::FromDisplay(folder.isEmpty() ? QStringLiteral(".") : folder) + "»"_ansi,
            error);
        ClearDisplay();
        throw Exception(OpenFailure);
    }
    OpenFailure = AnsiString();
    auto file = std::make_unique<TextModeFile>();
    file->Attach(std::move(opened));
    return file;
}

// The served test that runs: its replay, held in memory only, and how many of its blocks were answered.
struct ServedRun {
    ServedTest::Replay replay;
    std::size_t answered = 0;
};
std::optional<ServedRun> Served;

// A served block goes onto the display as the reader puts a block there; past the radio group's limit only a
// kept option is shown, and the replay holds no more than that one.
void ShowServedBlock(const ServedTest::Block &block)
{
    ReaderDisplay->Clear();
    if (block.caption)
        ReaderDisplay->SetCaption(*block.caption);
    for (std::size_t i = 0; i < block.options.size(); ++i)
        ReaderDisplay->AddOption(block.options[i], i >= static_cast<std::size_t>(TRadioGroup::MaxItems));
}

// What the end of a served test shows: the block the end cut off, if any.
const ServedTest::Block &ServedEnd()
{
    return Served->replay.cutOff ? *Served->replay.cutOff : Served->replay.afterEnd;
}

// StartTest for a served test: a failure is told as a test file that cannot be opened is.
bool StartServedTest()
{
    Served.reset();
    const TestStanding standing = CurrentTestStanding();
    try {
        Served.emplace(ServedRun {ServedTestSource->Fetch(standing.student, standing.className)});
    } catch (const Exception &e) {
        OpenFailure = e.Message;
        ClearDisplay();
        throw;
    }
    OpenFailure = AnsiString();
    const bool question = !Served->replay.blocks.empty();
    ShowServedBlock(question ? Served->replay.blocks.front() : ServedEnd());
    return question;
}

// ">>>" in a served test, as JudgeAnswer and LoadQuestion for the file: the chosen option goes to the server
// and the next block comes on display; false at the end and at every press after it.
bool NextServedBlock()
{
    if (!Served)
        return false;
    const std::vector<ServedTest::Block> &blocks = Served->replay.blocks;
    if (Served->answered >= blocks.size()) {
        ShowServedBlock(Served->replay.afterEnd);
        return false;
    }
    ServedTestSource->Answer(static_cast<std::int32_t>(Served->answered + 1), ReaderDisplay->Chosen());
    ++Served->answered;
    if (Served->answered < blocks.size()) {
        ShowServedBlock(blocks[Served->answered]);
        return true;
    }
    ShowServedBlock(ServedEnd());
    return false;
}

} // namespace

bool StartTest()
{
    ResetTest();
    if (ServedTestSource)
        return StartServedTest();
    std::unique_ptr<TextModeFile> file = OpenTestFile();
    if (TestEvents)
        TestEvents->TestFileOpened(*file);
    return StartTestWith(std::move(file));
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
    ReaderDisplay = &TestWindowDisplay;
}

// Every showing starts a new test; when the file yields no question the results window comes at once. A
// served test is the server's to record: the listener hears of the file's tests only.
void TForm2::FormShow(TObject *)
{
    const bool question = StartTest();
    if (TestEvents && !ServedTestSource)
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
    if (ServedTestSource) {
        if (NextServedBlock())
            return;
        Form3->Show();
        FillResults();
        return;
    }
    const std::optional<JudgedAnswer> judged = JudgeAnswer();
    if (TestEvents && judged)
        TestEvents->AnswerJudged(*judged, CurrentTestStanding());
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
    if (TestEvents && !ServedTestSource && !event->spontaneous())
        TestEvents->TestWindowClosed(CurrentTestStanding());
}
