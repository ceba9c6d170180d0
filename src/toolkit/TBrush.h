#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QBrush>
#include <QColor>

class QJsonValue;
class QString;

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// How a shape is filled. Changes are reported through OnChange so that the owning control repaints.
class TBrush : public TObject {
public:
    QColor GetColor() const { return m_color; }
    void SetColor(const QColor &value);
    TBrushStyle GetStyle() const { return m_style; }
    void SetStyle(const TBrushStyle &value);

    TProperty<TBrush, QColor, &TBrush::GetColor, &TBrush::SetColor> Color {this};
    TProperty<TBrush, TBrushStyle, &TBrush::GetStyle, &TBrush::SetStyle> Style {this};

    TNotifyEvent OnChange;

    // The brush as Qt paints it.
    QBrush ToQBrush() const;

    // One stored value of a layout's "Brush"; false when the name is not one of the brush's.
    // Throws EReadError for an unknown colour or style name.
    bool ApplyProperty(const QString &name, const QJsonValue &value);

private:
    void Changed();

    QColor m_color = Qt::white;
    TBrushStyle m_style = bsSolid;
};
