#include "startup/JournalHook.h"
#include "app/Testmark.h"
#include "base/StandardDescriptors.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    // Qt sees only the program's own name; of the command line only the journal's option counts.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    LoadQtTranslation();
    int exitCode = 0;
    {
        TApplication application;
        StartJournal(argc, argv);
        exitCode = RunTestmark();
        StopJournal();
    }
    CloseJournal();
    return exitCode;
}
