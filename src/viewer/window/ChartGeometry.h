#pragma once

#include <QRectF>
#include <array>
#include <vector>

// Where the charts' bars stand, apart from painting so that a test can check it without pixels.
namespace ChartGeometry {

// One horizontal bar per share (0 to 1), one row each from the top of `plot`, growing from its left edge.
std::vector<QRectF> ShareBars(
    const QRectF &plot, const std::vector<double> &shares, double rowHeight, double gap);
// One column per count, side by side across `plot`, growing up from its bottom; the largest count fills the
// height. Columns of zero have no height.
std::vector<QRectF> CountColumns(const QRectF &plot, const std::vector<int> &counts, double gap);

} // namespace ChartGeometry
