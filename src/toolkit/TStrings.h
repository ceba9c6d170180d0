#pragma once

#include "base/AnsiString.h"

// A list of texts owned by a control, such as the options of a radio group.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual void Clear() = 0;
    virtual void Add(const AnsiString &text) = 0;
    virtual int Count() const = 0;
    virtual AnsiString Strings(int index) const = 0;
};
