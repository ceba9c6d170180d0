#pragma once

// Makes sure descriptors 0, 1 and 2 are open, opening /dev/null on each one that is closed. A program started
// with one of them closed (a launcher's "2>&-") would otherwise hand that number to the next file it opens:
// the X connection on descriptor 2 then receives every warning written to standard error, and the program
// waits forever for a reply. Call it first in main, before anything opens a descriptor. False when a closed
// one could not be filled (no /dev/null). Windows hands out no such numbers for files a program opens, so
// there it has nothing to do.
bool OpenStandardDescriptors();
