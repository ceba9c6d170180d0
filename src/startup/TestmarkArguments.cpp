/*
 * Turns the command line into two flags and an optional journal URI, and supplies the help and
 * version texts. Parse and HelpText each build the same option table, so what is accepted and what
 * is listed cannot drift apart; a new option still needs its own line in Parse to reach a field.
 */
#include "startup/TestmarkArguments.h"

#include "base/CommandLine.h"
#include "journal/JournalPlaces.h"

#include <QUrl>

namespace {

CommandLine Table()
{
    // The %1 in the journal's help is filled with the setting text for the system the program runs
    // on.
    return CommandLine({
        {{QStringLiteral("journal")}, QStringLiteral("URI"),
            QStringLiteral(
                "вести журнал результатов: sqlite:ПУТЬ или postgresql://[ИМЯ@]СЕРВЕР[:ПОРТ]/БАЗА;\n"
                "без него — переменная TESTMARK_JOURNAL или %1,\n"
                "а без них журнал не ведётся")
                .arg(JournalPlaceNames::ThisSystem().settingHelp)},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("показать эту справку")},
        {{QStringLiteral("version")}, {}, QStringLiteral("показать версию программы")},
    });
}

} // namespace

TestmarkArguments TestmarkArguments::Parse(const QStringList &arguments)
{
    CommandLine line = Table();
    line.Parse(arguments); // what it cannot take is ignored
    TestmarkArguments parsed;
    parsed.help = line.IsSet(QStringLiteral("help"));
    parsed.version = line.IsSet(QStringLiteral("version"));
    parsed.journal = line.First(QStringLiteral("journal"));
    return parsed;
}

// The null check comes first because without --journal there is no value to dereference. User part
// "ann:x" gives password "x", so true; "ann" alone gives false.
bool TestmarkArguments::JournalShowsPassword() const
{
    // Read leniently: a URI refused for another fault still shows its password.
    return journal && !QUrl(*journal).password().isEmpty();
}

QString TestmarkArguments::HelpText()
{
    return QStringLiteral(
               "Использование: testmark [--journal URI]\n"
               "\n"
               "Тестирование ученика: программа спрашивает фамилию, имя и класс, задаёт по одному вопросы "
               "теста\n"
               "«Тест.txt» из текущей папки и показывает процент верных ответов и оценку.\n"
               "\n")
        + Table().OptionsHelp();
}

QString TestmarkArguments::VersionText()
{
    // Adjacent literals are joined at compile time, so TESTMARK_VERSION must itself be a quoted
    // string.
    return QStringLiteral("testmark " TESTMARK_VERSION "\n");
}
