#include "MeasuringPlatform.h"

// Fontconfig's fonts, as the X11 and Wayland platforms have them.
const char *MeasuringPlatform()
{
    return "offscreen";
}
