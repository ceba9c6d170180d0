#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// A served lesson's test as the class PC gets it from the school's server: what the test window shows at
// each block, in the order asked, and never which option is correct. Held in memory only.
struct ServedBlock {
    std::optional<std::string> caption; // the file's Windows-1251 bytes; none: the display keeps its caption
    std::vector<std::string> options;
    bool operator==(const ServedBlock &) const = default;
};

struct ServedReplay {
    QString attempt; // the attempt the server issued at this fetch
    std::vector<ServedBlock> blocks; // asked, in order
    std::optional<ServedBlock> cutOff; // shown with the results, never asked
    ServedBlock afterEnd; // on display at every press of ">>>" after the end

    // The server's answer to a fetch; none when it is not one.
    static std::optional<ServedReplay> FromJson(const QByteArray &json);
};

// What the server worked out of a finished attempt. No per cent, mark or angle for a test without a
// question line: the program shows its error there.
struct ServedVerdict {
    int correct = 0;
    int questionLines = 0;
    std::optional<int> percent;
    std::optional<int> mark;
    std::optional<int> pieEndAngle;
};
