#pragma once

#include "base/AnsiString.h"

#include <exception>

// The family of failures that the application shows in its error box. Messages are Windows-1251 text.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message)
        : Message(std::move(message))
    { }
    const char *what() const noexcept override { return Message.c_str(); }

    AnsiString Message;
};

// An integer division whose divisor is zero; raised before dividing, never by the processor.
class EDivByZero : public Exception {
public:
    using Exception::Exception;
};

// A stored resource, such as a form's layout, is not in the executable.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// A stored layout that does not fit the form or control reading it.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
