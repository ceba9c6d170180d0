#pragma once

#include "viewer/core/JournalFilter.h"

#include <QDate>
#include <QString>

// The name a save dialog offers for what the teacher saves: what it is, then the class and the test the
// filter chose and the day, so that the files of a term's lessons tell themselves apart in a folder.
namespace SaveNames {

// "журнал 7Б Дроби 2027-01-04.csv" from kind "журнал" and suffix "csv"; testName is the chosen test as the
// teacher knows it (empty: none chosen). The day is the filter's when it names one, else `today`. Whatever a
// file name on Windows cannot hold becomes "_", and a long class or test name is cut.
QString Default(const QString &kind, const JournalFilter &filter, const QString &testName, QDate today,
    const QString &suffix);

} // namespace SaveNames
