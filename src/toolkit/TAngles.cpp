/*
 * Program writes and stored layout values go through the same setters, so OnChange runs only when
 * an angle really differs.
 */
#include "TAngles.h"

#include <QJsonValue>
#include <QString>

void TAngles::SetStartAngle(const int &value)
{
    if (Assign(m_startAngle, value))
        Changed();
}

void TAngles::SetEndAngle(const int &value)
{
    if (Assign(m_endAngle, value))
        Changed();
}

void TAngles::Changed()
{
    if (OnChange)
        OnChange(this);
}

bool TAngles::ApplyProperty(const QString &name, const QJsonValue &value)
{
    // Tested first because toInt() turns a string or null into 0, which would be stored as an
    // angle.
    if (!value.isDouble())
        return false;
    if (name == QLatin1String("StartAngle")) {
        SetStartAngle(value.toInt());
        return true;
    }
    if (name == QLatin1String("EndAngle")) {
        SetEndAngle(value.toInt());
        return true;
    }
    return false;
}
