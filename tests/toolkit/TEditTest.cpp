/*
 * Tests an edit box whose Text is Windows-1251 while the widget beneath it holds Unicode. One
 * group moves the focus into a box in different ways and checks whether the whole text becomes
 * selected, which depends on the focus reason and on AutoSelect. The others type, paste or assign
 * text and watch the selection, the cursor and the change signal. Focus tests need the window
 * shown and active first, since the focus would not arrive otherwise.
 */
#include "toolkit/TEdit.h"
#include "base/Win1251.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A window like the student data form: two edit boxes, the first one first in the tab chain.
struct EditWindow {
    QWidget window;
    TEdit *first = new TEdit(&window);
    TEdit *second = new TEdit(&window);
    QWidget *other = new QLineEdit(&window); // a plain widget to take the focus elsewhere

    EditWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(other);
        first->Text = "Введите фамилию и  имя"_ansi;
        second->Text = "Класс"_ansi;
    }

    // A failed ASSERT leaves this function but not the caller, which goes on and then fails at its
    // own focus check.
    void ShowActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

struct FocusCase {
    const char *name;
    bool autoSelect;
    // Must bring the focus to the second box; the way it does so decides the focus reason being
    // tested.
    std::function<void(EditWindow &)> focusSecond;
    bool selectsAll;
};

void PrintTo(const FocusCase &c, std::ostream *out)
{
    *out << c.name << (c.autoSelect ? " (AutoSelect)" : " (no AutoSelect)");
}

class TEditFocus : public testing::TestWithParam<FocusCase> { };

TEST_P(TEditFocus, SelectsAllUnlessClicked)
{
    const FocusCase &c = GetParam();
    EditWindow w;
    w.second->AutoSelect = c.autoSelect;
    w.ShowActive();
    // The first box gets the focus so that the second one gains it by a real change.
    w.first->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(w.first->hasFocus());

    c.focusSecond(w);

    ASSERT_TRUE(w.second->hasFocus());
    EXPECT_EQ(w.second->selectedText() == w.second->text(), c.selectsAll)
        << w.second->selectedText().toStdString();
    // Rules out a partial selection, which the comparison above would let through.
    if (!c.selectsAll) {
        EXPECT_FALSE(w.second->hasSelectedText());
    }
}

void PressTab(EditWindow &w)
{
    QTest::keyClick(w.first, Qt::Key_Tab);
}

// Starts from the widget after the second box in the tab chain, so that stepping back lands on it.
void PressBacktab(EditWindow &w)
{
    w.other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.other, Qt::Key_Backtab, Qt::ShiftModifier);
}

void Click(EditWindow &w)
{
    QTest::mouseClick(w.second, Qt::LeftButton, Qt::NoModifier, QPoint(5, w.second->height() / 2));
}

void ProgramRequest(EditWindow &w)
{
    w.second->setFocus(Qt::OtherFocusReason);
}

// Popup is the reason Qt gives when focus returns from a closed menu. Selecting everything then
// would destroy the selection the menu was opened for.
void ContextMenuClosed(EditWindow &w)
{
    w.second->setFocus(Qt::PopupFocusReason);
}

// QLineEdit by itself selects all on Tab but not on a program's setFocus. So the box has to add
// the selection for ProgramRequest and hold it back for Tab when AutoSelect is off.
INSTANTIATE_TEST_SUITE_P(Reasons, TEditFocus,
    testing::Values(FocusCase {"Tab", true, PressTab, true}, FocusCase {"Backtab", true, PressBacktab, true},
        FocusCase {"ProgramRequest", true, ProgramRequest, true},
        FocusCase {"MouseClick", true, Click, false},
        FocusCase {"ContextMenuClosed", true, ContextMenuClosed, false},
        FocusCase {"TabWithoutAutoSelect", false, PressTab, false},
        FocusCase {"ProgramRequestWithoutAutoSelect", false, ProgramRequest, false}),
    [](const testing::TestParamInfo<FocusCase> &info) { return std::string(info.param.name); });

