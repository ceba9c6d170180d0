#pragma once

#include <QColor>
#include <QFont>

class QJsonValue;
class QWidget;

// Colours and fonts as stored layouts name them.
namespace Graphics {

// "clBtnFace", "clWindowText", "clBlue", ... or "#rrggbb". Throws EReadError for an unknown name.
QColor ColorFromName(const QString &name);

// A stored font: {"Name": "MS Sans Serif", "Height": -11, "Color": "clWindowText", "Style": [], "Charset":
// ...}. A negative height is the character height in pixels. "MS Sans Serif" takes this system's own sans
// families for it (base/SansFamilies) at the same pixel height.
void ApplyFont(QWidget *widget, const QJsonValue &font);

// The background colour of a widget, painted by the widget itself.
void ApplyColor(QWidget *widget, const QColor &color);

} // namespace Graphics
