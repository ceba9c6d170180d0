#pragma once

#include "JournalUri.h"

#include <QString>

#include <optional>

// The journal setting of this run, first found wins:
//   1. the value of the command line's "--journal URI", which the program's own parser hands over;
//   2. the environment variable TESTMARK_JOURNAL;
//   3. url= in the group [journal] of testmark/testmark.conf, the user's file ($XDG_CONFIG_HOME, else
//      ~/.config) before the system's ($XDG_CONFIG_DIRS, else /etc/xdg), read through QSettings in IniFormat.
// An empty value counts as not set there.
struct JournalSetting {
    QString text; // the URI as written
    QString source; // where it was found, in Russian, for messages
};

// What start-up makes of the setting: no journal, a journal, or a bad setting with a Russian message
// for the error box (the program then runs without a journal).
struct JournalChoice {
    std::optional<JournalUri> uri;
    QString error;
};

// commandLineUri: the value of "--journal", none when it was not given; an empty one is a bad setting.
std::optional<JournalSetting> FindJournalSetting(const std::optional<QString> &commandLineUri);
JournalChoice ResolveJournal(const std::optional<QString> &commandLineUri);
