#pragma once

#include "JournalUri.h"

#include <QString>

#include <optional>

// The journal setting of this run, first found wins:
//   1. the value of the command line's "--journal URI", which the program's own parser hands over;
//   2. the environment variable TESTMARK_JOURNAL;
//   3. url= in the group [journal] of testmark/testmark.conf, the user's file ($XDG_CONFIG_HOME, else
//      ~/.config) before the system's ($XDG_CONFIG_DIRS, else /etc/xdg), read through QSettings in IniFormat.
// An empty value counts as not set there. But when the machine's own file, /etc/xdg/testmark/testmark.conf
// whatever the environment says, holds locked=true in [journal], its url= is the setting and nothing else
// counts: the user's settings can neither switch the journal off nor send it elsewhere.
struct JournalSetting {
    QString text; // the URI as written
    QString source; // where it was found, in Russian, for messages
    bool commandLine = false; // from the command line, which every user of the PC can read
};

// What start-up makes of the setting: no journal, a journal, or a bad setting with a Russian message
// for the error box (the program then runs without a journal).
struct JournalChoice {
    std::optional<JournalUri> uri;
    QString error;
};

// The machine's settings file, which no environment variable moves.
QString MachineSettingsPath();

// commandLineUri: the value of "--journal", none when it was not given; an empty one is a bad setting.
// machineFile: the machine's settings file (tests give their own; empty: no machine lock, for a program
// that only reads the journal).
std::optional<JournalSetting> FindJournalSetting(
    const std::optional<QString> &commandLineUri, const QString &machineFile = MachineSettingsPath());
JournalChoice ResolveJournal(
    const std::optional<QString> &commandLineUri, const QString &machineFile = MachineSettingsPath());

// url= of the machine's file alone, for the delivery service, which reads no user's settings.
std::optional<JournalSetting> MachineJournalSetting(const QString &machineFile = MachineSettingsPath());
