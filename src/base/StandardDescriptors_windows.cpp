#include "StandardDescriptors.h"

bool OpenStandardDescriptors()
{
    // A file the program opens gets a handle, never the place of a missing standard one: a GUI program
    // simply has none, and the C library's descriptors 0 to 2 stay reserved for them.
    return true;
}
