/*
 * Checks how a panel's bevel decides its client rectangle, how its caption reaches the screen and
 * assistive technology, and what a stored value does to it. Values arrive by assignment or by name
 * through ApplyProperty, and both ways must end in the same property state. Each test builds its
 * own panel, so their order does not matter.
 */
#include "toolkit/TPanel.h"
#include "base/Exception.h"
#include "base/Win1251.h"

#include <QAccessible>
#include <QImage>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

TEST(TPanel, DefaultIsARaisedOnePixelBevelWithAnEmptyCaption)
{
    TPanel panel;
    panel.resize(688, 41);
    EXPECT_EQ(panel.BevelOuter(), bvRaised);
    EXPECT_EQ(panel.frameShape(), QFrame::Panel);
    EXPECT_EQ(panel.frameShadow(), QFrame::Raised);
    EXPECT_EQ(panel.lineWidth(), 1);
    // The bevel takes one pixel on each side: 688 - 2 = 686 and 41 - 2 = 39.
    EXPECT_EQ(panel.contentsRect(), QRect(1, 1, 686, 39));
    EXPECT_EQ(panel.Caption(), "");
}

TEST(TPanel, NoBevelGivesTheWholeRectangleAsClient)
{
    TPanel panel;
    panel.resize(111, 39);
    EXPECT_TRUE(panel.ApplyProperty(QStringLiteral("BevelOuter"), QJsonValue(QStringLiteral("bvNone"))));
    EXPECT_EQ(panel.BevelOuter(), bvNone);
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(panel.contentsRect(), QRect(0, 0, 111, 39));

    panel.BevelOuter = bvRaised;
    EXPECT_EQ(panel.contentsRect(), QRect(1, 1, 109, 37));
}

TEST(TPanel, UnknownBevelIsAReadError)
{
    TPanel panel;
    EXPECT_THROW(
        panel.ApplyProperty(QStringLiteral("BevelOuter"), QJsonValue(QStringLiteral("bvWavy"))), EReadError);
    // The failed read leaves the value from before the call.
    EXPECT_EQ(panel.BevelOuter(), bvRaised);
}

TEST(TPanel, CaptionIsNamedWithoutMnemonicMarkers)
{
    TPanel panel;
    EXPECT_TRUE(
        panel.ApplyProperty(QStringLiteral("Caption"), QJsonValue(QString::fromUtf8("&Итог && счёт"))));
    // The property keeps its markers; only the accessible name drops the single & and turns &&
    // into one.
    EXPECT_EQ(panel.Caption(), "&Итог && счёт"_ansi);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&panel)->text(QAccessible::Name),
        QString::fromUtf8("Итог & счёт"));
}

TEST(TPanel, CaptionIsPaintedInTheCentre)
{
    TPanel panel;
    panel.BevelOuter = bvNone;
    panel.resize(200, 40);
    panel.Caption = "WWWW";
    const QImage image = panel.grab().toImage();
    // Without a bevel the corner is plain background, so any other colour is caption ink.
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 100, 3);
    EXPECT_NEAR(ink.center().y(), 20, 4);
}

} // namespace
