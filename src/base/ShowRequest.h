#pragma once

// The show request the program was started with, in the two cases that count for its first window: a
// maximized one (a shortcut set to "Развернуть", start /max) and a minimized one that does not activate (a
// shortcut set to "Свернуть", start /min). Windows hands it over in the process's start-up information;
// elsewhere a program is started with none.
enum class ShowRequest { None, Maximized, Minimized };
ShowRequest StartupShowRequest();
