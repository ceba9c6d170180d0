/*
 * Computes bar rectangles in the coordinates of the plot given, without drawing or keeping any
 * state. The results follow the order of the input, one rectangle per value.
 */
#include "viewer/window/ChartGeometry.h"

#include <algorithm>

namespace ChartGeometry {

std::vector<QRectF> ShareBars(
    const QRectF &plot, const std::vector<double> &shares, double rowHeight, double gap)
{
    std::vector<QRectF> bars;
    double top = plot.top();
    for (const double share : shares) {
        // Shares outside 0 to 1 are clamped: in a plot 200 wide, 0.25 gives 50 and 1.2 gives 200.
        const double clamped = std::clamp(share, 0.0, 1.0);
        bars.emplace_back(plot.left(), top, plot.width() * clamped, rowHeight);
        top += rowHeight + gap;
    }
    return bars;
}

std::vector<QRectF> CountColumns(const QRectF &plot, const std::vector<int> &counts, double gap)
{
    std::vector<QRectF> columns;
    if (counts.empty())
        return columns;
    // At least 1, so that counts of all zeros do not divide by zero.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const double n = static_cast<double>(counts.size());
    // Four columns with a gap of 4 in a width of 100 are (100 - 12) / 4 = 22 wide and start at 0,
    // 26, 52 and 78.
    const double width = std::max(0.0, (plot.width() - gap * (n - 1)) / n);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double height = plot.height() * std::max(0, counts[i]) / most;
        const double left = plot.left() + static_cast<double>(i) * (width + gap);
        // Y grows downwards, so a column's top is the plot's bottom less its height.
        columns.emplace_back(left, plot.bottom() - height, width, height);
    }
    return columns;
}

} // namespace ChartGeometry
