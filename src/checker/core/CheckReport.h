#pragma once

#include "checker/core/CheckWarning.h"

#include <QStringList>
#include <vector>

// What testmark-check prints and how it ends.
struct CheckReport {
    enum ExitCode { Clean = 0, Warnings = 1, Unreadable = 2 };

    // Places listed under one warning, options listed under one question and questions listed in all;
    // beyond them only counted, so that the report and the memory stay small whatever the file holds.
    static constexpr qsizetype ShownPlaces = 10;
    static constexpr qsizetype ShownOptions = 20;
    static constexpr qint64 ListedQuestions = 500;

    QStringList lines; // the text, one line per entry, for the terminal
    int exitCode = Clean;
    std::vector<CheckWarning> warnings; // the kinds found, in the order printed
};
