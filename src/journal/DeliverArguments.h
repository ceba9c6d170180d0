#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// testmark-deliver's command line: the journal and the drop folder, for a run by hand or a test, instead of
// the machine's; --once to send what is there and end; --service as the system's service manager starts it.
struct DeliverArguments {
    bool help = false;
    bool version = false;
    bool once = false;
    bool service = false; // under the service manager: without a journal set, wait for one rather than end
    std::optional<QString> journal; // the last "--journal URI"
    std::optional<QString> folder; // the last "--folder ПАПКА"

    // `arguments` without the program's name; nothing, with the reason in `error`, for an argument it does
    // not take.
    static std::optional<DeliverArguments> Parse(const QStringList &arguments, QString &error);
    static QString HelpText();
};
