#include "app/Testmark.h"
#include "base/ConsoleOutput.h"
#include "base/ProgramArguments.h"
#include "base/StandardDescriptors.h"
#include "startup/JournalHook.h"
#include "startup/PolicyTestFolder.h"
#include "startup/TestmarkArguments.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <clocale>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    const TestmarkArguments arguments = TestmarkArguments::Parse(ProgramArguments(argc, argv));
    if (arguments.JournalShowsPassword())
        ForgetProgramArguments(argc, argv);
    // Told before any window exists, so without a display, at the command prompt it was typed at, in the
    // terminal's own code set (the program itself keeps the C locale).
    if (arguments.help || arguments.version) {
        std::setlocale(LC_CTYPE, "");
        AttachToStartingConsole();
        WriteConsoleText(
            arguments.help ? TestmarkArguments::HelpText() : TestmarkArguments::VersionText(), stdout);
        return 0;
    }
    // Qt sees only the program's own name; of the command line only the journal's option counts.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    LoadQtTranslation();
    int exitCode = 0;
    {
        TApplication application;
        EnterPolicyTestFolder();
        StartJournal(arguments.journal);
        exitCode = RunTestmark();
        StopJournal();
    }
    CloseJournal();
    return exitCode;
}
