/*
 * Checks a pie control from its arithmetic up to what a user sees or hears. ComputePieGeometry is
 * tested alone first, with angles turned into end points and a span; then real controls are
 * painted into images and compared with the background, fill and pen colours. Later tests watch
 * paint events, the accessible description and the loading of stored properties. Angles are in
 * degrees, counted counter-clockwise from 3 o'clock, and the sector runs from the start angle to
 * the end angle. Most groups are parameterized, so a new case is one more row in a table.
 */
#include "toolkit/TPie.h"
#include "base/Exception.h"
#include "toolkit/PieGeometry.h"

#include <QAccessible>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTest>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// Readable failures; found through the Qt types' own (global) namespace.
static std::ostream &operator<<(std::ostream &out, QPoint point)
{
    return out << '(' << point.x() << ", " << point.y() << ')';
}

static std::ostream &operator<<(std::ostream &out, const QColor &color)
{
    // Writes #rrggbb, so two colours that differ only in alpha would print alike.
    return out << color.name().toStdString();
}

namespace {

// ---------------------------------------------------------------------------------------------------------
// Geometry

struct GeometryCase {
    const char *name;
    int width;
    int height;
    // Both angles are whole degrees and may lie outside 0 to 360; the table has -90 and 432.
    int startAngle;
    int endAngle;
    // The start point's offsets from the centre are rounded down and the y axis points down. For
    // 30 degrees, 100 * cos 30 = 86.6 gives 86 and 100 * sin 30 gives 50, so from centre (50, 50)
    // the point is (136, 0).
    QPoint startPoint;
    // The end point's offsets are rounded up instead. For 3 degrees, 100 * sin 3 = 5.2 gives 6, so
    // y is 50 - 6 = 44; for 356 degrees, -6.98 gives -6 and y is 56.
    QPoint endPoint;
    // True only when both points are equal. Two different points on one ray leave it false, though
    // the span is 360 there too.
    bool coincident;
    // The sweep between the rounded points, not the difference of the angles: 0 to 1 ends at
    // offset (100, 2) and so spans 1.1458 degrees.
    double span;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter of a failed case.
void PrintTo(const GeometryCase &c, std::ostream *out)
{
    *out << c.name << ": " << c.width << 'x' << c.height << " from " << c.startAngle << " to " << c.endAngle;
}

class PieGeometryTest : public testing::TestWithParam<GeometryCase> { };

TEST_P(PieGeometryTest, PointsAndSector)
{
    const GeometryCase &c = GetParam();
    const PieGeometry geometry = ComputePieGeometry(c.width, c.height, c.startAngle, c.endAngle);
    // Integer division, so 7 x 5 has its centre at (3, 2).
    EXPECT_EQ(geometry.centre, QPoint(c.width / 2, c.height / 2));
    EXPECT_EQ(geometry.startPoint, c.startPoint);
    EXPECT_EQ(geometry.endPoint, c.endPoint);
    EXPECT_EQ(geometry.coincident, c.coincident);
    // One pixel across the ray at a distance of 100 turns it by about 0.57 degrees, so this
    // tolerance does not hide a point that is off by one.
    EXPECT_NEAR(geometry.span, c.span, 0.01);
    // The direction is reduced to one turn, with 360 itself excluded, whatever angle went in.
    EXPECT_GE(geometry.startDirection, 0.0);
    EXPECT_LT(geometry.startDirection, 360.0);
}

// Spans are the screen angles of the points seen from the centre (atan2 of the offsets, in degrees).
INSTANTIATE_TEST_SUITE_P(TPie, PieGeometryTest,
    testing::Values(
        // Start 0, as after a test: the end points of the results window's pie.
        GeometryCase {"Percent0_End1", 100, 100, 0, 1, {150, 50}, {150, 48}, false, 1.1458},
        GeometryCase {"Percent1_End3", 100, 100, 0, 3, {150, 50}, {150, 44}, false, 3.4336},
        GeometryCase {"Percent25_End90", 100, 100, 0, 90, {150, 50}, {51, -50}, false, 89.4271},
        GeometryCase {"Percent50_End180", 100, 100, 0, 180, {150, 50}, {-50, 49}, false, 179.4271},
        GeometryCase {"Percent75_End270", 100, 100, 0, 270, {150, 50}, {50, 150}, false, 270.0},
        GeometryCase {"Percent99_End356", 100, 100, 0, 356, {150, 50}, {150, 56}, false, 356.5664},
        GeometryCase {"Percent100_End360_IsWhole", 100, 100, 0, 360, {150, 50}, {150, 50}, true, 360.0},
        // As the layout places it: open at the upper left quarter.
        GeometryCase {"DesignTime180To90", 100, 100, 180, 90, {-50, 50}, {51, -50}, false, 269.4271},
        // Not reduced, but placed by sine and cosine: 432 lands where 72 does.
        GeometryCase {"End72", 100, 100, 0, 72, {150, 50}, {81, -46}, false, 72.1039},
        GeometryCase {"End432DrawsLike72", 100, 100, 0, 432, {150, 50}, {81, -46}, false, 72.1039},
        GeometryCase {"NegativeEndBelow", 100, 100, 0, -90, {150, 50}, {51, 150}, false, 270.5729},
        // In double, sin 30 is just under 0.5 and cos 60 just over: only float rounding gives 50 here.
        GeometryCase {"SineAndCosineRoundedToFloat", 100, 100, 30, 60, {136, 0}, {100, -37}, false, 29.9409},
        // Odd sizes halve downwards; the points keep their distance of 100 from the centre.
        GeometryCase {"OddSizeCentre", 7, 5, 0, 180, {103, 2}, {-97, 1}, false, 179.4271},
        // Floor and ceiling part the points, but both lie on one ray: nothing to tell apart from the whole.
        GeometryCase {"SameDirectionIsWhole", 100, 100, 45, 45, {120, -20}, {121, -21}, false, 360.0}),
    [](const testing::TestParamInfo<GeometryCase> &info) { return std::string(info.param.name); });

TEST(TPie, ExtremeAnglesAndSizesGiveASector)
{
    // INT_MIN has no positive counterpart in int, and the values next to the limits overflow on a
    // small step. Only the range of the span is checked: it must be above 0, as an empty sector
    // does not exist, and at most a full turn.
    for (int angle : {INT_MIN, INT_MIN + 1, -1, INT_MAX - 1, INT_MAX}) {
        const PieGeometry geometry = ComputePieGeometry(INT_MAX, INT_MAX, angle, 0);
        EXPECT_GT(geometry.span, 0.0) << angle;
        EXPECT_LE(geometry.span, 360.0) << angle;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Rendering: the real control on a parent with a known background.

const QColor Background(0x80, 0xFF, 0x80);
// Differs from both the background and the pen's black, so a pixel's colour tells which of the
// three painted it.
const QColor Fill(0x00, 0x00, 0xFF);

// There is no value for the outline: the probed points must keep clear of the arc and the radii,
// whose black would match neither.
enum class Expect { Fill, Background };

struct RenderCase {
    const char *name;
    int startAngle;
    int endAngle;
    // Points in the parent's coordinates, which are also the pie's, since it sits at (0, 0).
    std::vector<std::pair<QPoint, Expect>> pixels;
    // Outline pixels count as painted in both the sector and the disc.
    double paintedShare; // of the pixels that the whole disc paints
};

void PrintTo(const RenderCase &c, std::ostream *out)
{
    *out << c.name << ": from " << c.startAngle << " to " << c.endAngle;
}

// A 100 x 100 pie, blue with the default pen, as the results window has it, at the parent's top left.
struct PieOnBackground {
    // Must be declared before the pie, whose initializer takes this widget's address.
    QWidget parent;
    // Owned by the parent, which deletes it as its child.
    TPie *pie;

    PieOnBackground(int startAngle, int endAngle)
        : pie(new TPie(&parent))
    {
        // Leaves a strip of 20 pixels to the right of the pie and below it, where stray painting
        // would show.
        parent.resize(120, 120);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Background);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        pie->setGeometry(0, 0, 100, 100);
        // The pen stays at its default, so the outline tests also depend on that being black and
        // one pixel wide.
        pie->Brush->Color = Fill;
        pie->Angles->StartAngle = startAngle;
        pie->Angles->EndAngle = endAngle;
    }

    // Grabs the parent with the pie on it, so that unpainted parts of the control show the
    // parent's background. RGB32 has no alpha, which lets pixels be compared with the opaque
    // colours above. The image outlives the scene, so a temporary scene will do.
    QImage Render()
    {
        parent.show();
        return parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Counts each pixel that is not background, outline included; the comparison adds 1 or 0.
int PaintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != Background;
    }
    return count;
}

class PieRenderTest : public testing::TestWithParam<RenderCase> { };

TEST_P(PieRenderTest, SectorIsFilledAndTheRestShowsTheBackground)
{
    const RenderCase &c = GetParam();
    const QImage image = PieOnBackground(c.startAngle, c.endAngle).Render();
    for (const auto &[point, expect] : c.pixels) {
        const QColor color = image.pixelColor(point);
        // The colour must match exactly, so a blended or outline pixel fails either branch.
        if (expect == Expect::Fill)
            EXPECT_EQ(color, Fill) << "at " << point;
        else
            EXPECT_EQ(color, Background) << "at " << point;
    }
    // Nothing is painted outside the control's bounds, and the corners outside the disc stay clear.
    for (QPoint outside : {QPoint(1, 1), QPoint(98, 1), QPoint(1, 98), QPoint(98, 98), QPoint(105, 50),
             QPoint(50, 105), QPoint(110, 110)})
        EXPECT_EQ(image.pixelColor(outside), Background) << "at " << outside;

    // The disc is measured in the same way instead of computed as an area, so the stepped edge of
    // the arc affects both counts alike.
    const int painted = PaintedPixels(image);
    const int whole = PaintedPixels(PieOnBackground(0, 360).Render());
    // Needed for the sliver: its expected share is 1.1458 / 360 = 0.003, less than the tolerance
    // below, so a pie that painted nothing would pass that check.
    EXPECT_GT(painted, 0);
    EXPECT_NEAR(static_cast<double>(painted) / whole, c.paintedShare, 0.02);
}

// The points at 25 and 75 lie in the middle of the quarters, about 35 pixels from the centre and
// so well inside the radius of 50.
INSTANTIATE_TEST_SUITE_P(TPie, PieRenderTest,
    testing::Values(
        // A sliver at 3 o'clock: in effect one radius line, neither an empty nor a full disc.
        RenderCase {"Percent0_Sliver", 0, 1,
            {{{50, 25}, Expect::Background}, {{25, 50}, Expect::Background}, {{50, 75}, Expect::Background},
                {{75, 25}, Expect::Background}, {{75, 75}, Expect::Background}},
            1.1458 / 360},
        RenderCase {"Percent25_UpperRightQuarter", 0, 90,
            {{{75, 25}, Expect::Fill}, {{25, 25}, Expect::Background}, {{25, 75}, Expect::Background},
                {{75, 75}, Expect::Background}},
            0.25},
        RenderCase {"Percent50_UpperHalf", 0, 180,
            {{{50, 25}, Expect::Fill}, {{25, 40}, Expect::Fill}, {{75, 40}, Expect::Fill},
                {{50, 75}, Expect::Background}, {{25, 60}, Expect::Background},
                {{75, 60}, Expect::Background}},
            0.5},
        RenderCase {"Percent75_ToSixOClock", 0, 270,
            {{{25, 25}, Expect::Fill}, {{75, 25}, Expect::Fill}, {{25, 75}, Expect::Fill},
                {{44, 90}, Expect::Fill}, {{75, 75}, Expect::Background}, {{56, 90}, Expect::Background}},
            0.75},
        RenderCase {"Percent100_WholeDisc", 0, 360,
            {{{25, 25}, Expect::Fill}, {{75, 25}, Expect::Fill}, {{25, 75}, Expect::Fill},
                {{75, 75}, Expect::Fill}, {{50, 10}, Expect::Fill}, {{50, 90}, Expect::Fill}},
            1.0},
        RenderCase {"DesignTime_UpperLeftQuarterOpen", 180, 90,
            {{{25, 25}, Expect::Background}, {{75, 25}, Expect::Fill}, {{25, 75}, Expect::Fill},
                {{75, 75}, Expect::Fill}},
            0.75}),
    [](const testing::TestParamInfo<RenderCase> &info) { return std::string(info.param.name); });

TEST(TPie, OutlineIsDrawnWithThePenAlongArcAndRadii)
{
    const QColor black(Qt::black);
    const QImage half = PieOnBackground(0, 180).Render();
    // Row 0 is the topmost row of the control: the outline lies inside the bounds, not around
    // them.
    EXPECT_EQ(half.pixelColor(50, 0), black); // top of the arc
    EXPECT_EQ(half.pixelColor(75, 50), black); // the start radius, at 3 o'clock
    // The end radius slopes up by half a degree, so it crosses x = 25 just above the centre line.
    EXPECT_TRUE(half.pixelColor(25, 49) == black || half.pixelColor(25, 50) == black);
    EXPECT_EQ(half.pixelColor(50, 99), Background);

    // The whole disc: the outline touches all four sides of the control, and one radius runs along the
    // start direction, to 3 o'clock, and none to 9 o'clock.
    const QImage whole = PieOnBackground(0, 360).Render();
    // For a width of 100 the last column is 99, so the outline must reach both outermost columns
    // and rows.
    for (QPoint side : {QPoint(50, 0), QPoint(0, 50), QPoint(99, 50), QPoint(50, 99)})
        EXPECT_EQ(whole.pixelColor(side), black) << "at " << side;
    EXPECT_EQ(whole.pixelColor(75, 50), black);
    EXPECT_EQ(whole.pixelColor(25, 50), Fill);
}

// On a control that is not square the radials keep their directions on screen: a sector from 3 o'clock to
// 45 degrees up covers a point at 35 degrees and none at 55.
TEST(TPie, WideControlKeepsTheRadialsDirectionsOnScreen)
{
    PieOnBackground scene(0, 45);
    // The default parent of 120 pixels would cut off a pie 200 wide.
    scene.parent.resize(220, 120);
    scene.pie->setGeometry(0, 0, 200, 100);
    const QImage image = scene.Render();
    const QPoint centre(100, 50);
    // Gives the point 40 pixels from the centre in a direction on screen, with y negated because
    // it grows downwards: 35 degrees gives (133, 27). A distance of 40 is below the half height of
    // 50, so the point is inside the ellipse in every direction.
    const auto at = [&](double degrees) {
        const double radians = degrees * 3.14159265358979 / 180;
        return centre + QPoint(qRound(40 * std::cos(radians)), -qRound(40 * std::sin(radians)));
    };
    // Were the radials stretched with the ellipse, 45 degrees would flatten to about 27 and this
    // point would be left out.
    EXPECT_EQ(image.pixelColor(at(35)), Fill);
    EXPECT_EQ(image.pixelColor(at(10)), Fill);
    EXPECT_EQ(image.pixelColor(at(55)), Background);
    EXPECT_EQ(image.pixelColor(at(-10)), Background);
}

TEST(TPie, TinyControlsPaintOnlyInsideTheirBounds)
{
    // Covers one-pixel sides, where half the size rounds down to 0, and an empty control, for
    // which the whole image must stay background.
    for (QSize size : {QSize(1, 1), QSize(1, 60), QSize(2, 2), QSize(3, 1), QSize(0, 0)}) {
        PieOnBackground scene(0, 270);
        scene.pie->resize(size);
        const QImage image = scene.Render();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels inside the bounds may have any colour here; only the rest of the parent
                // is checked.
                if (x >= size.width() || y >= size.height()) {
                    // An assertion that ends the test, so one stray pixel does not bring a message
                    // for each of the others.
                    ASSERT_EQ(image.pixelColor(x, y), Background) << size.width() << 'x' << size.height();
                }
            }
        }
    }
}

TEST(TPie, AngleBeyond360DrawsLikeItsRemainder)
{
    // 432 - 360 = 72, and the images must agree in every pixel.
    EXPECT_TRUE(PieOnBackground(0, 432).Render() == PieOnBackground(0, 72).Render());
    // Shows that the comparison is fine enough to notice one degree: 73 ends at (80, -46), a
    // single pixel from the (81, -46) of 72.
    EXPECT_FALSE(PieOnBackground(0, 432).Render() == PieOnBackground(0, 73).Render());
}

TEST(TPie, PaintsCrispPixels)
{
    const QImage image = PieOnBackground(180, 90).Render();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor color = image.pixelColor(x, y);
            // Smoothed edges would mix two of these colours, so a single antialiased pixel fails.
            ASSERT_TRUE(color == Fill || color == Background || color == QColor(Qt::black))
                << "blended pixel at " << QPoint(x, y);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Repainting

class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    // Sees the events of the widget it is installed on before that widget does.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Passes the event on, so the pie still paints while it is being counted.
        return false;
    }
};

