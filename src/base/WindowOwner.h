#pragma once

// Whether a program's later windows are owned by its main window. Windows lists one taskbar button for a
// program whose other windows are owned by its first, as its users expect of a program; an owned window
// also stays in front of its owner. Desktops on X11 list every window and let the first come in front of
// the others, which the student data window needs there.
bool WindowsOwnedByMainWindow();
