/*
 * Runs a handler and turns whatever it throws into a message and a false result. The display is
 * one function shared by the whole program, held in CurrentDisplay.
 */
#include "Dispatch.h"

#include <cstdio>

namespace Dispatch {

static ExceptionDisplay &CurrentDisplay()
{
    static ExceptionDisplay display;
    return display;
}

ExceptionDisplay SetExceptionDisplay(ExceptionDisplay display)
{
    // After the swap the parameter holds the previous display, ready to be returned.
    std::swap(CurrentDisplay(), display);
    return display;
}

bool Run(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (const ExceptionDisplay &display = CurrentDisplay()) {
            // The display may throw as well, and that must not leave Run either.
            try {
                display(error);
            } catch (...) {
                std::fputs("testmark: the error display failed\n", stderr);
            }
        } else {
            try {
                // Thrown again only to learn its type and reach what().
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "testmark: %s\n", e.what());
            } catch (...) {
                std::fputs("testmark: unknown error\n", stderr);
            }
        }
        return false;
    }
}

} // namespace Dispatch
