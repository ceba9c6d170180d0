#pragma once

#include "toolkit/TButton.h"
#include "toolkit/TEdit.h"
#include "toolkit/TForm.h"

// The student data window: name and class, "Отмена" ends the program, "ОК" opens the test window.
class TForm1 : public TForm {
public:
    TEdit *Edit1;
    TEdit *Edit2;
    TButton *Button1;
    TButton *Button2;
    void Button2Click(TObject *Sender);
    void Button1Click(TObject *Sender);

    explicit TForm1(TComponent *Owner);
};

extern TForm1 *Form1;
