#pragma once

#include "Property.h"
#include "TComponent.h"

class QJsonValue;
class QString;

// The pair of angles of a pie control, in degrees counter-clockwise from 3 o'clock. Writing an angle with
// the value it already holds does nothing; a different value is stored and reported through OnChange.
class TAngles : public TObject {
public:
    int GetStartAngle() const { return m_startAngle; }
    void SetStartAngle(const int &value);
    int GetEndAngle() const { return m_endAngle; }
    void SetEndAngle(const int &value);

    TProperty<TAngles, int, &TAngles::GetStartAngle, &TAngles::SetStartAngle> StartAngle {this};
    TProperty<TAngles, int, &TAngles::GetEndAngle, &TAngles::SetEndAngle> EndAngle {this};

    TNotifyEvent OnChange;

    // One stored value of a layout's "Angles"; false when the name or the value does not fit.
    bool ApplyProperty(const QString &name, const QJsonValue &value);

private:
    void Changed();

    // A newly placed pie shows a sector, not a full disc.
    int m_startAngle = 180;
    int m_endAngle = 90;
};