TEST(TEdit, WindowActivationFocusesFirstBoxWithItsTextSelected)
{
    EditWindow w;
    // No setFocus is called: activating the window gives the focus to the first box in the tab
    // chain.
    w.ShowActive();
    ASSERT_TRUE(w.first->hasFocus());
    EXPECT_EQ(w.first->selectedText(), QString::fromUtf8("Введите фамилию и  имя"));

    // Typing without a click first replaces the placeholder.
    QTest::keyClicks(w.first, "Petrov");
    EXPECT_EQ(w.first->Text(), "Petrov"_ansi);
}

TEST(TEdit, ReadsTypedTextAsWindows1251WithQuestionMarkForTheRest)
{
    TEdit edit;
    edit.show();
    edit.Text = "";
    // One key event carries the whole string, because keyClicks handles plain Latin characters
    // only. The emoji is two UTF-16 units but must read as a single question mark.
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf8("Ёж 😀 ü"), Qt::NoModifier);
    EXPECT_EQ(edit.Text(), "\xA8\xE6 ? ?"); // Ё ж, the emoji and ü have no byte
}

TEST(TEdit, SettingTheSameTextChangesNothing)
{
    TEdit edit;
    edit.Text = "Класс"_ansi;
    // Selects "ла", characters 1 and 2. A repeated setText would clear this selection, so its
    // survival shows that the assignment was skipped.
    edit.setSelection(1, 2);
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    edit.Text = "Класс"_ansi;
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit.selectionStart(), 1);
    EXPECT_EQ(edit.selectedText(), QString::fromUtf8("ла"));

    // A different text raises the signal once. QLineEdit::setText leaves the cursor at the end, so
    // the box has to move it back to 0 to show the start of a long text.
    edit.Text = "5А"_ansi;
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.text(), QString::fromUtf8("5А"));
    EXPECT_EQ(edit.cursorPosition(), 0); // shown from its beginning
}

// The emoji and a real question mark both read as "?". Deciding whether the text is the same by
// comparing Text would skip the assignment and leave the emoji on screen.
TEST(TEdit, QuestionMarkReplacesACharacterThatOnlyReadsAsOne)
{
    TEdit edit;
    edit.setText(QString::fromUtf8("😀"));
    ASSERT_EQ(edit.Text(), "?");
    edit.Text = "?";
    EXPECT_EQ(edit.text(), QStringLiteral("?"));
}

TEST(TEdit, StoredProperties)
{
    TEdit edit;
    EXPECT_TRUE(edit.ApplyProperty(QStringLiteral("Text"), QJsonValue(QString::fromUtf8("Класс"))));
    EXPECT_EQ(edit.Text(), "Класс"_ansi);
    EXPECT_TRUE(edit.AutoSelect());
    EXPECT_TRUE(edit.ApplyProperty(QStringLiteral("AutoSelect"), QJsonValue(false)));
    EXPECT_FALSE(edit.AutoSelect());
    // False tells the caller that an edit box has no such property.
    EXPECT_FALSE(edit.ApplyProperty(QStringLiteral("Caption"), QJsonValue(QStringLiteral("x"))));
}

TEST(TEdit, PastedLineBreaksDoNotBreakTheBox)
{
    TEdit edit;
    edit.show();
    edit.Text = "";
    QApplication::clipboard()->setText(QStringLiteral("Ivanov\nIvan\r\n7B\n"));
    edit.setFocus();
    edit.paste();
    const AnsiString text = edit.Text();
    // Pos counts from 1 and returns 0 when nothing is found. How the breaks themselves are kept is
    // left open; the words around them must survive.
    EXPECT_NE(text.Pos("Ivanov"), 0);
    EXPECT_NE(text.Pos("7B"), 0);
    // Home and Shift+End reach across the whole text only if it is still one line, so Backspace
    // must leave nothing.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "");
}

} // namespace
