#pragma once

#include "ServedTest.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TPie.h"

// The results window: name, class, per cent correct, mark and the pie of the share; closing it ends the
// program.
class TForm3 : public TForm {
public:
    TPie *Pie1;
    TLabel *Label1;
    TLabel *Label2;
    TLabel *Label3;
    TLabel *Label4;
    void FormClose(TObject *Sender, TCloseAction &Action);

    explicit TForm3(TComponent *Owner);
};

extern TForm3 *Form3;

// Writes the results of the test that just ended, from the counts and the texts of the student data window.
void FillResults();
// In place of the per cent, the mark and the pie: the server's score of a served test, or while there is none
// yet the line that says the server will work it out, an empty mark and an empty pie.
void ShowServedScore(const std::optional<ServedTest::Score> &score);
