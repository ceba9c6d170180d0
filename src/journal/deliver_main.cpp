// testmark-deliver: the PC's delivery service. Sends the attempts that the users' programs left in the drop
// folder to the journal's PostgreSQL server, from the machine's settings file only.
//   testmark-deliver [--journal URI] [--folder DIR] [--once]

#include "base/StandardDescriptors.h"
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
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QString uriText;
    const JournalPlaces places = JournalPlaces::ThisSystem();
    QString folder = places.dropFolder;
    bool once = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--once"))
            once = true;
        else if (argument == QLatin1String("--journal") && i + 1 < arguments.size())
            uriText = arguments.at(++i);
        else if (argument == QLatin1String("--folder") && i + 1 < arguments.size())
            folder = arguments.at(++i);
        else {
            std::fprintf(stderr, "usage: testmark-deliver [--journal URI] [--folder DIR] [--once]\n");
            return 2;
        }
    }
    if (uriText.isEmpty()) {
        if (const std::optional<JournalSetting> setting = MachineJournalSetting(places))
            uriText = setting->text;
    }
    if (uriText.isEmpty()) {
        // A PC without a journal has nothing to deliver.
        std::fprintf(stderr, "testmark-deliver: no journal set in %s\n", qUtf8Printable(places.machine.path));
        return 0;
    }
    QString error;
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
