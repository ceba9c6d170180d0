#pragma once

#include <QWidget>

// What the viewer's two charts share: a white ground, a name for a screen reader, and the figures the bars
// show told to it as text in the accessible description whenever they change.
class BarChart : public QWidget {
public:
    BarChart(const QString &name, QWidget *parent);

    // The figures in words, as a screen reader gets them.
    virtual QString FiguresText() const = 0;

protected:
    // For a subclass whose figures changed: tells the screen reader, the layout and the painting.
    void FiguresChanged();
};
