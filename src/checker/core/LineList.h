#pragma once

#include "checker/core/CheckReport.h"

#include <QtGlobal>
#include <vector>

// The first few of many lines of a file, and how many there were.
struct LineList {
    std::vector<qint64> first; // the first CheckReport::ShownPlaces
    qint64 count = 0;
    qint64 last = 0;

    void Add(qint64 line)
    {
        if (static_cast<qsizetype>(first.size()) < CheckReport::ShownPlaces)
            first.push_back(line);
        ++count;
        last = line;
    }
};
