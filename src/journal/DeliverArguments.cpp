/*
 * Turns the delivery program's command line into a DeliverArguments and produces its help text.
 * Parse and HelpText each build the same option table, so an option that is accepted is also
 * described.
 */
#include "journal/DeliverArguments.h"

#include "base/CommandLine.h"
#include "journal/JournalPlaces.h"

namespace {

// Built anew at each call, with this system's own settings file and drop folder filled into the
// descriptions.
CommandLine Table()
{
    return CommandLine({
        {{QStringLiteral("journal")}, QStringLiteral("URI"),
            QStringLiteral("журнал на сервере: postgresql://[ИМЯ@]СЕРВЕР[:ПОРТ]/БАЗА; без него — url= в "
                           "[journal]\nфайла %1")
                .arg(JournalPlaces::ThisSystem().machine.path)},
        {{QStringLiteral("folder")}, QStringLiteral("ПАПКА"),
            QStringLiteral("брать попытки из этой папки вместо %1")
                .arg(JournalPlaces::ThisSystem().dropFolder)},
        {{QStringLiteral("once")}, {}, QStringLiteral("отправить то, что есть в папке, и закончить")},
        {{QStringLiteral("service")}, {},
            QStringLiteral("работать службой (так её запускает система); без журнала ждать его настройки")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("показать эту справку")},
        {{QStringLiteral("version")}, {}, QStringLiteral("показать версию программы")},
    });
}

} // namespace

std::optional<DeliverArguments> DeliverArguments::Parse(const QStringList &arguments, QString &error)
{
    // On failure the result is empty and error holds the reason; on success error is left
    // untouched.
    CommandLine line = Table();
    if (!line.ParseOptionsOnly(arguments)) {
        error = line.Error();
        return std::nullopt;
    }
    DeliverArguments parsed;
    parsed.help = line.IsSet(QStringLiteral("help"));
    parsed.version = line.IsSet(QStringLiteral("version"));
    parsed.once = line.IsSet(QStringLiteral("once"));
    parsed.service = line.IsSet(QStringLiteral("service"));
    // One asks to finish and the other to keep running, so they exclude each other. The message
    // names --service whichever was typed first.
    if (parsed.once && parsed.service) {
        error = CommandLine::Unexpected(QStringLiteral("--service"));
        return std::nullopt;
    }
    // Parse itself checks neither the address nor the folder.
    parsed.journal = line.Last(QStringLiteral("journal"));
    parsed.folder = line.Last(QStringLiteral("folder"));
    return parsed;
}

QString DeliverArguments::HelpText()
{
    // arg applies to this text alone, before the options' help is appended, so it cannot replace
    // anything in that part.
    return QStringLiteral(
               "Использование: testmark-deliver [--journal URI] [--folder ПАПКА] [--once | --service]\n"
               "\n"
               "Служба доставки журнала результатов на компьютере класса: отправляет на сервер "
               "журнала попытки,\n"
               "которые программа testmark не успела отправить до своего конца и оставила в папке "
               "%1,\n"
               "и ждёт новых. Её запускает система: служба systemd testmark-deliver.service "
               "на Linux,\n"
               "служба testmark-deliver в Windows.\n"
               "\n")
               .arg(JournalPlaces::ThisSystem().dropFolder)
        + Table().OptionsHelp();
}
