#pragma once

#include "viewer/core/QuestionStats.h"

#include "viewer/window/BarChart.h"

#include <vector>

// A horizontal bar per question: the share of right answers, red below one half, green from one half up.
// A screen reader gets the same figures as text in the accessible description.
class QuestionChart : public BarChart {
public:
    static constexpr int RowHeight = 18;
    static constexpr int Gap = 4;
    static constexpr int LabelWidth = 36;
    static constexpr int ValueWidth = 48;
    static const QColor Low;
    static const QColor High;
    static const QColor Track;

    explicit QuestionChart(QWidget *parent = nullptr);
    void SetStats(const std::vector<QuestionStat> &stats);
    QString FiguresText() const override;
    // The bars in widget coordinates, as painted.
    std::vector<QRectF> Bars() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF Plot() const;

    std::vector<QuestionStat> m_stats;
};
