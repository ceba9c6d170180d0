// testmark-journal: the teacher's window on the results journal, or with --list the same rows for scripts, or
// with --roster a class's list imported, or with --versions two tests joined as versions of one.

#include "base/ConsoleOutput.h"
#include "base/ConsoleStream.h"
#include "base/ProgramArguments.h"
#include "base/StandardDescriptors.h"
#include "toolkit/QtTranslation.h"
#include "viewer/core/JournalArguments.h"
#include "viewer/core/JournalCommand.h"
#include "viewer/core/KeysCommand.h"
#include "viewer/core/RosterCommand.h"
#include "viewer/core/ServedCommand.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/VersionsCommand.h"
#include "viewer/window/JournalWindow.h"

#include <QApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    std::setlocale(LC_ALL, "");
    QString error;
    const std::optional<JournalArguments> arguments
        = JournalArguments::Parse(ProgramArguments(argc, argv), error);
    // What the window does not show goes to the command prompt it was typed at.
    if (!arguments || arguments->help || arguments->version || arguments->list || arguments->report
        || arguments->rosterClass || arguments->joinVersions
        || arguments->served != JournalArguments::Served::None || !arguments->keyFolders.isEmpty())
        AttachToStartingConsole();
    ConsoleStream out(stdout);
    ConsoleStream err(stderr);
    if (!arguments) {
        err << QStringLiteral("testmark-journal: %1; справка: testmark-journal --help\n").arg(error);
        return JournalCommand::Failed;
    }
    // Neither needs a display.
    if (arguments->help) {
        out << JournalArguments::HelpText();
        return JournalCommand::Found;
    }
    if (arguments->version) {
        out << QStringLiteral("testmark-journal " TESTMARK_VERSION "\n");
        return JournalCommand::Found;
    }

    // Qt sees only the program's name.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    // The test files are read with the program's own reader, without a window: the current folder's and
    // those of --tests name the tests, in the window and on the command line alike.
    const auto readTests = [&](TestCatalog &catalog) {
        catalog.AddCurrentFolder();
        for (const QString &folder : arguments->testFolders)
            catalog.AddFolder(folder);
    };
    if (arguments->served != JournalArguments::Served::None) {
        QCoreApplication qt(qtArgc, qtArgv);
        return ServedCommand::Run(*arguments, out, err);
    }
    TestCatalog catalog;
    if (!arguments->keyFolders.isEmpty()) {
        QCoreApplication qt(qtArgc, qtArgv); // no display needed
        return KeysCommand::Run(*arguments, out, err);
    }
    if (arguments->list || arguments->report) {
        QCoreApplication qt(qtArgc, qtArgv); // no display needed
        readTests(catalog);
        return JournalCommand::Run(*arguments, out, err, &catalog);
    }
    if (arguments->rosterClass) {
        QCoreApplication qt(qtArgc, qtArgv);
        return RosterCommand::Run(*arguments, out, err);
    }
    if (arguments->joinVersions) {
        QCoreApplication qt(qtArgc, qtArgv);
        readTests(catalog);
        return VersionsCommand::Run(*arguments, out, err, &catalog);
    }

    QApplication qt(qtArgc, qtArgv);
    LoadQtTranslation();
    readTests(catalog);
    JournalWindow window(arguments->journal, &catalog);
    // The window keeps its size and choices beside the teacher's own journal setting.
    const JournalPlaces places = JournalPlaces::ThisSystem();
    if (!places.settings.isEmpty() && !places.settings.front().path.isEmpty())
        window.SetMemory(places.settings.front());
    window.show();
    window.OpenJournal();
    return qt.exec();
}
