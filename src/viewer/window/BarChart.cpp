/*
 * Sets the ground through the widget's own palette and lets subclasses announce new figures with a
 * single call.
 */
#include "viewer/window/BarChart.h"

BarChart::BarChart(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(name);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::white);
    setPalette(colors);
}

void BarChart::FiguresChanged()
{
    setAccessibleDescription(FiguresText());
    updateGeometry();
    update();
}
