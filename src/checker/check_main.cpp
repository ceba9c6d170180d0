#include "app/Unit2.h"
#include "base/StandardDescriptors.h"
#include "checker/Checker.h"
#include "toolkit/QtTranslation.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QStringConverter>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <unistd.h>

namespace {

// UTF-8, unless the output is a terminal whose locale asks for another encoding (such as KOI8-R).
QByteArray ForTerminal(const QString &text, std::FILE *stream)
{
    const char *codeset = nl_langinfo(CODESET);
    if (!isatty(fileno(stream)) || !codeset || !std::strcmp(codeset, "UTF-8")
        || !std::strcmp(codeset, "ANSI_X3.4-1968"))
        return text.toUtf8();
    QStringEncoder encoder(codeset);
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

void Write(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = ForTerminal(text, stream);
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

// Qt's notes about the session (no runtime folder, no window hints offscreen) are not the teacher's business.
void QuietQtNotes(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Write(message + QLatin1Char('\n'), stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    std::setlocale(LC_ALL, "");
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            Write(Checker::HelpText(), stdout);
            return Checker::Clean;
        }
        if (!path.empty() || (argument.size() > 1 && argument[0] == '-' && argument != "--")) {
            Write(QStringLiteral(
                      "testmark-check: лишний или неизвестный аргумент «%1»; справка: testmark-check "
                      "--help\n")
                      .arg(QString::fromLocal8Bit(argument.c_str())),
                stderr);
            return Checker::Unreadable;
        }
        if (argument != "--")
            path = argument;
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

    // Without a file named, the one the program itself would open in the current folder.
    if (path.empty()) {
        path = TestFileNames[0];
        if (access(path.c_str(), F_OK) != 0 && access(TestFileNames[1], F_OK) == 0)
            path = TestFileNames[1];
    }
    const CheckReport report = Checker::Check(path);
    Write(report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'),
        report.exitCode == Checker::Unreadable ? stderr : stdout);
    return report.exitCode;
}
