// testmark-deliver: the PC's delivery service. Sends the attempts that the users' programs left in the drop
// folder to the journal's PostgreSQL server, from the machine's settings file only.
//   testmark-deliver [--journal URI] [--folder ПАПКА] [--once]

#include "base/ConsoleOutput.h"
#include "base/StandardDescriptors.h"
#include "journal/DeliverArguments.h"
#include "journal/DeliveryService.h"
#include "journal/DropFolder.h"
#include "journal/JournalSettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("testmark-deliver"));
    QString error;
    const std::optional<DeliverArguments> arguments
        = DeliverArguments::Parse(QCoreApplication::arguments().mid(1), error);
    if (!arguments) {
        WriteConsoleText(
            QStringLiteral("testmark-deliver: %1; справка: testmark-deliver --help\n").arg(error), stderr);
        return 2;
    }
    if (arguments->help) {
        WriteConsoleText(DeliverArguments::HelpText(), stdout);
        return 0;
    }
    if (arguments->version) {
        WriteConsoleText(QStringLiteral("testmark-deliver " TESTMARK_VERSION "\n"), stdout);
        return 0;
    }
    const JournalPlaces places = JournalPlaces::ThisSystem();
    QString uriText = arguments->journal.value_or(QString());
    const QString folder = arguments->folder.value_or(places.dropFolder);
    const bool once = arguments->once;
    if (uriText.isEmpty()) {
        if (const std::optional<JournalSetting> setting = MachineJournalSetting(places))
            uriText = setting->text;
    }
    if (uriText.isEmpty()) {
        // A PC without a journal has nothing to deliver.
        std::fprintf(stderr, "testmark-deliver: no journal set in %s\n", qUtf8Printable(places.machine.path));
        return 0;
    }
    const std::optional<JournalUri> uri = JournalUri::Parse(uriText, &error);
    if (!uri || uri->kind != JournalUri::Kind::Postgresql) {
        std::fprintf(stderr, "testmark-deliver: no PostgreSQL journal in %s: %s\n",
            qUtf8Printable(places.machine.path),
            qUtf8Printable(uri ? QStringLiteral("not a server") : error));
        return 1;
    }
    DeliveryService service(*uri, folder);
    return service.Run(once);
}
