#include "toolkit/TRadioGroup.h"
#include "base/Win1251.h"

#include <QAccessible>
#include <QGroupBox>
#include <QPaintEvent>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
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
    EXPECT_EQ(group.ShownCaption(), QString::fromUtf8("Q &one && two"));
    EXPECT_EQ(group.Caption(), "Q &one && two"_ansi);
    group.Caption = "\xC2\xEE\xEF\xF0\xEE\xF1"; // Windows-1251 bytes
    EXPECT_EQ(group.ShownCaption(), QString::fromUtf8("Вопрос"));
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

// The group draws its caption itself; it must look as a group box's own title does, its frame within a
// pixel of a group box's.
TEST(TRadioGroup, CaptionIsDrawnWhereAGroupBoxDrawsItsTitle)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(19);
    for (const char *caption : {"Q &one && two", "Сколько будет 2 + 2?", ""}) {
        TRadioGroup group;
        QGroupBox box;
        for (QWidget *widget : {static_cast<QWidget *>(&group), static_cast<QWidget *>(&box)}) {
            widget->setFont(font);
            widget->resize(420, 90);
        }
        group.Caption = Win1251::FromDisplay(QString::fromUtf8(caption));
        box.setTitle(QString::fromUtf8(caption));
        const QImage ours = group.grab().toImage();
        const QImage theirs = box.grab().toImage();
        ASSERT_EQ(ours.size(), theirs.size());
        // The caption's strip is the same to the pixel.
        const int captionBottom = group.fontMetrics().height();
        if (*caption) {
            EXPECT_EQ(ours.copy(0, 0, ours.width(), captionBottom),
                theirs.copy(0, 0, theirs.width(), captionBottom))
                << caption;
        }
        // The frame lies within a pixel of a group box's.
        auto drawn = [](const QImage &image) {
            const QRgb background = image.pixel(image.width() - 1, 0);
            QRect bounds;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != background)
                        bounds |= QRect(x, y, 1, 1);
                }
            }
            return bounds;
        };
        const QRect a = drawn(ours), b = drawn(theirs);
        EXPECT_LE(std::abs(a.left() - b.left()), 1) << caption;
        EXPECT_LE(std::abs(a.top() - b.top()), 1) << caption;
        EXPECT_LE(std::abs(a.right() - b.right()), 1) << caption;
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1) << caption;
    }
}

// Collects the areas a widget repaints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A new caption repaints the caption's strip, old text included, and none of the options below it.
TEST(TRadioGroup, NewCaptionRepaintsOnlyTheCaption)
{
    TRadioGroup group;
    group.resize(600, 300);
    group.Caption = "A rather long question text that the next one is shorter than"_ansi;
    for (const char *text : {"a", "b", "c"})
        group.Items->Add(text);
    group.show();
    QCoreApplication::processEvents();
    const QRect longCaption(
        20, 0, group.fontMetrics().horizontalAdvance(QStringLiteral("A rather long question")), 5);
    PaintLog log(&group);
    group.Caption = "Short?"_ansi;
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.painted.isEmpty());
    EXPECT_TRUE(log.painted.contains(longCaption)) << "the old text is wiped";
    EXPECT_LT(log.painted.boundingRect().bottom(), group.Button(0)->y());
}

// Counts the showings and hidings of the widgets it watches.
class VisibilityLog : public QObject {
public:
    int shown = 0;
    int hidden = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        shown += event->type() == QEvent::Show;
        hidden += event->type() == QEvent::Hide;
        return false;
    }
};

