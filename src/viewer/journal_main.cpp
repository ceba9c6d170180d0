// testmark-journal: the teacher's window on the results journal, or with --list the same rows for scripts.

#include "viewer/core/JournalCommand.h"
#include "viewer/window/JournalWindow.h"
#include "viewer/window/TestCatalog.h"
#include "app/Unit2.h"
#include "base/StandardDescriptors.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QTextStream>
#include <clocale>
#include <cstdio>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    std::setlocale(LC_ALL, "");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (JournalCommand::Wanted(arguments)) {
        QCoreApplication qt(argc, argv); // no display needed
        QTextStream out(stdout);
        QTextStream err(stderr);
        return JournalCommand::Run(arguments, out, err);
    }

    QStringList journalArguments;
    QStringList testFolders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--journal") && i + 1 < arguments.size()) {
            journalArguments << argument << arguments[++i];
        } else if (argument == QLatin1String("--tests") && i + 1 < arguments.size()) {
            testFolders << arguments[++i];
        } else if (argument.startsWith(QLatin1String("--journal="))) {
            journalArguments << argument;
        } else {
            QTextStream(stderr) << QStringLiteral(
                "testmark-journal: лишний или неизвестный аргумент «%1»; справка: "
                "testmark-journal --help\n")
                                       .arg(argument);
            return 2;
        }
    }

    QApplication qt(argc, argv);
    LoadQtTranslation();
    // The test files are read with the program's own reader, which fills the test window; it is never shown.
    TApplication application;
    Application->CreateForm(Form2);
    // The application object keeps the program running while its hidden test window exists; the viewer ends
    // with its own window, whichever way it is closed.
    QApplication::setQuitOnLastWindowClosed(true);
    TestCatalog catalog;
    for (const char *name : TestFileNames) { // the current folder's test, as the program would find it
        if (auto info = TestCatalog::Read(name))
            catalog.Add(std::move(*info));
    }
    for (const QString &folder : testFolders)
        catalog.AddFolder(folder);

    JournalWindow window(journalArguments, &catalog);
    window.show();
    window.OpenJournal();
    return qt.exec();
}
