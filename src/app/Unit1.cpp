#include "Unit1.h"

#include "Unit2.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(TComponent *Owner)
    : TForm(Owner, "TForm1")
{
    Bind(Edit1, "Edit1");
    Bind(Edit2, "Edit2");
    Bind(Button1, "Button1");
    Bind(Button2, "Button2");
    BindEvent("Button2Click", [this](TObject *Sender) { Button2Click(Sender); });
    BindEvent("Button1Click", [this](TObject *Sender) { Button1Click(Sender); });
}

// "ОК": the test window starts a new test when it appears; when it is already open it only comes to the
// front.
void TForm1::Button2Click(TObject *)
{
    Form2->Show();
}

// "Отмена": closing the main window ends the program.
void TForm1::Button1Click(TObject *)
{
    Form1->Close();
}
