#include "AppFixture.h"

#include <QLineEdit>

namespace {

// A key as the user types it: to whatever has the keyboard focus.
void Type(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

// Letters beyond ASCII have no key code of their own; they come as text.
void TypeText(const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(
            QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Name, class and the whole test with the keyboard alone: digits pick options, Enter or Space presses ">>>".
TEST_F(AppTest, ATestTakenWithDigitsAndEnterOnly)
{
    WriteTestFile(Bytes("&2 + 2 = ?\n#1 3\n#5 4\n#1 5\n$\n"
                        "&Столица России?\n#5 Москва\n#1 Казань\n$\n"
                        "&Какое слово пишется с мягким знаком?\n#1 мяч\n#1 ключ\n#5 ночь\n$\n"));
    Form1->Show();
    QApplication::setActiveWindow(Form1);
    TypeText(QString::fromUtf8("Иванов Иван"));
    Type(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11"));
    EXPECT_EQ(Form1->Edit2->Text(), AnsiString("11")) << "digits in an edit box stay text";
    Type(Qt::Key_Tab); // "Отмена"
    Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Form1->Button2);
    Type(Qt::Key_Return); // "ОК"
    ASSERT_TRUE(Form2->isVisible());
    QApplication::setActiveWindow(Form2);
    ASSERT_EQ(QApplication::focusWidget(), Form2->Button1);

    Type(Qt::Key_9); // beyond the three options
    Type(Qt::Key_0);
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), -1);
    Type(Qt::Key_1);
    Type(Qt::Key_2); // changed: only the last choice counts
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), 1);
    EXPECT_TRUE(Form2->RadioGroup1->Button(1)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1) << "Enter must still press \">>>\"";
    Type(Qt::Key_Return); // right

    EXPECT_EQ(Form2->RadioGroup1->Caption(), Ansi("Столица России?"));
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), -1);
    Type(Qt::Key_2);
    // Digits typed into the student window while the test window is open stay text there.
    QApplication::setActiveWindow(Form1);
    Form1->Edit2->setFocus();
    QTest::keyClick(Form1->Edit2, Qt::Key_End);
    Type(Qt::Key_1);
    EXPECT_EQ(Form1->Edit2->Text(), AnsiString("111"));
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), 1);
    QApplication::setActiveWindow(Form2);
    ASSERT_EQ(QApplication::focusWidget(), Form2->Button1);
    Type(Qt::Key_Space); // wrong

    QTest::keyClick(Form2->RadioGroup1->Button(0), Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), 2) << "the keypad's digits too";
    Type(Qt::Key_Enter); // right

    ASSERT_TRUE(Form3->isVisible());
    EXPECT_EQ(QuestionCount, 3);
    EXPECT_EQ(CorrectCount, 2);
    EXPECT_EQ(Form3->Label1->Caption(), Ansi("Ученик Иванов Иван"));
    EXPECT_EQ(Form3->Label2->Caption(), Ansi("111 класс"));
    EXPECT_TRUE(m_boxes.Texts.empty());
}

// As in a radio group of the platform: no option is a tab stop while none is selected, then only the selected
// one; ">>>" keeps the first focus.
TEST_F(AppTest, TabReachesOnlyTheSelectedOption)
{
    WriteTestFile(Bytes("&Q\n#1 a\n#5 b\n#1 c\n$\n&R\n#5 d\n#1 e\n$\n"));
    Form2->Show();
    QApplication::setActiveWindow(Form2);
    QApplication::processEvents();
    TRadioGroup *group = Form2->RadioGroup1;
    ASSERT_EQ(QApplication::focusWidget(), Form2->Button1);
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1) << "no option is a tab stop yet";

    Type(Qt::Key_2);
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), group->Button(1));
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), group->Button(1));

    // The arrow keys move the selection, and the tab stop goes with it.
    Type(Qt::Key_Down);
    EXPECT_EQ(group->ItemIndex(), 2);
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), group->Button(2));

    Type(Qt::Key_Tab);
    Type(Qt::Key_Return); // the next question, nothing selected
    ASSERT_EQ(group->Caption(), "R"_ansi);
    Type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1) << "no option is a tab stop again";
}
