#pragma once

#include <QStringList>

// The sans-serif families with Cyrillic that this system draws the stored layouts' "MS Sans Serif" with, and
// prints the teacher's list with: for QFont::setFamilies, which takes the first the system has.
QStringList SansFamilies();
