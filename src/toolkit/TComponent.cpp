/*
 * Applies the stored properties that controls have in common to the Qt widget behind them. Derived
 * controls try their own names first and fall back to this code; a false result from here makes
 * the form reject the layout.
 */
#include "TComponent.h"

#include "Graphics.h"
#include "StoredValue.h"

#include <QJsonValue>
#include <QWidget>

static TAlign AlignFromName(const QString &name)
{
    static const struct {
        const char *name;
        TAlign align;
    } names[] = {{"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom}, {"alLeft", alLeft},
        {"alRight", alRight}, {"alClient", alClient}};
    // A name outside the table throws EReadError.
    return EntryNamed(names, name).align;
}

bool TControl::ApplyProperty(const QString &name, const QJsonValue &value)
{
    QWidget *widget = Widget();
    if (name == QLatin1String("Left")) {
        // Each of the four geometry values keeps its partner, so their order does not matter: from
        // (0, 0), Left 10 gives (10, 0), then Top 20 gives (10, 20).
        widget->move(value.toInt(), widget->y());
    } else if (name == QLatin1String("Top")) {
        widget->move(widget->x(), value.toInt());
    } else if (name == QLatin1String("Width")) {
        widget->resize(value.toInt(), widget->height());
    } else if (name == QLatin1String("Height")) {
        widget->resize(widget->width(), value.toInt());
    } else if (name == QLatin1String("Align")) {
        // Only recorded here; the form aligns the controls once their properties are read.
        Align = AlignFromName(value.toString());
    } else if (name == QLatin1String("TabOrder")) {
        TabOrder = value.toInt();
    } else if (name == QLatin1String("Font")) {
        Graphics::ApplyFont(widget, value);
    } else if (name == QLatin1String("ParentFont")) {
        // A control with a font of its own stores it; one without inherits its parent's anyway.
    } else if (name == QLatin1String("Color")) {
        Graphics::ApplyColor(widget, Graphics::ColorFromName(value.toString()));
    } else if (name == QLatin1String("Visible")) {
        widget->setVisible(value.toBool());
    } else {
        return false;
    }
    return true;
}

bool TControl::ApplyEvent(const QString &, TNotifyEvent)
{
    return false;
}
