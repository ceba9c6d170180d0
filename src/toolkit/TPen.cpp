/*
 * Holds the outline settings and translates them for QPainter. Values set by code or read by
 * ApplyProperty go through the same setters, which store a differing value and then notify through
 * Changed. Drawing code needs both results, ToQPen for the line and CompositionMode for the
 * blending, as TPie's painting does.
 */
#include "TPen.h"

#include "Graphics.h"
#include "Property.h"
#include "StoredValue.h"

#include <QJsonValue>
#include <QString>

namespace {

// Read in two directions: ApplyProperty finds a style by its name, ToQPen finds the Qt style by
// the enum value and draws solid when no row matches.
const struct {
    const char *name;
    TPenStyle style;
    Qt::PenStyle qt;
} Styles[] = {
    {"psSolid", psSolid, Qt::SolidLine},
    {"psDash", psDash, Qt::DashLine},
    {"psDot", psDot, Qt::DotLine},
    {"psDashDot", psDashDot, Qt::DashDotLine},
    {"psDashDotDot", psDashDotDot, Qt::DashDotDotLine},
    {"psClear", psClear, Qt::NoPen},
    // Qt strokes centred on the outline; a solid line is the nearest.
    {"psInsideFrame", psInsideFrame, Qt::SolidLine},
};

// pmNotMerge inverts pen OR screen, which Qt spells as NOT pen AND NOT screen; pmNotMask follows
// the same rule. With pmXor, pen bits 1100 over 1010 give 0110, and drawing again restores 1010.
const struct {
    const char *name;
    TPenMode mode;
    QPainter::CompositionMode qt;
} Modes[] = {
    {"pmBlack", pmBlack, QPainter::RasterOp_ClearDestination},
    {"pmWhite", pmWhite, QPainter::RasterOp_SetDestination},
    {"pmNop", pmNop, QPainter::CompositionMode_SourceOver},
    {"pmNot", pmNot, QPainter::RasterOp_NotDestination},
    {"pmCopy", pmCopy, QPainter::CompositionMode_SourceOver},
    {"pmNotCopy", pmNotCopy, QPainter::RasterOp_NotSource},
    {"pmMergePenNot", pmMergePenNot, QPainter::RasterOp_SourceOrNotDestination},
    {"pmMaskPenNot", pmMaskPenNot, QPainter::RasterOp_SourceAndNotDestination},
    {"pmMergeNotPen", pmMergeNotPen, QPainter::RasterOp_NotSourceOrDestination},
    {"pmMaskNotPen", pmMaskNotPen, QPainter::RasterOp_NotSourceAndDestination},
    {"pmMerge", pmMerge, QPainter::RasterOp_SourceOrDestination},
    {"pmNotMerge", pmNotMerge, QPainter::RasterOp_NotSourceAndNotDestination},
    {"pmMask", pmMask, QPainter::RasterOp_SourceAndDestination},
    {"pmNotMask", pmNotMask, QPainter::RasterOp_NotSourceOrNotDestination},
    {"pmXor", pmXor, QPainter::RasterOp_SourceXorDestination},
    {"pmNotXor", pmNotXor, QPainter::RasterOp_NotSourceXorDestination},
};

} // namespace

void TPen::SetColor(const QColor &value)
{
    if (Assign(m_color, value))
        Changed();
}

void TPen::SetWidth(const int &value)
{
    if (Assign(m_width, value))
        Changed();
}

void TPen::SetStyle(const TPenStyle &value)
{
    if (Assign(m_style, value))
        Changed();
}

void TPen::SetMode(const TPenMode &value)
{
    if (Assign(m_mode, value))
        Changed();
}

void TPen::Changed()
{
    // The new value is already stored here, so a handler that reads the pen sees it; without a
    // handler the change is silent.
    if (OnChange)
        OnChange(this);
}

QPen TPen::ToQPen() const
{
    if (m_mode == pmNop)
        return Qt::NoPen;
    Qt::PenStyle style = Qt::SolidLine;
    for (const auto &entry : Styles) {
        if (entry.style == m_style)
            style = entry.qt;
    }
    // Only the drawn width is raised: with m_width 0 the pen is 1 pixel wide while GetWidth still
    // returns 0.
    return QPen(QBrush(m_color), m_width > 1 ? m_width : 1, style, Qt::SquareCap, Qt::MiterJoin);
}

QPainter::CompositionMode TPen::CompositionMode() const
{
    for (const auto &entry : Modes) {
        if (entry.mode == m_mode)
            return entry.qt;
    }
    return QPainter::CompositionMode_SourceOver;
}

bool TPen::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Color")) {
        SetColor(Graphics::ColorFromName(value.toString()));
        return true;
    }
    if (name == QLatin1String("Width")) {
        // A width stored as text, such as "3", is refused and leaves the pen as it was; toInt
        // would turn it into 0.
        if (!value.isDouble())
            return false;
        SetWidth(value.toInt());
        return true;
    }
    if (name == QLatin1String("Style")) {
        SetStyle(EntryNamed(Styles, value.toString()).style);
        return true;
    }
    if (name == QLatin1String("Mode")) {
        SetMode(EntryNamed(Modes, value.toString()).mode);
        return true;
    }
    return false;
}
