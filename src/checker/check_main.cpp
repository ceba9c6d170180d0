// testmark-check: tells the teacher what the program will make of a test file.

#include "app/Unit2.h"
#include "base/ConsoleOutput.h"
#include "base/ProgramArguments.h"
#include "base/RegularFile.h"
#include "base/StandardDescriptors.h"
#include "base/SystemError.h"
#include "base/TestFileNames.h"
#include "checker/core/CheckArguments.h"
#include "checker/window/Checker.h"
#include "checker/window/MeasuringPlatform.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Qt's notes about the session (no runtime folder, no window hints offscreen) are not the teacher's business.
void QuietQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        WriteConsoleText(message + QLatin1Char('\n'), stderr);
}

// The file the program itself would open in the current folder: the first of its names that is there, or
// the first name when none is.
std::string CurrentFolderTestFile()
{
    for (const char *name : TestFileNames) {
        RegularFile file;
        const FileFailure failure = FailureKind(file.Open(name));
        if (failure != FileFailure::NotFound && failure != FileFailure::PathNotFound)
            return name;
    }
    return TestFileNames[0];
}

} // namespace

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    std::setlocale(LC_ALL, "");
    QString error;
    const std::optional<CheckArguments> arguments
        = CheckArguments::Parse(ProgramArguments(argc, argv), error);
    if (!arguments) {
        WriteConsoleText(
            QStringLiteral("testmark-check: %1; справка: testmark-check --help\n").arg(error), stderr);
        return Checker::Unreadable;
    }
    if (arguments->help) {
        WriteConsoleText(CheckArguments::HelpText(), stdout);
        return Checker::Clean;
    }

    // The reader fills the real test window, which is never shown: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", MeasuringPlatform());
    qInstallMessageHandler(QuietQtNotes);
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    LoadQtTranslation();
    TApplication application;
    Application->CreateForm(Form2);

    // The file named as it came, whatever the locale makes of it; without one, the file the program itself
    // would open in the current folder.
    const std::string path
        = arguments->fileAt ? ProgramArgumentPath(argc, argv, *arguments->fileAt) : CurrentFolderTestFile();
    const CheckReport report = Checker::Check(path);
    WriteConsoleText(report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
        report.exitCode == Checker::Unreadable ? stderr : stdout);
    return report.exitCode;
}
