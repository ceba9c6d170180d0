#include "app/Testmark.h"
#include "base/StandardDescriptors.h"
#include "journal/JournalSettings.h"
#include "startup/JournalHook.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    // Qt sees only the program's own name; of the command line only the journal's option counts.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    int exitCode = 0;
    {
        TApplication application;
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        StartJournal(JournalOption(arguments));
        exitCode = RunTestmark();
        StopJournal();
    }
    CloseJournal();
    return exitCode;
}
