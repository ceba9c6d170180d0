/*
 * Turns the colour and font values of stored layouts into Qt palette and font settings on a
 * widget. ColorFromName does the name lookup and ApplyFont relies on it for the text colour, while
 * ApplyColor takes a colour already resolved. Both Apply functions start from the widget's current
 * palette and set different roles in it, so neither undoes the other.
 */
#include "Graphics.h"

#include "StoredValue.h"
#include "base/SansFamilies.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPalette>
#include <QWidget>

namespace Graphics {

QColor ColorFromName(const QString &name)
{
    // Read at each call: the three names below give the palette's colours of that moment, and a
    // colour already returned does not follow a later change.
    const QPalette palette = QApplication::palette();
    if (name == QLatin1String("clBtnFace"))
        return palette.color(QPalette::Window);
    if (name == QLatin1String("clWindowText"))
        return palette.color(QPalette::WindowText);
    if (name == QLatin1String("clWindow"))
        return palette.color(QPalette::Base);
    // Written as 0xRRGGBB, so clMaroon, 0x800000, is red 128. The alpha byte left at zero does no
    // harm: QColor::fromRgb ignores it and gives an opaque colour.
    static const struct {
        const char *name;
        QRgb rgb;
    } fixed[] = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x800000},
        {"clGreen", 0x008000},
        {"clOlive", 0x808000},
        {"clNavy", 0x000080},
        {"clPurple", 0x800080},
        {"clTeal", 0x008080},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0xFF0000},
        {"clLime", 0x00FF00},
        {"clYellow", 0xFFFF00},
        {"clBlue", 0x0000FF},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0x00FFFF},
        {"clWhite", 0xFFFFFF},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        const QColor color = QColor::fromString(name);
        if (!color.isValid())
            ThrowInvalidValue(name);
        return color;
    }
    // Names match case-sensitively, and one missing from the table throws from EntryNamed.
    return QColor::fromRgb(EntryNamed(fixed, name).rgb);
}

void ApplyFont(QWidget *widget, const QJsonValue &value)
{
    const QJsonObject stored = value.toObject();
    QFont font = widget->font();
    const QString family = stored.value(QLatin1String("Name")).toString();
    if (!family.isEmpty()) {
        // Windows' raster sans font: each system draws it with a family of its own (base/SansFamilies).
        const bool windowsSans = family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0;
        font.setFamilies(windowsSans ? SansFamilies() : QStringList {family});
    }
    const int height = stored.value(QLatin1String("Height")).toInt();
    // Qt needs a pixel size above zero, so -11 and 11 both give 11, and a missing or zero height
    // keeps the widget's size.
    if (height != 0)
        font.setPixelSize(height < 0 ? -height : height);
    // Unlike name and height, a missing style is not left alone: the empty array turns all four
    // attributes off.
    const QJsonArray style = stored.value(QLatin1String("Style")).toArray();
    font.setBold(style.contains(QLatin1String("fsBold")));
    font.setItalic(style.contains(QLatin1String("fsItalic")));
    font.setUnderline(style.contains(QLatin1String("fsUnderline")));
    font.setStrikeOut(style.contains(QLatin1String("fsStrikeOut")));
    widget->setFont(font);
    const QString color = stored.value(QLatin1String("Color")).toString();
    if (!color.isEmpty()) {
        QPalette palette = widget->palette();
        // Widgets draw their text with different roles, so all three are set. An unknown colour
        // throws here, after the font has already been applied.
        palette.setColor(QPalette::WindowText, ColorFromName(color));
        palette.setColor(QPalette::Text, ColorFromName(color));
        palette.setColor(QPalette::ButtonText, ColorFromName(color));
        widget->setPalette(palette);
    }
}

void ApplyColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without this a plain child widget would leave its background unpainted and show its
    // parent's.
    widget->setAutoFillBackground(true);
}

} // namespace Graphics
