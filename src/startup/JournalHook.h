#pragma once

// The program's side of the results journal. Without a journal setting StartJournal finds none and every
// other call returns at once: nothing is written, nothing changes.

#include "journal/JournalPlaces.h"

#include <QString>

#include <optional>

// At start-up, with the value of the program's "--journal" (none when it was not given): finds the journal
// setting; a bad one is shown in the error box and the program runs without a journal. The journal's session
// belongs to the application object (QApplication) and listens to the test window (TestEvents of Unit2).
// With source=server in the machine's settings (FindTestSource) the test window takes its test from the
// journal's server (ServedSession) and the journal records none of its own.
// places: where the settings are read and the spool goes; tests give their own.
void StartJournal(
    const std::optional<QString> &commandLineUri, const JournalPlaces &places = JournalPlaces::ThisSystem());
// At the end of the run, while the forms still exist: a test still running is written as broken off.
void StopJournal();
// After the windows are gone, before Qt's own end: the journal finishes writing its spool, gives delivery a
// few seconds and stops; a served test's answers not handed over yet stay in their spool for the next start.
// When the run was asked to end by a signal (logout, kill), the process then ends as
// that signal would have ended it.
void CloseJournal();
