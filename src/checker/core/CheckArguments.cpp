/*
 * Turns the argument list into an optional file position and a help flag, and builds the help
 * text; one option table serves both, so an option added there is parsed and described together.
 */
#include "checker/core/CheckArguments.h"

#include "base/CommandLine.h"

namespace {

CommandLine Table()
{
    return CommandLine({
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("показать эту справку")},
    });
}

} // namespace

std::optional<CheckArguments> CheckArguments::Parse(const QStringList &arguments, QString &error)
{
    CommandLine line = Table();
    if (!line.Parse(arguments)) {
        error = line.Error();
        return std::nullopt;
    }
    CheckArguments parsed;
    parsed.help = line.IsSet(QStringLiteral("help"));
    // Positions are kept instead of strings so that the caller can reach the original bytes: for
    // `a.txt` alone the index is 0, which main reads as argv[1].
    const std::vector<qsizetype> files = line.PositionalIndices();
    // This applies even with --help: `--help a b` is an error naming `b`, not a request for help.
    if (files.size() > 1) {
        error = CommandLine::Unexpected(arguments[files[1]]);
        return std::nullopt;
    }
    if (!files.empty())
        parsed.fileAt = files.front();
    return parsed;
}

// The exit codes are written out by hand here and must match CheckReport::ExitCode.
QString CheckArguments::HelpText()
{
    return QStringLiteral(
               "Использование: testmark-check [ФАЙЛ]\n"
               "\n"
               "Проверяет файл теста для testmark до урока. Файл читается тем же кодом, что и в программе, "
               "и\n"
               "testmark-check печатает, что увидит ученик: каждый вопрос с номером, текстом и вариантами "
               "(верный\n"
               "отмечен) и номера строк файла, из которых они взяты. Затем идут предупреждения о местах, где "
               "файл\n"
               "поведёт себя не так, как, вероятно, задумано, — каждое с номерами строк и советом.\n"
               "\n"
               "Без аргумента проверяется «Тест.txt» в текущей папке, как его ищет программа.\n"
               "\n"
               "Код выхода: 0 — предупреждений нет, 1 — есть предупреждения, 2 — файл не прочитать.\n"
               "\n")
        + Table().OptionsHelp();
}
