#pragma once

#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"

#include <QString>
#include <QStringList>
#include <optional>

// testmark-journal's command line, read once for the window and for --list alike:
//   testmark-journal [--journal URI] [--tests DIR]...
//   testmark-journal --list [--class CLASS] [--test NAME] [--since DATE] [--until DATE]
//                    [--basis first|last|best] [--csv FILE] [--journal URI] [--tests DIR]...
//   testmark-journal --report [--class CLASS] [--test NAME] [--since DATE] [--until DATE]
//                    [--basis first|last|best] [--compare NAME] [--journal URI] [--tests DIR]...
//   testmark-journal --roster CLASS FILE [--journal URI]
//   testmark-journal --versions|--not-versions TEST TEST [--journal URI] [--tests DIR]...
//   testmark-journal --publish FILE [--title TEXT] | --published | --close [ROOM]
//   testmark-journal --open TEST [--class CLASS] [--room ROOM] [--minutes N] | --room ROOM --addresses A,B
//   testmark-journal --keys DIR... [--journal URI]
struct JournalArguments {
    bool help = false;
    bool version = false;
    bool list = false; // the rows for scripts instead of the window
    bool report = false; // the analysis of the work as text instead of the window
    std::optional<QString> journal; // the first "--journal URI"
    QStringList testFolders; // every "--tests DIR", for the window
    QStringList keyFolders; // every "--keys DIR": their tests' keys stored instead of the window
    JournalFilter filter; // --class, --since and --until, for --list and --report
    QString compareName; // --compare, for --report: the earlier test whose marks the changes start from
    QString testName; // --test: a test's name, its file's name or the start of its hash; empty: every test
    std::optional<ClassFigures::Basis> basis; // --basis; for --list none lists every attempt
    QString csvPath; // --csv, for --list; empty: the rows go to standard output
    std::optional<QString> rosterClass; // --roster CLASS FILE: import the class's list instead of the window
    QString rosterFile;
    // --versions TEST TEST joins two tests as versions of one (true), --not-versions takes them apart
    // (false); instead of the window.
    std::optional<bool> joinVersions;
    QStringList versionTests; // the two tests, as --test names one

    // The commands of lessons served by the school's server, each instead of the window and the list.
    enum class Served { None, Publish, Published, Open, Close, Room };
    Served served = Served::None;
    QString servedValue; // --publish FILE or --open TEST
    QString title; // --title, for --publish
    std::optional<QString> room; // --room ROOM, or --close ROOM
    std::optional<int> minutes; // --minutes, for --open
    QStringList addresses; // --addresses, with --room

    // `arguments` without the program's name. Null with the reason in Russian in `error`.
    static std::optional<JournalArguments> Parse(const QStringList &arguments, QString &error);
    static QString HelpText();
};