struct RepaintCase {
    const char *name;
    // Runs on a pie already shown from 180 to 90 with the blue brush; the cases named Same assign
    // what is there already.
    std::function<void(TPie &)> change;
    bool repaints;
};

void PrintTo(const RepaintCase &c, std::ostream *out)
{
    *out << c.name;
}

class PieRepaintTest : public testing::TestWithParam<RepaintCase> { };

TEST_P(PieRepaintTest, RepaintsOnlyOnARealChange)
{
    PieOnBackground scene(180, 90);
    scene.parent.show();
    // The first paint comes with the exposure of the window. It has to be over, and the queue
    // emptied, before the counter is installed, or a case without any change would count it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.parent));
    QCoreApplication::processEvents();
    PaintCounter counter;
    scene.pie->installEventFilter(&counter);

    GetParam().change(*scene.pie);
    // A repaint request only queues the painting, so the count is read after the events have run.
    QCoreApplication::processEvents();
    // Only whether it painted matters, since the number of paint events may vary.
    EXPECT_EQ(counter.count > 0, GetParam().repaints) << counter.count << " paint events";
}

// The unchanged values rest on the scene's 180, 90 and Fill and on the default pen width of 1; a
// change to any of these has to be followed here.
INSTANTIATE_TEST_SUITE_P(TPie, PieRepaintTest,
    testing::Values(RepaintCase {"SameStartAngle", [](TPie &pie) { pie.Angles->StartAngle = 180; }, false},
        RepaintCase {"SameEndAngle", [](TPie &pie) { pie.Angles->EndAngle = 90; }, false},
        RepaintCase {"NewStartAngle", [](TPie &pie) { pie.Angles->StartAngle = 0; }, true},
        RepaintCase {"NewEndAngle", [](TPie &pie) { pie.Angles->EndAngle = 91; }, true},
        RepaintCase {"SameBrushColor", [](TPie &pie) { pie.Brush->Color = Fill; }, false},
        RepaintCase {"NewBrushColor", [](TPie &pie) { pie.Brush->Color = QColor(Qt::red); }, true},
        RepaintCase {"NewBrushStyle", [](TPie &pie) { pie.Brush->Style = bsClear; }, true},
        RepaintCase {"SamePenWidth", [](TPie &pie) { pie.Pen->Width = 1; }, false},
        RepaintCase {"NewPenWidth", [](TPie &pie) { pie.Pen->Width = 2; }, true},
        RepaintCase {"NewPenColor", [](TPie &pie) { pie.Pen->Color = QColor(Qt::red); }, true}),
    [](const testing::TestParamInfo<RepaintCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Accessibility

struct ShareCase {
    const char *name;
    int startAngle;
    int endAngle;
    // UTF-8 text, compared whole, so the wording counts as well as the number.
    const char *description;
};

void PrintTo(const ShareCase &c, std::ostream *out)
{
    *out << c.name << ": from " << c.startAngle << " to " << c.endAngle;
}

class PieAccessibilityTest : public testing::TestWithParam<ShareCase> { };

TEST_P(PieAccessibilityTest, DescribesTheFilledShare)
{
    const ShareCase &c = GetParam();
    QWidget parent;
    auto *pie = new TPie(&parent);
    pie->Angles->StartAngle = c.startAngle;
    pie->Angles->EndAngle = c.endAngle;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(pie);
    // Ends the test here, as the lines below dereference the pointer.
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Chart);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("Диаграмма"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(c.description));
}

INSTANTIATE_TEST_SUITE_P(TPie, PieAccessibilityTest,
    testing::Values(ShareCase {"Percent0", 0, 1, "Закрашено 0% круга"},
        ShareCase {"Percent1", 0, 3, "Закрашено 1% круга"},
        ShareCase {"Percent50", 0, 180, "Закрашено 50% круга"},
        ShareCase {"Percent75", 0, 270, "Закрашено 75% круга"},
        ShareCase {"Percent99", 0, 356, "Закрашено 99% круга"},
        ShareCase {"Whole", 0, 360, "Закрашено 100% круга"},
        ShareCase {"DesignTime", 180, 90, "Закрашено 75% круга"},
        ShareCase {"Beyond360", 0, 432, "Закрашено 20% круга"}),
    [](const testing::TestParamInfo<ShareCase> &info) { return std::string(info.param.name); });

TEST(TPie, DescriptionFollowsEachChange)
{
    TPie pie;
    // Fetched once and asked twice below, so the description must come from the current angles and
    // not from those at the time of this call.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pie);
    ASSERT_NE(accessible, nullptr);
    pie.Angles->StartAngle = 0;
    pie.Angles->EndAngle = 180;
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8("Закрашено 50% круга"));
    pie.Angles->EndAngle = 360;
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8("Закрашено 100% круга"));
}

