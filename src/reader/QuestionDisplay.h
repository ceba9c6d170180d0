#pragma once

#include "base/AnsiString.h"

#include <cstdint>

// Where the reader puts the question block it reads: the program's test window (its radio group), or a
// recorder of the blocks for the tools that only read a file. The reader drives it as the test window's
// radio group is driven: the options are cleared at every block, each question line sets the caption (which
// stays until the next question line, also across blocks), each option line adds an option.
class QuestionDisplay {
public:
    virtual ~QuestionDisplay() = default;
    virtual void SetCaption(const AnsiString &caption) = 0;
    // Removes the options; the caption stays.
    virtual void Clear() = 0;
    // Adds an option. A kept one (a correct option) stays choosable whatever the display's limit on
    // options: past the limit it takes the place of an option kept there before.
    virtual void AddOption(const AnsiString &text, bool kept) = 0;
    // The option chosen, by the number of options added before it; -1 when none is.
    virtual std::int32_t Chosen() const = 0;
};
