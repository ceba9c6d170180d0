// How a test flows: the student data window (Unit1) is the main window; its "ОК" shows the test window
// (Unit2), whose showing starts a test: the reader opens "Тест.txt" and puts one question block at a time
// into the radio group; ">>>" judges the chosen option and loads the next block. When no block follows, the
// results window (Unit3) is shown and filled from the counts by the scoring functions (engine). Closing the
// results window or the main window ends the program.

#include "Testmark.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "toolkit/TApplication.h"

int RunTestmark()
{
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->Run();
    } catch (const Exception &e) {
        Application->ShowException(e);
    } catch (const std::exception &e) {
        Application->ShowException(Exception(AnsiString(e.what())));
    }
    return 0;
}
