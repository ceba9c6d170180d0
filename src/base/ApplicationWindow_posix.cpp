#include "ApplicationWindow.h"

bool CreateApplicationWindow(const QString &, std::function<void()>)
{
    return false;
}

void DestroyApplicationWindow() { }

void OwnByApplicationWindow(std::uintptr_t) { }

void ShowApplicationWindow(bool, std::function<void()>) { }
