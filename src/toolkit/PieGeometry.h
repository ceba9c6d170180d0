#pragma once

#include <QPoint>

// Where a pie control's sector lies, worked out without painting.
struct PieGeometry {
    QPoint centre; // (width / 2, height / 2)
    QPoint startPoint; // the start radial runs from the centre through here
    QPoint endPoint; // the end radial runs from the centre through here
    // The two points are the same: the sector is the whole ellipse, both radii along the start direction.
    bool coincident = false;
    // Direction of the start radial as seen on screen: degrees counter-clockwise from 3 o'clock, in [0, 360).
    double startDirection = 0;
    // Counter-clockwise sweep from the start radial to the end radial, in (0, 360]; 360 for the whole
    // ellipse.
    double span = 0;

    bool Whole() const { return span >= 360; }
};

// Angles are degrees counter-clockwise from 3 o'clock and are not reduced to 0..360: their sine and cosine
// place each radial. Each radial's point lies 100 units from the centre along its angle, the start point
// rounded down and the end point rounded up, with the sine and cosine taken to single precision first.
PieGeometry ComputePieGeometry(int width, int height, int startAngle, int endAngle);
