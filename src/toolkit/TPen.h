#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QColor>
#include <QPainter>
#include <QPen>

class QJsonValue;
class QString;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How drawn pixels combine with what is already there: pmCopy paints the colour; the others combine it
// bit by bit with the screen (pmXor, pmNot, ...).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

// How outlines are drawn. Changes are reported through OnChange so that the owning control repaints.
class TPen : public TObject {
public:
    QColor GetColor() const { return m_color; }
    void SetColor(const QColor &value);
    int GetWidth() const { return m_width; }
    void SetWidth(const int &value);
    TPenStyle GetStyle() const { return m_style; }
    void SetStyle(const TPenStyle &value);
    TPenMode GetMode() const { return m_mode; }
    void SetMode(const TPenMode &value);

    TProperty<TPen, QColor, &TPen::GetColor, &TPen::SetColor> Color {this};
    // In pixels; 0 and below draw 1 pixel wide.
    TProperty<TPen, int, &TPen::GetWidth, &TPen::SetWidth> Width {this};
    TProperty<TPen, TPenStyle, &TPen::GetStyle, &TPen::SetStyle> Style {this};
    TProperty<TPen, TPenMode, &TPen::GetMode, &TPen::SetMode> Mode {this};

    TNotifyEvent OnChange;

    // The pen as Qt draws it; Qt::NoPen for psClear and pmNop.
    QPen ToQPen() const;
    // The painter's composition for the mode; it applies to the fill as well as to the outline.
    QPainter::CompositionMode CompositionMode() const;

    // One stored value of a layout's "Pen"; false when the name or the value does not fit.
    // Throws EReadError for an unknown colour, style or mode name.
    bool ApplyProperty(const QString &name, const QJsonValue &value);

private:
    void Changed();

    QColor m_color = Qt::black;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
};
