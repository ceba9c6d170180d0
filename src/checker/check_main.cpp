// testmark-check: tells the teacher what the program will make of a test file.

#include "app/Unit2.h"
#include "base/ConsoleOutput.h"
#include "base/CurrentTestFile.h"
#include "base/ProgramArguments.h"
#include "base/StandardDescriptors.h"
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

    // The texts are measured on the real test window, which is never shown: no display is needed.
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
    std::string path;
    if (arguments->fileAt) {
        path = ProgramArgumentPath(argc, argv, *arguments->fileAt);
    } else {
        RegularFile probe;
        path = OpenCurrentTestFile(probe).name;
    }
    const CheckReport report = Checker::Check(path);
    WriteConsoleText(report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
        report.exitCode == Checker::Unreadable ? stderr : stdout);
    return report.exitCode;
}
