#pragma once

#include <QMargins>

#include <cstdint>

// The frame the system draws around a top-level native window (a widget's window id) of its style, at its
// screen's scaling: what the window's outer size has beyond its client area. None (null) where the system
// cannot tell before the window is shown: on X11 only a window manager that answers a request for the frame
// of a window not yet mapped can, and without a manager there is no frame.
QMargins WindowFrame(std::uintptr_t window);
