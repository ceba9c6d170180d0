/*
 * Holds a fill colour and style, reports real changes through OnChange and converts the pair to a
 * Qt brush. Stored names are resolved first and then passed to the same setters the program uses,
 * so an unknown name throws and leaves the brush as it was.
 */
#include "TBrush.h"

#include "Graphics.h"
#include "Property.h"
#include "StoredValue.h"

#include <QJsonValue>
#include <QString>

namespace {

// One table serves both directions: the layout reader searches it by name, ToQBrush by style. A
// new style needs its row here.
const struct {
    const char *name;
    TBrushStyle style;
    Qt::BrushStyle qt;
} Styles[] = {
    {"bsSolid", bsSolid, Qt::SolidPattern},
    {"bsClear", bsClear, Qt::NoBrush},
    {"bsHorizontal", bsHorizontal, Qt::HorPattern},
    {"bsVertical", bsVertical, Qt::VerPattern},
    {"bsFDiagonal", bsFDiagonal, Qt::FDiagPattern},
    {"bsBDiagonal", bsBDiagonal, Qt::BDiagPattern},
    {"bsCross", bsCross, Qt::CrossPattern},
    {"bsDiagCross", bsDiagCross, Qt::DiagCrossPattern},
};

} // namespace

void TBrush::SetColor(const QColor &value)
{
    if (Assign(m_color, value))
        Changed();
}

void TBrush::SetStyle(const TBrushStyle &value)
{
    if (Assign(m_style, value))
        Changed();
}

void TBrush::Changed()
{
    if (OnChange)
        OnChange(this);
}

QBrush TBrush::ToQBrush() const
{
    for (const auto &entry : Styles) {
        if (entry.style == m_style)
            return QBrush(m_color, entry.qt);
    }
    // A style value without a row in the table paints solid.
    return QBrush(m_color);
}

bool TBrush::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Color")) {
        SetColor(Graphics::ColorFromName(value.toString()));
        return true;
    }
    if (name == QLatin1String("Style")) {
        SetStyle(EntryNamed(Styles, value.toString()).style);
        return true;
    }
    return false;
}