// ---------------------------------------------------------------------------------------------------------
// Stored layout

QJsonObject Layout(const char *json)
{
    // Text that does not parse gives an empty object instead of an error, so the literals passed
    // in must be valid JSON.
    return QJsonDocument::fromJson(json).object();
}

TEST(TPie, AppliesTheStoredLayout)
{
    const QJsonObject layout = Layout(R"({"Left": 24, "Top": 128, "Width": 100, "Height": 100,
        "Angles": {"StartAngle": 180, "EndAngle": 90},
        "Brush": {"Color": "clBlue", "Style": "bsSolid"},
        "Pen": {"Color": "clBlack", "Width": 1, "Style": "psSolid", "Mode": "pmCopy"}})");
    QWidget parent;
    auto *pie = new TPie(&parent);
    // This angle and the brush colour below differ from the stored ones, so the checks at the end
    // can pass only if the layout was really applied.
    pie->Angles->StartAngle = 0;
    pie->Brush->Color = QColor(Qt::white);
    // Position and size arrive as four separate properties, so setting one must leave the other
    // three alone.
    for (auto it = layout.begin(); it != layout.end(); ++it)
        EXPECT_TRUE(pie->ApplyProperty(it.key(), it.value())) << it.key().toStdString();
    EXPECT_TRUE(pie->geometry() == QRect(24, 128, 100, 100));
    EXPECT_EQ(pie->Angles->StartAngle(), 180);
    EXPECT_EQ(pie->Angles->EndAngle(), 90);
    EXPECT_EQ(pie->Brush->Color(), QColor(0, 0, 255));
    EXPECT_EQ(pie->Brush->Style(), bsSolid);
    EXPECT_EQ(pie->Pen->Color(), QColor(Qt::black));
    EXPECT_EQ(pie->Pen->Width(), 1);
}

