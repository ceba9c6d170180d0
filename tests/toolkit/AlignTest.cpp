/*
 * Checks how AlignControls lays out the children of a widget: each test sets Align and a size on
 * some panels, has the space divided and compares exact rectangles. Top and bottom strips take the
 * full width first, left and right strips share the height that is left, and an alClient control
 * gets the remainder. A plain QWidget does no aligning, so the tests call AlignControls for it
 * themselves, while a TPanel is expected to lay out its own children. Rectangles are relative to
 * the direct parent, so a nested panel's numbers count from its panel and not from the window.
 */
#include "toolkit/Align.h"
#include "toolkit/TButton.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRadioGroup.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// The test window's controls: a strip along the bottom with a borderless area at its right end holding
// the button, and the question group over the rest.
struct TestFormControls {
    QWidget form;
    TPanel *panel1 = new TPanel(&form);
    TRadioGroup *radioGroup1 = new TRadioGroup(&form);
    TPanel *panel2 = new TPanel(panel1);
    TButton *button1 = new TButton(panel2);

    TestFormControls()
    {
        panel1->Align = alBottom;
        panel1->setGeometry(0, 405, 688, 41);
        panel2->Align = alRight;
        panel2->BevelOuter = bvNone;
        panel2->setGeometry(576, 1, 111, 39);
        button1->setGeometry(12, 8, 75, 25);
        radioGroup1->Align = alClient;
        radioGroup1->setGeometry(0, 0, 688, 405);
        form.show();
    }

    // Aligns the form's direct children only by an explicit call. panel2 sits one level deeper, so
    // its expected rectangles also depend on panel1 laying out its own children when its size
    // changes.
    void Resize(int width, int height)
    {
        form.resize(width, height);
        AlignControls(&form, form.rect());
    }
};

struct SizeCase {
    const char *name;
    QSize client;
    // panel2 is measured from panel1's corner, the other two from the form's.
    QRect panel1, panel2, radioGroup1;
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.name << ' ' << c.client.width() << 'x' << c.client.height();
}

class AlignTestForm : public testing::TestWithParam<SizeCase> { };

TEST_P(AlignTestForm, StripAtTheBottomButtonAreaAtItsRightGroupAbove)
{
    const SizeCase &c = GetParam();
    TestFormControls f;
    f.Resize(c.client.width(), c.client.height());
    EXPECT_EQ(f.panel1->geometry(), c.panel1);
    EXPECT_EQ(f.panel2->geometry(), c.panel2);
    EXPECT_EQ(f.radioGroup1->geometry(), c.radioGroup1);
    EXPECT_EQ(f.button1->geometry(), QRect(12, 8, 75, 25)); // not aligned: stays in its area
}

