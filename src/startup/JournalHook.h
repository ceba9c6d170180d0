#pragma once

#include <QString>
#include <optional>

// The program's side of the results journal. Without a journal setting StartJournal finds none and every
// other call returns at once: nothing is written, nothing changes.

// At start-up, with the value of the command line's "--journal" if one was given: finds the journal setting;
// a bad one is shown in the error box and the program runs without a journal.
void StartJournal(const std::optional<QString> &commandLineUri);
// At the end of the run, while the forms still exist: a test still running is written as broken off.
void StopJournal();
// After the windows are gone: the journal finishes writing its spool and stops. A delivery under way
// may hold the end of the process for the server's time-outs, never a window.
void CloseJournal();
// While a journal runs, it listens to the test window (TestEvents of Unit2).
