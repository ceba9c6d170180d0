// testmark-deliver: the PC's delivery service. Sends the attempts that the users' programs left in the drop
// folder to the journal's PostgreSQL server, from the machine's settings only (the administrator's policy
// first, where the system has one).
//   testmark-deliver [--journal URI] [--folder ПАПКА] [--once | --service]
// --service: as the system's service manager starts it on Windows; a PC whose journal is not set yet (or
// set wrong) waits for the setting rather than ending, so that the service stays up until it is given one.

#include "base/ConsoleOutput.h"
#include "base/StandardDescriptors.h"
#include "base/SystemLog.h"
#include "base/SystemService.h"
#include "journal/DeliverArguments.h"
#include "journal/DeliveryService.h"
#include "journal/JournalSettings.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

// The journal to deliver to; none with *problem saying why (empty when no journal is set at all).
std::optional<JournalUri> JournalToDeliverTo(
    const QString &given, const JournalPlaces &places, QString *problem)
{
    QString uriText = given;
    if (uriText.isEmpty()) {
        if (const std::optional<JournalSetting> setting = MachineJournalSetting(places))
            uriText = setting->text;
    }
    if (uriText.isEmpty()) {
        problem->clear();
        return std::nullopt;
    }
    QString error;
    std::optional<JournalUri> uri = JournalUri::Parse(uriText, &error);
    if (!uri || uri->kind != JournalUri::Kind::Postgresql) {
        *problem = QStringLiteral("no PostgreSQL journal in %1: %2")
                       .arg(places.machine.path, uri ? QStringLiteral("not a server") : error);
        return std::nullopt;
    }
    return uri;
}

} // namespace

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
    const QString uriText = arguments->journal.value_or(QString());
    const QString folder = arguments->folder.value_or(places.dropFolder);
    if (arguments->service) {
        return RunSystemService(QStringLiteral("testmark-deliver"), [&] {
            QString said;
            for (;;) {
                QString problem;
                if (const std::optional<JournalUri> uri = JournalToDeliverTo(uriText, places, &problem)) {
                    DeliveryService service(*uri, folder);
                    return service.Run(false);
                }
                // Said once, not every minute; the policy or the package may set the journal any time.
                if (problem.isEmpty())
                    problem
                        = QStringLiteral("no journal set in %1; waiting for one").arg(places.machine.path);
                if (problem != said) {
                    WriteSystemLog(SystemLogLevel::Warning, QStringLiteral("testmark-deliver: ") + problem);
                    said = problem;
                }
                QThread::sleep(60);
            }
        });
    }
    QString problem;
    const std::optional<JournalUri> uri = JournalToDeliverTo(uriText, places, &problem);
    if (!uri && problem.isEmpty()) {
        // A PC without a journal has nothing to deliver.
        std::fprintf(stderr, "testmark-deliver: no journal set in %s\n", qUtf8Printable(places.machine.path));
        return 0;
    }
    if (!uri) {
        std::fprintf(stderr, "testmark-deliver: %s\n", qUtf8Printable(problem));
        return 1;
    }
    DeliveryService service(*uri, folder);
    return service.Run(arguments->once);
}
