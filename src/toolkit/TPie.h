#pragma once

#include "TAngles.h"
#include "TBrush.h"
#include "TComponent.h"
#include "TPen.h"

#include <QWidget>
#include <memory>

// A pie chart: the sector of the ellipse inscribed in the control's bounds between two radials given by
// Angles, filled with Brush and outlined with Pen. Outside the sector nothing is painted, so the parent's
// background shows. To assistive technology it is a chart named "Диаграмма" whose description tells the
// filled share of the disc in per cent.
class TPie : public QWidget, public TControl {
public:
    explicit TPie(QWidget *parent = nullptr);
    ~TPie() override;

    QWidget *Widget() override { return this; }
    // "Angles", "Brush" and "Pen" are objects of their own values: {"StartAngle": 180, "EndAngle": 90}.
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    TAngles *Angles;
    TBrush *Brush;
    TPen *Pen;

    // The filled share of the whole ellipse, rounded to whole per cent: the sweep of the sector over 360.
    int FilledPercent() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void AnglesChanged();

    std::unique_ptr<TAngles> m_angles;
    std::unique_ptr<TBrush> m_brush;
    std::unique_ptr<TPen> m_pen;
};
