#include "Unit3.h"

#include "ServedTest.h"
#include "Unit1.h"
#include "Unit2.h"
#include "base/Win1251.h"
#include "engine/Scoring.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(TComponent *Owner)
    : TForm(Owner, "TForm3")
{
    Bind(Pie1, "Pie1");
    Bind(Label1, "Label1");
    Bind(Label2, "Label2");
    Bind(Label3, "Label3");
    Bind(Label4, "Label4");
    BindCloseEvent("FormClose", [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
}

// The order matters: when the test held no question, the percentage fails and the name and class lines are
// the only ones written.
void FillResults()
{
    Form3->Label1->Caption = StudentLine(Form1->Edit1->Text);
    Form3->Label2->Caption = ClassLine(Form1->Edit2->Text);
    if (ServedTestSource) {
        ShowServedScore(ServedTestSource->Verdict());
        return;
    }
    const std::int32_t Percent = ComputePercent(CorrectCount, QuestionCount);
    Form3->Label3->Caption = ScoreLine(Percent);
    const std::int32_t Grade = GradeForPercent(Percent);
    Form3->Label4->Caption = GradeLine(Grade);
    Form3->Pie1->Angles->StartAngle = 0;
    Form3->Pie1->Angles->EndAngle = PieEndAngle(Percent);
}

void ShowServedScore(const std::optional<ServedTest::Score> &score)
{
    if (!score) {
        Form3->Label3->Caption = "Результат будет подсчитан сервером школы"_ansi;
        Form3->Label4->Caption = AnsiString();
        Form3->Pie1->Angles->StartAngle = 0;
        Form3->Pie1->Angles->EndAngle = 0;
        return;
    }
    // Without a question line the per cent fails as it does for the file: the same error box.
    const std::int32_t Percent
        = score->percent ? *score->percent : ComputePercent(score->correct, score->questionLines);
    Form3->Label3->Caption = ScoreLine(Percent);
    Form3->Label4->Caption = GradeLine(score->mark ? *score->mark : GradeForPercent(Percent));
    Form3->Pie1->Angles->StartAngle = 0;
    Form3->Pie1->Angles->EndAngle = score->pieEndAngle ? *score->pieEndAngle : PieEndAngle(Percent);
}

// Closing the results ends the program.
void TForm3::FormClose(TObject *, TCloseAction &)
{
    Form1->Close();
}
