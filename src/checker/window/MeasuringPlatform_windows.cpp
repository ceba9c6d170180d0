#include "MeasuringPlatform.h"

// The system's fonts through GDI's font database, which the windows platform uses too. Qt's offscreen
// platform on Windows reads fonts only from a folder of Qt's own (lib/fonts), which an installed program
// has not, and then measures every character as a box of the font's height.
const char *MeasuringPlatform()
{
    return "minimal:enable_fonts";
}
