/*
 * Draws the two chart widgets into off-screen images and compares pixel colours at points taken
 * from the rectangles the widgets themselves report. Each painting test sets the data, renders at
 * a fixed size, then reads the rectangles, so that geometry and pixels belong to the same size.
 * The rectangles are checked against ratios worked out from the data, and the pixels show that the
 * painting follows them. The accessible descriptions are compared as whole strings.
 */
#include "viewer/window/MarksChart.h"
#include "viewer/window/QuestionChart.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QuestionStat Stat(int number, int right, int answered)
{
    QuestionStat stat;
    stat.number = number;
    stat.right = right;
    stat.answered = answered;
    return stat;
}

QImage Render(QWidget &widget, QSize size)
{
    widget.resize(size);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents; black also keeps an unpainted pixel from passing a
    // check for white.
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

QColor At(const QImage &image, QPointF point)
{
    // Rounds to the nearest pixel, so callers sample about 2 pixels inside an edge rather than on
    // it.
    return image.pixelColor(point.toPoint());
}

TEST(QuestionChart, PaintsEachShareAsABarOfItsLength)
{
    QuestionChart chart;
    chart.SetStats({Stat(1, 4, 4), Stat(2, 1, 4), Stat(3, 0, 0)});
    const QImage image = Render(chart, {400, 80});
    const std::vector<QRectF> bars = chart.Bars();
    ASSERT_EQ(bars.size(), 3u);
    const double plotWidth = 400 - QuestionChart::LabelWidth - QuestionChart::ValueWidth;
    EXPECT_DOUBLE_EQ(bars[0].width(), plotWidth);
    EXPECT_DOUBLE_EQ(bars[1].width(), plotWidth / 4);

    const double middle = bars[0].center().y();
    EXPECT_EQ(At(image, {bars[0].right() - 2, middle}), QuestionChart::High); // all right: green to the end
    const double second = bars[1].center().y();
    EXPECT_EQ(At(image, {bars[1].left() + 2, second}), QuestionChart::Low); // a quarter: red
    // Half the plot width lies beyond the second bar, which ends at a quarter.
    EXPECT_EQ(At(image, {bars[1].left() + plotWidth / 2, second}), QuestionChart::Track); // and no further
    EXPECT_EQ(At(image, {bars[2].left() + 2, bars[2].center().y()}), QuestionChart::Track); // nobody answered
}

TEST(QuestionChart, TellsAScreenReaderTheSameFigures)
{
    QuestionChart chart;
    chart.SetStats({Stat(1, 2, 3), Stat(2, 0, 5)});
    // 2 of 3 is 66.7 %, which is expected rounded to 67.
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("вопрос 1 — 67 % верно; вопрос 2 — 0 % верно."));
}

TEST(MarksChart, PaintsTheMarksAsColumnsScaledToTheLargest)
{
    MarksChart chart;
    MarkCounts marks;
    // Index 0 holds the mark 2 and index 3 the mark 5; the largest count, 4, sets the full height,
    // so 2 gives half and 1 a quarter.
    marks.counts = {1, 2, 0, 4};
    chart.SetMarks(marks);
    const QImage image = Render(chart, {200, 140});
    const std::vector<QRectF> columns = chart.Columns();
    ASSERT_EQ(columns.size(), 4u);
    const double full = columns[3].height();
    EXPECT_DOUBLE_EQ(columns[1].height(), full / 2);
    EXPECT_DOUBLE_EQ(columns[0].height(), full / 4);
    EXPECT_DOUBLE_EQ(columns[2].height(), 0);

    EXPECT_EQ(At(image, {columns[3].center().x(), columns[3].top() + 2}), MarksChart::Colors[3]);
    EXPECT_EQ(At(image, {columns[1].center().x(), columns[1].top() + 2}), MarksChart::Colors[1]);
    EXPECT_EQ(At(image, {columns[1].center().x(), columns[3].top() + 2}), QColor(Qt::white)); // above the 3s
    // No 4: nothing painted there, beside the count's "0" above the axis (its glyph's size is the font's).
    EXPECT_EQ(At(image, {columns[2].left() + 2, columns[2].bottom() - 3}), QColor(Qt::white));
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("Оценки: «2» — 1, «3» — 2, «4» — 0, «5» — 4."));
}

} // namespace
