/*
 * Drives a button by mouse and keyboard in a real, active window and counts how often OnClick
 * runs. The table of presses covers which gestures count as one press and which as none; each gets
 * a fresh window, so focus and counts do not carry over. The remaining tests replace the handler
 * to see what happens when it throws or overwrites itself, and follow a caption from its stored
 * form to the text that Qt shows.
 */
#include "toolkit/TButton.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "toolkit/Dispatch.h"
#include "toolkit/TEdit.h"

#include <QAccessible>
#include <QJsonValue>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A window with an edit box and a button, the edit box first in the tab chain.
struct ButtonWindow {
    QWidget window;
    TEdit *edit = new TEdit(&window);
    TButton *button = new TButton(&window);
    int clicks = 0;
    TObject *sender = nullptr;

    ButtonWindow()
    {
        edit->setGeometry(16, 16, 121, 21);
        button->setGeometry(224, 96, 75, 25);
        button->Caption = ">>>";
        // Attaches the handler by event name instead of assigning OnClick, so the table tests
        // cover that route too.
        button->ApplyEvent(QStringLiteral("OnClick"), [this](TObject *s) {
            ++clicks;
            sender = s;
        });
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. EXPECT is used because an ASSERT contains a
        // return that a constructor cannot compile.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

struct PressCase {
    const char *name;
    std::function<void(ButtonWindow &)> press;
    int clicks;
};

void PrintTo(const PressCase &c, std::ostream *out)
{
    *out << c.name;
}

class TButtonPress : public testing::TestWithParam<PressCase> { };

TEST_P(TButtonPress, FiresOnClickOncePerPressOfTheFocusedButton)
{
    ButtonWindow w;
    GetParam().press(w);
    EXPECT_EQ(w.clicks, GetParam().clicks);
    // Without a click the sender is still null, so it is compared only after one. The cast gives
    // both sides the type TObject *.
    if (w.clicks > 0) {
        EXPECT_EQ(w.sender, static_cast<TObject *>(w.button));
    }
}

// keyClick sends a press and a release. Both are needed, as Qt fires a button on the release of
// Space.
void FocusButtonAndPress(ButtonWindow &w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    w.button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.button, key, modifiers);
}

INSTANTIATE_TEST_SUITE_P(Presses, TButtonPress,
    testing::Values(
        PressCase {"MouseClick", [](ButtonWindow &w) { QTest::mouseClick(w.button, Qt::LeftButton); }, 1},
        PressCase {"Space", [](ButtonWindow &w) { FocusButtonAndPress(w, Qt::Key_Space); }, 1},
        PressCase {"Return", [](ButtonWindow &w) { FocusButtonAndPress(w, Qt::Key_Return); }, 1},
        PressCase {"KeypadEnter",
            [](ButtonWindow &w) { FocusButtonAndPress(w, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        PressCase {"HeldReturnPressesOnce",
            [](ButtonWindow &w) {
                w.button->setFocus(Qt::TabFocusReason);
                // Built by hand because keyClick cannot mark a key as held: the final true sets
                // the auto-repeat flag. sendEvent delivers at once and takes no ownership, so
                // events on the stack will do.
                QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QKeyEvent repeat(
                    QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
                QApplication::sendEvent(w.button, &first);
                QApplication::sendEvent(w.button, &repeat);
            },
            1},
        PressCase {"TabThenSpace",
            [](ButtonWindow &w) {
                w.edit->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(w.edit, Qt::Key_Tab);
                // Space goes to whatever has the focus now, so the case passes only if Tab really
                // moved it to the button.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            },
            1},
        PressCase {"ReturnInEditBoxPressesNoButton",
            [](ButtonWindow &w) {
                w.edit->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(w.edit, Qt::Key_Return);
            },
            0},
        PressCase {"CtrlReturnIsNoPress",
            [](ButtonWindow &w) { FocusButtonAndPress(w, Qt::Key_Return, Qt::ControlModifier); }, 0}),
    [](const testing::TestParamInfo<PressCase> &info) { return std::string(info.param.name); });

// In a dialog Qt hands Return to the default button even when another control has the focus. With
// both flags off, Return presses a button only when that button is focused.
TEST(TButton, IsNeverADefaultButton)
{
    TButton button;
    EXPECT_FALSE(button.autoDefault());
    EXPECT_FALSE(button.isDefault());
}

TEST(TButton, ExceptionFromHandlerIsShownAndDoesNotEscape)
{
    std::vector<std::string> shown;
    // The display is shared by everything that uses Dispatch, and this one refers to a local
    // vector. It therefore has to be put back before the test ends.
    const Dispatch::ExceptionDisplay previous = Dispatch::SetExceptionDisplay([&](std::exception_ptr error) {
        try {
            // Rethrowing is the way to read the message out of an exception_ptr.
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            shown.emplace_back(e.what());
        }
    });

    ButtonWindow w;
    w.button->OnClick = [&](TObject *) {
        ++w.clicks;
        throw EDivByZero("Division by zero");
    };
    // Mouse and Return are both tried, since an exception must be caught on either path. Each
    // press adds one message.
    QTest::mouseClick(w.button, Qt::LeftButton);
    FocusButtonAndPress(w, Qt::Key_Return);
    Dispatch::SetExceptionDisplay(previous);

    EXPECT_EQ(w.clicks, 2); // the button still works after the first failure
    EXPECT_EQ(shown, (std::vector<std::string> {"Division by zero", "Division by zero"}));
}

TEST(TButton, HandlerMayReplaceItselfWhileRunning)
{
    TButton button;
    int later = 0;
    // The 100 characters are too long to be stored inside the string object, so they live on the
    // heap and die with the closure. If the assignment destroyed the running handler, reading them
    // afterwards would touch freed memory. The first click only swaps the handler and the second
    // runs the new one, hence a count of 1.
    button.OnClick = [&, kept = std::string(100, 'x')](TObject *) {
        button.OnClick = [&](TObject *) { ++later; };
        EXPECT_EQ(kept, std::string(100, 'x')); // the running closure is still alive
    };
    button.click();
    button.click();
    EXPECT_EQ(later, 1);
}

TEST(TButton, CaptionShowsMnemonicAsQtDoes)
{
    TButton button;
    // The ampersand stays in Caption and in Qt's text, where it marks the shortcut letter. The
    // accessible name leaves it out.
    EXPECT_TRUE(button.ApplyProperty(QStringLiteral("Caption"), QJsonValue(QString::fromUtf8("&Отмена"))));
    EXPECT_EQ(button.Caption(), "&Отмена"_ansi);
    EXPECT_EQ(button.text(), QString::fromUtf8("&Отмена"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), QString::fromUtf8("Отмена"));
    button.Caption = "ОК"_ansi;
    EXPECT_EQ(button.text(), QString::fromUtf8("ОК"));
    EXPECT_EQ(button.text().at(0).unicode(), 0x041E); // Cyrillic O, not Latin
}

} // namespace
