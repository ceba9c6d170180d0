// testmark-check: tells the teacher what the program will make of a test file.

#include "app/Unit2.h"
#include "base/ProgramArguments.h"
#include "base/StandardDescriptors.h"
#include "checker/core/CheckArguments.h"
#include "checker/core/TerminalText.h"
#include "checker/window/Checker.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Qt's notes about the session (no runtime folder, no window hints offscreen) are not the teacher's business.
void QuietQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        TerminalText::Write(message + QLatin1Char('\n'), stderr);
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
        TerminalText::Write(
            QStringLiteral("testmark-check: %1; справка: testmark-check --help\n").arg(error), stderr);
        return Checker::Unreadable;
    }
    if (arguments->help) {
        TerminalText::Write(CheckArguments::HelpText(), stdout);
        return Checker::Clean;
    }

    // The reader fills the real test window, which is never shown: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtNotes);
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    LoadQtTranslation();
    TApplication application;
    Application->CreateForm(Form2);

    // The file named as its bytes came, whatever the locale makes of them; without one, the file the program
    // itself would open in the current folder.
    std::string path;
    if (arguments->fileAt) {
        path = argv[*arguments->fileAt + 1];
    } else {
        path = TestFileNames[0];
        if (access(path.c_str(), F_OK) != 0 && access(TestFileNames[1], F_OK) == 0)
            path = TestFileNames[1];
    }
    const CheckReport report = Checker::Check(path);
    TerminalText::Write(report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
        report.exitCode == Checker::Unreadable ? stderr : stdout);
    return report.exitCode;
}
