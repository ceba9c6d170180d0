#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// testmark-check's command line: [FILE], --help.
struct CheckArguments {
    bool help = false;
    // Where FILE stands among the arguments (its bytes name the file); none for the test file of the current
    // folder.
    std::optional<qsizetype> fileAt;

    // `arguments` without the program's name. Null with the reason in Russian in `error`.
    static std::optional<CheckArguments> Parse(const QStringList &arguments, QString &error);
    static QString HelpText();
};
