#pragma once

#include "viewer/core/QuestionStats.h"

#include "viewer/window/BarChart.h"

#include <array>
#include <vector>

// The marks 2 to 5 of the class as four columns, the count above each and the mark below. A screen reader
// gets the same figures as text in the accessible description.
class MarksChart : public BarChart {
public:
    static constexpr int LabelHeight = 18;
    static constexpr int Gap = 10;
    static const std::array<QColor, 4> Colors; // marks 2, 3, 4, 5

    explicit MarksChart(QWidget *parent = nullptr);
    void SetMarks(const MarkCounts &marks);
    QString FiguresText() const override;
    // The columns in widget coordinates, as painted; marks 2 to 5.
    std::vector<QRectF> Columns() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF Plot() const;

    MarkCounts m_marks;
};
