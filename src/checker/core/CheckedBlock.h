#pragma once

#include "base/AnsiString.h"
#include "checker/core/LineList.h"

#include <vector>

// The pieces that one call of the reader consumed: the lines of one question as the file gives them.
struct CheckedBlock {
    struct Entry {
        qint64 line;
        AnsiString text;
        bool correct = false;
    };

    qint64 first = 0; // the first marked line, or the end line
    qint64 last = 0;
    LineList questions;
    std::vector<Entry> options; // the first CheckReport::ShownOptions
    qint64 optionCount = 0;
    LineList correct;
    std::vector<Entry> strays; // unmarked text after a marked line: the first CheckReport::ShownPlaces
    qint64 strayCount = 0;
};
