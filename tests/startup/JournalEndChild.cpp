// The program as its main runs it, with a journal, driven by itself: the name typed, "ОК", one answer. Then
// it prints "ready" and waits in its event loop for whatever ends it (a signal, the X server going away), as
// the program would.

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "startup/JournalHook.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int, char *argv[])
{
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    {
        TApplication application;
        // The test sets the journal in the environment; no settings of the user's or the machine's count.
        StartJournal(std::nullopt, JournalPlaces {});
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        QTimer::singleShot(0, [] {
            Form1->Edit1->Text = Win1251::FromDisplay(QStringLiteral("Прерванный"));
            Form1->Edit2->Text = Win1251::FromDisplay(QStringLiteral("8В"));
            Form1->Button2->click();
            Form2->RadioGroup1->ItemIndex = 1;
            Form2->Button1->click();
            QTimer::singleShot(200, [] {
                std::printf("ready\n");
                std::fflush(stdout);
            });
        });
        Application->Run();
        StopJournal();
    }
    CloseJournal();
    return 0;
}
