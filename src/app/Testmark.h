#pragma once

// Creates the three windows and runs the program until its main window closes. Needs the application
// object; always returns 0, the program's exit code.
int RunTestmark();
