#pragma once

#include <QString>

#include <functional>

// A program that the system's service manager runs: on Windows through the service control dispatcher, which
// hears that the service runs and answers a stop or the system's shutdown by ending the process (what the
// service works on waits in files, each taken whole or not at all); systemd needs no more than the program
// itself. Started by hand, the program runs `work` as it is.
// `work` returns only when the service has to end; a code other than 0 is a failure, after which the service
// manager starts the service again (the unit's Restart=, the service's recovery actions). The program's exit
// code is what `work` returned.
int RunSystemService(const QString &name, const std::function<int()> &work);
