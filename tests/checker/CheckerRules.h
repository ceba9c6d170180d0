#pragma once

#include "AppFixture.h"

#include "checker/window/Checker.h"

#include <ostream>
#include <string>
#include <vector>

using W = Checker::Warning;

inline const char *WarningName(W kind)
{
    switch (kind) {
    case W::Utf16:
        return "Utf16";
    case W::Utf8:
        return "Utf8";
    case W::ByteOrderMark:
        return "ByteOrderMark";
    case W::NoQuestion:
        return "NoQuestion";
    case W::CutOffByEnd:
        return "CutOffByEnd";
    case W::CutOffByCtrlZ:
        return "CutOffByCtrlZ";
    case W::CtrlZ:
        return "CtrlZ";
    case W::NoCorrectOption:
        return "NoCorrectOption";
    case W::NoOptions:
        return "NoOptions";
    case W::TooManyOptions:
        return "TooManyOptions";
    case W::SeveralCorrect:
        return "SeveralCorrect";
    case W::CorrectMarkInText:
        return "CorrectMarkInText";
    case W::NoQuestionLine:
        return "NoQuestionLine";
    case W::SeveralQuestionLines:
        return "SeveralQuestionLines";
    case W::EndLineAlone:
        return "EndLineAlone";
    case W::StrayLine:
        return "StrayLine";
    case W::LongLine:
        return "LongLine";
    case W::TooWide:
        return "TooWide";
    case W::ZeroByte:
        return "ZeroByte";
    case W::LoneCr:
        return "LoneCr";
    case W::NoSeparator:
        return "NoSeparator";
    case W::TextBeforeMarker:
        return "TextBeforeMarker";
    case W::Mnemonic:
        return "Mnemonic";
    case W::EmptyOption:
        return "EmptyOption";
    }
    return "?";
}

// Readable names for the warning kinds in failure messages.
inline void PrintTo(W kind, std::ostream *out)
{
    *out << WarningName(kind);
}

// A file and what the checker's report of it must hold. The cases of both systems are in CheckerTest.cpp,
// those measured with one system's fonts in CheckerRules_posix.cpp.
struct CheckCase {
    const char *name;
    std::string file; // UTF-8 text stored as Windows-1251, unless `raw`
    std::vector<W> warnings; // exactly these kinds, in the order printed
    std::vector<std::string> lines; // lines that must appear in this order (others may come between)
    bool raw = false;
};

inline void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

class CheckerRules : public AppTest, public testing::WithParamInterface<CheckCase> { };
