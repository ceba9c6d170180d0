#pragma once

#include "TComponent.h"

#include <exception>
#include <functional>

// Qt must never see an exception cross its event loop. Every event handler of the program runs through
// Dispatch, which catches whatever it throws and hands it to the exception display (the application's
// error box once an application exists).
namespace Dispatch {

// Runs `handler`; an exception it throws is shown and swallowed. Returns false when one was thrown.
bool Run(const std::function<void()> &handler);

inline bool Notify(const TNotifyEvent &handler, TObject *sender)
{
    return !handler || Run([&] { handler(sender); });
}

using ExceptionDisplay = std::function<void(std::exception_ptr)>;

// Installs the display that Run uses; returns the previous one. Without one, the message goes to stderr.
ExceptionDisplay SetExceptionDisplay(ExceptionDisplay display);

} // namespace Dispatch
