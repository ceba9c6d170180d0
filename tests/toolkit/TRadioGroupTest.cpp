#include "toolkit/TRadioGroup.h"
#include "base/Win1251.h"

#include <QAccessible>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(TRadioGroup, ItemIndexIsMinusOneAfterClearAndAdd)
{
    TRadioGroup group;
    group.resize(300, 200);
    group.show();
    group.Items->Add("3");
    group.Items->Add("4");
    EXPECT_EQ(group.ItemIndex(), -1);
    QTest::mouseClick(group.Button(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 1);
    group.Items->Clear();
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.Items->Count(), 0);
    group.Items->Add("a");
    group.Items->Add("b");
    EXPECT_EQ(group.ItemIndex(), -1); // a reused button is not preselected
    group.Items->Add("c");
    EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(TRadioGroup, OptionsAreShownInOrderSpreadEvenlyInOneColumn)
{
    TRadioGroup group;
    group.resize(400, 300);
    group.show();
    for (const char *text : {"один", "два", "три", "четыре"})
        group.Items->Add(Win1251::FromDisplay(QString::fromUtf8(text)));
    QCoreApplication::processEvents();
    int gap = -1;
    for (int i = 0; i < 4; ++i) {
        QRadioButton *button = group.Button(i);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->x(), group.Button(0)->x());
        if (i > 0) {
            const int step = button->y() - group.Button(i - 1)->y();
            EXPECT_GT(step, 0);
            if (gap >= 0) {
                EXPECT_EQ(step, gap);
            }
            gap = step;
        }
    }
    EXPECT_GT(group.Button(3)->geometry().bottom(), group.height() * 3 / 4); // spread over the height
    EXPECT_EQ(QAccessible::queryAccessibleInterface(group.Button(2))->text(QAccessible::Name),
        QString::fromUtf8("три"));
}

TEST(TRadioGroup, CaptionIsShownWithMnemonicsAndUnchangedTextDoesNothing)
{
    TRadioGroup group;
    group.Caption = "Q &one && two"_ansi;
    EXPECT_EQ(group.title(), QString::fromUtf8("Q &one && two"));
    EXPECT_EQ(group.Caption(), "Q &one && two"_ansi);
    group.Caption = "\xC2\xEE\xEF\xF0\xEE\xF1"; // Windows-1251 bytes
    EXPECT_EQ(group.title(), QString::fromUtf8("Вопрос"));
}

// A block of millions of option lines must not cost a widget each: options past the limit are dropped.
TEST(TRadioGroup, KeepsAtMostMaxItemsOptions)
{
    TRadioGroup group;
    group.resize(300, 200);
    group.show();
    for (int i = 0; i < TRadioGroup::MaxItems + 10; ++i)
        group.Items->Add(AnsiString(std::to_string(i)));
    EXPECT_EQ(group.Items->Count(), TRadioGroup::MaxItems);
    EXPECT_EQ(group.Items->Strings(TRadioGroup::MaxItems - 1),
        AnsiString(std::to_string(TRadioGroup::MaxItems - 1)));
    EXPECT_EQ(group.Button(TRadioGroup::MaxItems), nullptr);
    EXPECT_EQ(group.findChildren<QRadioButton *>().size(), TRadioGroup::MaxItems);
    group.ItemIndex = TRadioGroup::MaxItems + 5;
    EXPECT_EQ(group.ItemIndex(), -1);
    group.ItemIndex = TRadioGroup::MaxItems - 1;
    EXPECT_EQ(group.ItemIndex(), TRadioGroup::MaxItems - 1);

    group.Items->Clear();
    EXPECT_EQ(group.ItemIndex(), -1);
    group.Items->Add("a"_ansi);
    EXPECT_EQ(group.Items->Count(), 1);
    EXPECT_EQ(group.Items->Strings(0), "a"_ansi);
    QCoreApplication::processEvents();
    EXPECT_TRUE(group.Button(0)->isVisible());
    EXPECT_FALSE(group.findChildren<QRadioButton *>()[1]->isVisible());
}
