#pragma once

#include <QStringList>

// The families the windows must ask for where their stored layouts name "MS Sans Serif", the first the one
// this system is meant to draw with (StandInFamilies_posix.cpp, StandInFamilies_windows.cpp).
QStringList StandInFamilies();