// In the maximized case the strip's top is 711 - 41 = 670, and the button area starts at 1024 - 1
// - 111 = 912, where the 1 is panel1's bevel. In the narrow case the same sums go negative, 30 -
// 41 = -11 and 100 - 1 - 111 = -12. Positions may leave the parent, but the group's height stops
// at 0.
INSTANTIATE_TEST_SUITE_P(Sizes, AlignTestForm,
    testing::Values(SizeCase {"Designed", {688, 446}, {0, 405, 688, 41}, {576, 1, 111, 39}, {0, 0, 688, 405}},
        SizeCase {"Maximized", {1024, 711}, {0, 670, 1024, 41}, {912, 1, 111, 39}, {0, 0, 1024, 670}},
        SizeCase {
            "NarrowerThanTheButtonArea", {100, 30}, {0, -11, 100, 41}, {-12, 1, 111, 39}, {0, 0, 100, 0}}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

// Aligning again must start from the kept strip sizes, so growing and shrinking back leaves no
// drift. At width 1280 the button area starts at 1280 - 1 - 111 = 1168.
TEST(AlignControls, DesignedSizeThenLargerThenBack)
{
    TestFormControls f;
    f.Resize(688, 446);
    f.Resize(1280, 995);
    EXPECT_EQ(f.panel2->geometry(), QRect(1168, 1, 111, 39));
    f.Resize(688, 446);
    EXPECT_EQ(f.panel1->geometry(), QRect(0, 405, 688, 41));
    EXPECT_EQ(f.panel2->geometry(), QRect(576, 1, 111, 39));
    EXPECT_EQ(f.radioGroup1->geometry(), QRect(0, 0, 688, 405));
}

TEST(AlignControls, KindsInTurnEachInCreationOrder)
{
    QWidget parent;
    // Only one dimension of a strip's size survives: the height for top and bottom, the width for
    // left and right. The 1s are placeholders that the alignment overwrites.
    const auto make = [&](TAlign align, QSize size) {
        auto *panel = new TPanel(&parent);
        panel->Align = align;
        panel->resize(size);
        return panel;
    };
    // Created in a mixed order on purpose: kind first, creation order within a kind.
    TPanel *client = make(alClient, {1, 1});
    TPanel *right = make(alRight, {9, 1});
    TPanel *top1 = make(alTop, {1, 10});
    TPanel *left = make(alLeft, {7, 1});
    TPanel *bottom = make(alBottom, {1, 5});
    TPanel *top2 = make(alTop, {1, 3});
    TPanel *none = make(alNone, {4, 4});
    none->move(50, 50);
    auto *plain = new QLabel(&parent); // not a control of ours
    plain->setGeometry(60, 60, 5, 5);
    TPanel *hidden = make(alTop, {1, 20});
    // The parent is never shown, so isVisible() is false for every child here. What sets this
    // panel apart is the explicit hide.
    hidden->hide(); // Visible false: takes no space

    AlignControls(&parent, QRect(0, 0, 100, 80));

    // The tops use 10 + 3 = 13 of the 80 rows and the bottom 5, which leaves 62 for the middle.
    // Left and right take 7 and 9 columns of 100, so the client gets 84.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 100, 10));
    EXPECT_EQ(top2->geometry(), QRect(0, 10, 100, 3));
    EXPECT_EQ(bottom->geometry(), QRect(0, 75, 100, 5));
    EXPECT_EQ(left->geometry(), QRect(0, 13, 7, 62));
    EXPECT_EQ(right->geometry(), QRect(91, 13, 9, 62));
    EXPECT_EQ(client->geometry(), QRect(7, 13, 84, 62));
    EXPECT_EQ(none->geometry(), QRect(50, 50, 4, 4));
    EXPECT_EQ(plain->geometry(), QRect(60, 60, 5, 5));
    EXPECT_EQ(hidden->geometry(), QRect(0, 0, 1, 20));
}

TEST(AlignControls, ClientRectangleOffsetAndOverfullSpaceGiveNoNegativeSizes)
{
    QWidget parent;
    auto *top = new TPanel(&parent);
    top->Align = alTop;
    top->resize(10, 30);
    auto *bottom = new TPanel(&parent);
    bottom->Align = alBottom;
    bottom->resize(10, 30);
    auto *client = new TPanel(&parent);
    client->Align = alClient;

    // The space runs from y 3 to 53. The top strip ends at 33 and the bottom one starts at 53 - 30
    // = 23, so the client would have -10 rows and gets 0.
    AlignControls(&parent, QRect(2, 3, 40, 50));
    EXPECT_EQ(top->geometry(), QRect(2, 3, 40, 30));
    EXPECT_EQ(bottom->geometry(), QRect(2, 23, 40, 30)); // overlaps, as the space is too small
    EXPECT_EQ(client->geometry().topLeft(), QPoint(2, 33));
    EXPECT_EQ(client->size(), QSize(40, 0));
}

TEST(AlignControls, PanelRealignsItsChildrenWhenItsBevelChanges)
{
    QWidget parent;
    auto *panel = new TPanel(&parent);
    auto *inner = new TPanel(panel);
    inner->Align = alClient;
    // Shown before the resize, because Qt holds back resize events for a hidden widget. No
    // AlignControls call follows: the panel must react by itself, first leaving 1 pixel of bevel
    // on each side (50 - 2 = 48, 20 - 2 = 18), then none.
    parent.show();
    panel->resize(50, 20);
    EXPECT_EQ(inner->geometry(), QRect(1, 1, 48, 18));
    panel->BevelOuter = bvNone;
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 50, 20));
}

} // namespace
