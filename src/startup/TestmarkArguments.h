#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// testmark's command line: --journal URI, --help, --version. Whatever else a menu entry or a launcher passes
// is left alone, as it always was: the test must start.
struct TestmarkArguments {
    bool help = false;
    bool version = false;
    std::optional<QString> journal; // the first "--journal URI"; empty when it lacked its value

    // `arguments` without the program's name.
    static TestmarkArguments Parse(const QStringList &arguments);
    // Whether the journal's URI on the command line holds a password, which every user of the PC can read
    // in a process's arguments (the program refuses it, and must not keep showing it meanwhile).
    bool JournalShowsPassword() const;
    static QString HelpText();
    static QString VersionText();
};
