#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The application's own window, as a Windows program has it: never seen itself, captioned with the
// application's title and showing the executable's main icon, it owns the program's windows and message
// boxes, so that the taskbar shows one button for the whole program. Minimizing any of its windows
// minimizes the application to that button, which hides them all; restoring the button brings them back as
// they were. On X11 a desktop lists each window by itself, and there is none.

// Makes it; false where the system has none. closeRequested runs when the system asks the application to
// close (Close in the taskbar button's menu).
bool CreateApplicationWindow(const QString &title, std::function<void()> closeRequested);
void DestroyApplicationWindow();
// Makes a top-level native window (a widget's window id) one of the application's; nothing without it.
void OwnByApplicationWindow(std::uintptr_t window);
// Shows the taskbar button. Minimized: the button only, and restored runs once the user restores it.
void ShowApplicationWindow(bool minimized, std::function<void()> restored);
