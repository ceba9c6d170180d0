#pragma once

// The Qt platform on which the checker builds the test window it never shows: one that needs no display
// and measures text with the fonts the test window has on the screen (MeasuringPlatform_posix.cpp,
// MeasuringPlatform_windows.cpp).
const char *MeasuringPlatform();