// Each hide or show of a button costs a round trip to the X server: a new question of as many options
// changes only texts, and fewer options hide only the surplus.
TEST(TRadioGroup, ReusedOptionsStayVisibleAndOnlyTheSurplusIsHidden)
{
    TRadioGroup group;
    group.resize(300, 200);
    group.show();
    for (const char *text : {"1", "2", "3", "4"})
        group.Items->Add(text);
    QCoreApplication::processEvents();
    VisibilityLog log;
    for (QRadioButton *button : group.findChildren<QRadioButton *>())
        button->installEventFilter(&log);

    group.Items->Clear();
    for (const char *text : {"5", "6", "7", "8"})
        group.Items->Add(text);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.shown + log.hidden, 0);
    EXPECT_EQ(group.Button(3)->text(), QStringLiteral("8"));
    EXPECT_EQ(group.ItemIndex(), -1);

    group.Items->Clear();
    group.Items->Add("9");
    QCoreApplication::processEvents();
    EXPECT_EQ(log.hidden, 3);
    EXPECT_TRUE(group.Button(0)->isVisible());
    EXPECT_EQ(group.findChildren<QRadioButton *>().size(), 4);

    group.Items->Clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.hidden, 4) << "no option left on display";
}

// A screen reader hears the group by its caption and each option by its own text; an option without text
// has no name, not the question's (Qt names a nameless button after its group box).
TEST(TRadioGroup, AccessibleNamesRolesAndState)
{
    TRadioGroup group;
    group.resize(300, 200);
    group.show();
    group.Caption = "Q &one && two"_ansi;
    group.Items->Add("");
    group.Items->Add("b");
    QCoreApplication::processEvents();
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(&group);
    EXPECT_EQ(box->role(), QAccessible::Grouping);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Q one & two"));
    QAccessibleInterface *empty = QAccessible::queryAccessibleInterface(group.Button(0));
    EXPECT_EQ(empty->role(), QAccessible::RadioButton);
    EXPECT_EQ(empty->text(QAccessible::Name), QString());
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(group.Button(1))->text(QAccessible::Name), QStringLiteral("b"));
    group.ItemIndex = 0;
    EXPECT_TRUE(empty->state().checked);

    // A reused button loses its old name with its text.
    group.Items->Clear();
    group.Items->Add("x");
    group.Items->Add("");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(group.Button(1))->text(QAccessible::Name), QString());
}

// Buttons kept hidden for reuse still show an earlier question's options to assistive technology. Hidden,
// they must be out of its reach: no focus, no action; and nothing done there to a button out of use, hidden
// or still visible until the arrangement runs, changes the choice.
TEST(TRadioGroup, OptionsOutOfUseCannotBePickedThroughAssistiveTechnology)
{
    TRadioGroup group;
    group.resize(300, 200);
    group.show();
    for (const char *text : {"a1", "a2", "a3", "a4"})
        group.Items->Add(text);
    QCoreApplication::processEvents();
    group.Items->Clear();
    group.Items->Add("b1");
    group.Items->Add("b2");
    group.ItemIndex = 1;

    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(&group);
    // Does every action of every button out of use, the toggle also where none is offered; says how many
    // buttons it tried.
    auto tryOutOfUse = [&](bool hidden) {
        int buttons = 0;
        for (int i = 0; i < box->childCount(); ++i) {
            QAccessibleInterface *child = box->child(i);
            if (child->role() != QAccessible::RadioButton || child->object() == group.Button(0)
                || child->object() == group.Button(1))
                continue;
            const std::string name = child->text(QAccessible::Name).toStdString();
            QAccessibleActionInterface *actions = child->actionInterface();
            if (hidden) {
                EXPECT_TRUE(child->state().invisible) << name;
                EXPECT_FALSE(child->state().focusable) << name;
                EXPECT_TRUE(actions->actionNames().isEmpty()) << name;
            }
            const QStringList tried = actions->actionNames() << QAccessibleActionInterface::toggleAction();
            for (const QString &action : tried) {
                actions->doAction(action);
                EXPECT_EQ(group.ItemIndex(), 1) << name << ": " << action.toStdString();
            }
            ++buttons;
        }
        return buttons;
    };
    EXPECT_EQ(tryOutOfUse(false), 2) << "still visible until the arrangement";
    QCoreApplication::processEvents();
    EXPECT_EQ(tryOutOfUse(true), 2) << "hidden";
    EXPECT_EQ(group.ItemIndex(), 1);
}
