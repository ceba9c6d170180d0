#include "PieGeometry.h"

#include <cmath>
#include <numbers>

namespace {

struct Direction {
    double cosine;
    double sine;
};

// The cosine and sine are narrowed to float: that rounding decides on which side of a whole number
// 100 times the value falls (cos 60 degrees is 0.5000000000000001 in double, exactly 0.5 in float).
Direction DirectionOf(int degrees)
{
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    // 100 times a float is exact in double, so only the narrowing rounds.
    return {static_cast<double>(static_cast<float>(std::cos(radians))),
        static_cast<double>(static_cast<float>(std::sin(radians)))};
}

// Screen y grows downwards, so "counter-clockwise as seen" needs the y difference negated.
double ScreenDegrees(QPoint from, QPoint through)
{
    const double degrees
        = std::atan2(static_cast<double>(from.y() - through.y()), static_cast<double>(through.x() - from.x()))
        * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace

PieGeometry ComputePieGeometry(int width, int height, int startAngle, int endAngle)
{
    PieGeometry geometry;
    // Integer halves; the offsets below are at most 100, so the sums stay far from overflow.
    const int cx = width / 2;
    const int cy = height / 2;
    geometry.centre = QPoint(cx, cy);

    const Direction start = DirectionOf(startAngle);
    geometry.startPoint = QPoint(cx + static_cast<int>(std::floor(100.0 * start.cosine)),
        cy - static_cast<int>(std::floor(100.0 * start.sine)));
    const Direction end = DirectionOf(endAngle);
    geometry.endPoint = QPoint(cx + static_cast<int>(std::ceil(100.0 * end.cosine)),
        cy - static_cast<int>(std::ceil(100.0 * end.sine)));

    geometry.coincident = geometry.startPoint == geometry.endPoint;
    geometry.startDirection = ScreenDegrees(geometry.centre, geometry.startPoint);

    // Two different points on one ray from the centre give no sector to choose between nothing and
    // everything; like coincident points they mean the whole ellipse. Decided in integers, not angles.
    const QPoint a = geometry.startPoint - geometry.centre;
    const QPoint b = geometry.endPoint - geometry.centre;
    const long long cross = static_cast<long long>(a.x()) * b.y() - static_cast<long long>(a.y()) * b.x();
    const long long dot = static_cast<long long>(a.x()) * b.x() + static_cast<long long>(a.y()) * b.y();
    if (cross == 0 && dot > 0) {
        geometry.span = 360.0;
    } else {
        double span = ScreenDegrees(geometry.centre, geometry.endPoint) - geometry.startDirection;
        if (span <= 0)
            span += 360.0;
        geometry.span = span;
    }
    return geometry;
}
