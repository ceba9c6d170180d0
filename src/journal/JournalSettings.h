#pragma once

#include "JournalPlaces.h"
#include "JournalUri.h"

#include <QString>

#include <optional>

// The journal setting of this run, first found wins:
//   1. the value of the command line's "--journal URI", which the program's own parser hands over;
//   2. the environment variable TESTMARK_JOURNAL;
//   3. url= in the group journal of the administrator's policy (Windows: Group Policy's key
//      HKEY_LOCAL_MACHINE\SOFTWARE\Policies\testmark), then of the user's settings, then of the machine's
//      (JournalPlaces: on Linux testmark/testmark.conf in $XDG_CONFIG_HOME, then in $XDG_CONFIG_DIRS or
//      /etc/xdg; on Windows the keys HKEY_CURRENT_USER\SOFTWARE\testmark, then
//      HKEY_LOCAL_MACHINE\SOFTWARE\testmark).
// An empty value counts as not set there. But when the machine's own settings
// (/etc/xdg/testmark/testmark.conf whatever the environment says; HKEY_LOCAL_MACHINE on Windows) hold
// locked=true, their url= is the setting and nothing else counts: the user's settings can neither switch the
// journal off nor send it elsewhere. The policy's locked=true does the same, with the policy's url= before
// the machine's. Nor can the user's environment: a locked server journal is pinned (JournalUri::pinned), and
// ResolveJournal clears the variables libpq would read (ClearConnectionEnvironment).
struct JournalSetting {
    QString text; // the URI as written
    QString source; // where it was found, in Russian, for messages
    bool commandLine = false; // from the command line, which every user of the PC can read
    bool locked = false; // the machine's own under its lock
};

// What start-up makes of the setting: no journal, a journal, or a bad setting with a Russian message
// for the error box (the program then runs without a journal).
struct JournalChoice {
    std::optional<JournalUri> uri;
    QString error;
};

// commandLineUri: the value of "--journal", none when it was not given; an empty one is a bad setting.
// places: where the settings are (tests give their own; a program that only reads the journal gives them
// without the machine's lock).
std::optional<JournalSetting> FindJournalSetting(
    const std::optional<QString> &commandLineUri, const JournalPlaces &places = JournalPlaces::ThisSystem());
JournalChoice ResolveJournal(
    const std::optional<QString> &commandLineUri, const JournalPlaces &places = JournalPlaces::ThisSystem());

// url= of the administrator's policy, else of the machine's settings, for the delivery service, which reads
// no user's settings.
std::optional<JournalSetting> MachineJournalSetting(
    const JournalPlaces &places = JournalPlaces::ThisSystem());

// source= in the group test, where the journal's url= is read and in the same order (the policy, the user's
// settings, the machine's), bound by the same locked=true: under it only the policy's and the machine's
// count. "server" takes the test from the journal's server instead of the folder's file. None: not set
// anywhere.
std::optional<JournalSetting> FindTestSource(const JournalPlaces &places = JournalPlaces::ThisSystem());
