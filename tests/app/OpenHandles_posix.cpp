/*
 * Counts this process's open descriptors, including the one doing the listing.
 */
#include "OpenHandles.h"

#include <filesystem>
#include <iterator>

long OpenHandleCount()
{
    return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}
