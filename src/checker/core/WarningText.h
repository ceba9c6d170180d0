#pragma once

#include "checker/core/CheckWarning.h"

#include <QString>
#include <string>

// What a kind of warning tells the teacher: what the program will do there, and one sentence of advice.
struct WarningText {
    QString what;
    QString advice;

    // `path` is the checked file as named, for advice that names it.
    static WarningText Of(CheckWarning kind, const std::string &path);
};