TEST(TPie, DefaultsAreASolidWhiteBrushAndABlackCopyPen)
{
    TPie pie;
    EXPECT_EQ(pie.Brush->Style(), bsSolid);
    EXPECT_EQ(pie.Pen->Color(), QColor(Qt::black));
    EXPECT_EQ(pie.Pen->Width(), 1);
    EXPECT_EQ(pie.Pen->Style(), psSolid);
    // The enumerators compared here are the same names that a stored layout spells out as strings.
    EXPECT_EQ(pie.Pen->Mode(), pmCopy);
}

TEST(TPie, RejectsStoredValuesThatDoNotFit)
{
    TPie pie;
    // A value of the wrong shape is refused with false: an unknown key, text in place of a number,
    // a string in place of an object, or a property that the pie does not take.
    EXPECT_FALSE(pie.ApplyProperty("Angles", Layout(R"({"Start": 1})")));
    EXPECT_FALSE(pie.ApplyProperty("Angles", Layout(R"({"StartAngle": "zero"})")));
    EXPECT_FALSE(pie.ApplyProperty("Brush", QJsonValue("clBlue")));
    EXPECT_FALSE(pie.ApplyProperty("Caption", QJsonValue("Pie1")));
    // A name of the right type that no style, colour or mode has raises EReadError instead, so
    // callers have to handle both outcomes.
    EXPECT_THROW(pie.ApplyProperty("Brush", Layout(R"({"Style": "bsPlaid"})")), EReadError);
    EXPECT_THROW(pie.ApplyProperty("Brush", Layout(R"({"Color": "clNowhere"})")), EReadError);
    EXPECT_THROW(pie.ApplyProperty("Pen", Layout(R"({"Mode": "pmSomething"})")), EReadError);
}

} // namespace
