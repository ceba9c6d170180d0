#include "TPie.h"

#include "PieGeometry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Screen readers announce the pie as a chart rather than as a bare pane. Its description, the filled share,
// is worked out when asked for: the window with the pie is made at start-up, long before it shows.
class PieAccessibleWidget : public QAccessibleWidget {
public:
    explicit PieAccessibleWidget(TPie *pie)
        : QAccessibleWidget(pie, QAccessible::Chart)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return QString::fromUtf8("Закрашено %1% круга")
                .arg(static_cast<const TPie *>(widget())->FilledPercent());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *PieAccessible(const QString &, QObject *object)
{
    if (auto *pie = dynamic_cast<TPie *>(object))
        return new PieAccessibleWidget(pie);
    return nullptr;
}

// Qt's arc angles run along the ellipse as a stretched circle, so on a control that is not square a
// direction on screen has to be converted to get a radial through the intended point.
double EllipseDegrees(double screenDegrees, double radiusX, double radiusY)
{
    const double radians = screenDegrees * std::numbers::pi / 180.0;
    const double degrees
        = std::atan2(std::sin(radians) * radiusX, std::cos(radians) * radiusY) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

template <class Apply> bool ApplyEach(const QJsonValue &value, Apply apply)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!apply(it.key(), it.value()))
            return false;
    }
    return true;
}

} // namespace

TPie::TPie(QWidget *parent)
    : QWidget(parent)
    , m_angles(std::make_unique<TAngles>())
    , m_brush(std::make_unique<TBrush>())
    , m_pen(std::make_unique<TPen>())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PieAccessible);
        return true;
    }();
    (void)factoryInstalled;

    Angles = m_angles.get();
    Brush = m_brush.get();
    Pen = m_pen.get();
    Angles->OnChange = [this](TObject *) { AnglesChanged(); };
    Brush->OnChange = [this](TObject *) { update(); };
    Pen->OnChange = [this](TObject *) { update(); };

    resize(100, 100);
    setAccessibleName(QString::fromUtf8("Диаграмма"));
    AnglesChanged();
}

TPie::~TPie() = default;

bool TPie::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Angles"))
        return ApplyEach(
            value, [this](const QString &key, const QJsonValue &v) { return Angles->ApplyProperty(key, v); });
    if (name == QLatin1String("Brush"))
        return ApplyEach(
            value, [this](const QString &key, const QJsonValue &v) { return Brush->ApplyProperty(key, v); });
    if (name == QLatin1String("Pen"))
        return ApplyEach(
            value, [this](const QString &key, const QJsonValue &v) { return Pen->ApplyProperty(key, v); });
    return TControl::ApplyProperty(name, value);
}

int TPie::FilledPercent() const
{
    const PieGeometry geometry = ComputePieGeometry(width(), height(), Angles->StartAngle, Angles->EndAngle);
    return static_cast<int>(std::lround(geometry.span * 100.0 / 360.0));
}

void TPie::AnglesChanged()
{
    update();
    if (isVisible() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TPie::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    const PieGeometry geometry = ComputePieGeometry(width(), height(), Angles->StartAngle, Angles->EndAngle);

    QPainter painter(this);
    // Crisp pixels: the pie is drawn aliased, fill and outline alike.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(Pen->CompositionMode());
    painter.setPen(Pen->ToQPen());
    painter.setBrush(Brush->ToQBrush());

    // Edges through the centres of the outermost pixels: a one-pixel outline then covers the control's pixels
    // from 0 to Width - 1, and the radii meet at (Width / 2, Height / 2).
    const QRectF bounds(0.5, 0.5, width() - 1, height() - 1);
    const double radiusX = bounds.width() / 2;
    const double radiusY = bounds.height() / 2;
    const double start = EllipseDegrees(geometry.startDirection, radiusX, radiusY);
    const int start16 = static_cast<int>(std::lround(start * 16)) % (360 * 16);
    int span16 = 360 * 16;
    if (!geometry.Whole()) {
        const double end = EllipseDegrees(geometry.startDirection + geometry.span, radiusX, radiusY);
        double span = end - start;
        if (span <= 0)
            span += 360;
        // A sliver narrower than Qt's unit still shows as a sector, never as nothing or the whole disc.
        span16 = std::clamp(static_cast<int>(std::lround(span * 16)), 1, 360 * 16 - 1);
    }
    // With the full sweep Qt draws the whole ellipse plus one radius along the start direction.
    painter.drawPie(bounds, start16, span16);
}
