#pragma once

#include "base/AnsiString.h"

#include <functional>

class QJsonValue;
class QString;
class QWidget;

// The base of everything that can be an event's sender.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;

class TComponent : public TObject {
public:
    AnsiString Name;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A visible control. Each control is a real Qt widget (the concrete classes derive from both); this
// part holds what every control shares: its name, its alignment and the reading of stored properties.
class TControl : public TComponent {
public:
    virtual QWidget *Widget() = 0;

    TAlign Align = alNone;
    // Place in the tab chain among its siblings; -1 when the control takes no part in it.
    int TabOrder = -1;

    // Applies one stored property of a layout. Returns false when the name is not one of this control's;
    // the layout reader then reports it.
    virtual bool ApplyProperty(const QString &name, const QJsonValue &value);

    // Event properties ("OnClick" and the like) name a handler of the form; the form resolves the name.
    virtual bool ApplyEvent(const QString &name, TNotifyEvent handler);
};
