/*
 * Drives the three windows with mouse clicks and keys, from the student's details through the
 * questions to the results. Most tests write their own small file into the fresh current folder,
 * press Button2 of Form1 to start, answer on Form2 and read the labels and the pie on Form3.
 * Message boxes are closed by the fixture, which keeps their texts, so the number of boxes is part
 * of what is checked. The tests of how a run ends queue their steps first and then enter the
 * application's loop.
 */
#include "AppFixture.h"

#include "app/Testmark.h"

#include <QLabel>
#include <QRadioButton>

namespace {

QString Utf(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The caption is held in Windows-1251, so it is turned into display text before it is compared
// with a UTF-8 literal.
QString LabelText(TLabel *label)
{
    return Win1251::ToDisplay(label->Caption);
}

} // namespace

TEST_F(AppTest, AWholeTestFromOkToTheResults)
{
    WriteTestFile(Bytes(threeQuestions));
    Form1->Show();
    Form1->Edit1->Text = Ansi("Иванов Иван");
    Form1->Edit2->Text = Ansi("5А");
    Click(Form1->Button2);

    ASSERT_TRUE(Form2->isVisible());
    EXPECT_TRUE(Form2->isMaximized());
    EXPECT_EQ(Form2->windowTitle(), Utf("Form2"));
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("2 + 2 = ?"));
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), -1);
    EXPECT_FALSE(Form3->isVisible());

    // Options count from 0: index 1 is "4" here, index 1 of the next question is the wrong
    // "Казань", and index 2 of the last is "ночь".
    Answer(1); // right
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("Столица России?"));
    Answer(1); // wrong
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 3);
    Answer(2); // right

    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    // After the last question its caption stays but its options go, so nothing is left to choose.
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("Какое слово пишется с мягким знаком?"));
    EXPECT_EQ(LabelText(Form3->Label1), Utf("Ученик Иванов Иван"));
    EXPECT_EQ(LabelText(Form3->Label2), Utf("5А класс"));
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Правильных ответов- 66%"));
    EXPECT_EQ(LabelText(Form3->Label4), Utf("Оценка 3"));
    EXPECT_EQ(Form3->Pie1->Angles->StartAngle(), 0);
    // Two right of three is 66.67%, cut to 66. The angle follows the cut figure: 66 * 3.6 = 237.6,
    // cut to 237, where two thirds of a circle would give 240.
    EXPECT_EQ(Form3->Pie1->Angles->EndAngle(), 237);
    EXPECT_TRUE(m_boxes.Texts.empty());

    // Further presses write the same results again.
    Click(Form2->Button1);
    Click(Form2->Button1);
    // The presses after the end must not judge the last answer again, or the count would pass 2.
    EXPECT_EQ(CorrectCount, 2);
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Правильных ответов- 66%"));
}

TEST_F(AppTest, ResultsReadTheNameAsItStandsWhenTheTestEnds)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    Form1->Show();
    Click(Form1->Button2);
    // The fields change after the start, so a name copied when the test began would fail here. The
    // ampersand must come out as itself, and an empty class leaves just the space and the word
    // after it.
    Form1->Edit1->Text = Ansi("Петров & Сидоров");
    Form1->Edit2->Text = ""_ansi;
    Answer(0);
    EXPECT_EQ(LabelText(Form3->Label1), Utf("Ученик Петров & Сидоров"));
    EXPECT_EQ(LabelText(Form3->Label2), Utf(" класс"));
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Правильных ответов- 100%"));
    EXPECT_EQ(LabelText(Form3->Label4), Utf("Оценка 5"));
    EXPECT_EQ(Form3->Pie1->Angles->EndAngle(), 360);
}

TEST_F(AppTest, UntouchedPlaceholdersAppearInTheResults)
{
    WriteTestFile("&Q\n#5 a\n#1 b\n$\n");
    Form1->Show();
    Click(Form1->Button2);
    Answer(1);
    EXPECT_EQ(LabelText(Form3->Label1), Utf("Ученик Введите фамилию и  имя"));
    // The class field's placeholder is itself the word "Класс", and the results add " класс" to
    // whatever the field holds.
    EXPECT_EQ(LabelText(Form3->Label2), Utf("Класс класс"));
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Правильных ответов- 0%"));
    EXPECT_EQ(LabelText(Form3->Label4), Utf("Оценка 2"));
    // With nothing right the pie ends at 1, not at 0.
    EXPECT_EQ(Form3->Pie1->Angles->EndAngle(), 1);
}

TEST_F(AppTest, AnEmptyTestFileShowsTheStoredResultsThenTheNoQuestionsMessage)
{
    WriteTestFile("");
    Form1->Show();
    Click(Form1->Button2);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(Form2->isVisible());
    // The results window opens without being filled in: its label still has the text it was
    // created with, and no box has appeared.
    EXPECT_EQ(LabelText(Form3->Label1), Utf("Label1"));
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    EXPECT_TRUE(m_boxes.Texts.empty());

    Click(Form2->Button1);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_EQ(m_boxes.Texts[0], Utf("В файле теста нет ни одного вопроса."));
    EXPECT_EQ(m_boxes.Titles[0], Win1251::ToDisplay(Application->Title));
    EXPECT_EQ(m_boxes.Icons[0], QMessageBox::Critical);
    // The name and the class are written before the lack of questions is reported. The percentage,
    // the mark and the pie come after that point and keep their stored values.
    EXPECT_EQ(LabelText(Form3->Label1), Utf("Ученик Введите фамилию и  имя"));
    EXPECT_EQ(LabelText(Form3->Label2), Utf("Класс класс"));
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Label3"));
    EXPECT_EQ(LabelText(Form3->Label4), Utf("Label4"));
    EXPECT_EQ(Form3->Pie1->Angles->StartAngle(), 180);
    EXPECT_EQ(Form3->Pie1->Angles->EndAngle(), 90);
}

TEST_F(AppTest, AMissingTestFileIsReportedAndATestStartsOnceItIsThere)
{
    Form1->Show();
    Click(Form1->Button2);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts[0].startsWith(Utf("Не удалось открыть файл теста «Тест.txt» в папке")));
    EXPECT_TRUE(m_boxes.Texts[0].endsWith(Utf("такого файла нет.")));
    EXPECT_TRUE(Form2->isVisible());

    WriteTestFile("&Q\n#5 a\n$\n");
    // The failed start left the window open, and OK with an open window only brings it forward, so
    // it has to be closed before a new start.
    Form2->close();
    EXPECT_FALSE(Form2->isVisible());
    Click(Form1->Button2);
    // Still one box, the one from the first attempt: the second start raised none.
    EXPECT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("Q"));
    Answer(0);
    EXPECT_EQ(LabelText(Form3->Label3), Utf("Правильных ответов- 100%"));
}

// A test that cannot start leaves nothing of the one before to choose, and ">>>" only tells why again.
TEST_F(AppTest, AfterAFailedStartTheDisplayIsEmptyAndNextRepeatsTheReason)
{
    WriteTestFile(Bytes(threeQuestions));
    Form1->Show();
    Click(Form1->Button2);
    // Moves on to the second question, so that there are a caption and options on show which the
    // failed start has to clear.
    Answer(1);
    Form2->close();
    ASSERT_TRUE(QFile::remove(Utf("Тест.txt")));

    Click(Form1->Button2);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), QString());
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), -1);

    Click(Form2->Button1);
    ASSERT_EQ(m_boxes.Texts.size(), 2u);
    EXPECT_EQ(m_boxes.Texts[1], m_boxes.Texts[0]);
    EXPECT_TRUE(m_boxes.Texts[1].endsWith(Utf("такого файла нет.")));
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(AppTest, ClosingTheTestWindowAndOkAgainRestartsTheTest)
{
    WriteTestFile(Bytes(threeQuestions));
    Form1->Show();
    Click(Form1->Button2);
    Answer(1);
    EXPECT_EQ(CorrectCount, 1);
    Form2->close();
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(Form1->isVisible());

    Click(Form1->Button2);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("2 + 2 = ?"));
    // Both counters start over: the one right answer is forgotten, and the first question, already
    // loaded, counts as 1.
    EXPECT_EQ(CorrectCount, 0);
    EXPECT_EQ(QuestionCount, 1);
}

TEST_F(AppTest, OkWhileTheTestWindowIsOpenOnlyBringsItToTheFront)
{
    WriteTestFile(Bytes(threeQuestions));
    Form1->Show();
    Click(Form1->Button2);
    Answer(1);
    // An option is chosen but not yet confirmed. A restart would lose it and put the counters back
    // to 0 right and 1 question, so the checks below tell the two cases apart.
    Choose(0);
    Click(Form1->Button2);
    EXPECT_EQ(Form2->RadioGroup1->ShownCaption(), Utf("Столица России?"));
    EXPECT_EQ(Form2->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(CorrectCount, 1);
    EXPECT_EQ(QuestionCount, 2);
}

TEST_F(AppTest, TheTestWindowKeepsItsLayoutWhenRestored)
{
    WriteTestFile("&Q\n#5 a\n#1 b\n$\n");
    Form1->Show();
    Click(Form1->Button2);
    // The window opens maximized, so it is restored first. The events are then processed to let
    // the layout settle before it is measured.
    Form2->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form2->size(), QSize(688, 446));
    // The lower panel keeps its height of 41 and the question group takes the rest: 446 - 41 =
    // 405, and after the resize 700 - 41 = 659. The inner panel stays 1 pixel off the right edge:
    // 688 - 1 - 111 = 576, then 900 - 1 - 111 = 788.
    EXPECT_EQ(Form2->Panel1->geometry(), QRect(0, 405, 688, 41));
    EXPECT_EQ(Form2->Panel2->geometry(), QRect(576, 1, 111, 39));
    EXPECT_EQ(Form2->Button1->geometry(), QRect(12, 8, 75, 25));
    EXPECT_EQ(Form2->RadioGroup1->geometry(), QRect(0, 0, 688, 405));
    Form2->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(Form2->Panel1->geometry(), QRect(0, 659, 900, 41));
    EXPECT_EQ(Form2->Panel2->geometry(), QRect(788, 1, 111, 39));
    EXPECT_EQ(Form2->RadioGroup1->geometry(), QRect(0, 0, 900, 659));
}

TEST_F(AppTest, StudentWindowAsStored)
{
    Form1->Show();
    EXPECT_EQ(Form1->windowTitle(), Utf("Даные об учащемся"));
    EXPECT_EQ(Form1->size(), QSize(401, 132));
    EXPECT_EQ(Form1->Edit1->text(), Utf("Введите фамилию и  имя"));
    EXPECT_EQ(Form1->Edit2->text(), Utf("Класс"));
    EXPECT_EQ(Form1->Button1->text(), Utf("Отмена"));
    // Compared as bytes, both outside ASCII, so Latin letters of the same look would not pass.
    EXPECT_EQ(AnsiString(Form1->Button2->Caption), AnsiString("\xCE\xCA"));
    EXPECT_EQ(Form1->Button1->geometry(), QRect(224, 96, 75, 25));
    EXPECT_EQ(Form1->Button2->geometry(), QRect(312, 96, 75, 25));
}

TEST_F(AppTest, ResultsWindowAsStored)
{
    // No test is started and no window shown, so these are the values the form has from its
    // creation.
    EXPECT_EQ(Form3->windowTitle(), Utf("Результаты тестирования"));
    EXPECT_EQ(Form3->size(), QSize(401, 278));
    EXPECT_EQ(Form3->Pie1->geometry(), QRect(24, 128, 100, 100));
    for (TLabel *label : {Form3->Label1, Form3->Label2, Form3->Label3, Form3->Label4})
        EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_EQ(Form3->Label3->pos(), QPoint(152, 144));
}

// The loop ends when the main window closes, whichever path leads there.
TEST_F(AppTest, CancelEndsTheRun)
{
    WriteTestFile(Bytes(threeQuestions));
    // Run does not return until the loop ends, so the clicks are queued beforehand and happen once
    // it is running. If Cancel did not end it, the test would hang here instead of failing.
    QTimer::singleShot(0, [] {
        Click(Form1->Button2);
        Click(Form1->Button1);
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(AppTest, ClosingTheResultsWindowEndsTheRun)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    QTimer::singleShot(0, [] {
        Click(Form1->Button2);
        Answer(0);
        Form3->close();
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Form3->isVisible());
}

TEST_F(AppTest, ClosingTheTestWindowDoesNotEndTheRun)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    QTimer::singleShot(0, [] {
        Click(Form1->Button2);
        Form2->close();
        // Checked inside the loop, while the main window is still open. Form1 is closed afterwards
        // so that Run returns.
        EXPECT_FALSE(Application->Terminated());
        Form1->close();
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(AppTest, OneIconForTheApplicationAndItsWindows)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    // An icon may give a smaller pixmap than asked for, so the size shows that it really fills 32
    // by 32.
    EXPECT_EQ(image.size(), QSize(32, 32));
    for (TForm *form :
        {static_cast<TForm *>(Form1), static_cast<TForm *>(Form2), static_cast<TForm *>(Form3)})
        EXPECT_EQ(form->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(AppTest, WindowTitlesAreTheCaptionsAlone)
{
    EXPECT_EQ(Form2->windowTitle(), Utf("Form2"));
    // Qt can add a display name to the title on screen, which windowTitle() would not show. With
    // none set, the display name falls back to the application's name, so the two are equal.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
}

TEST_F(AppTest, KeyboardFocusFollowsTheStoredTabOrder)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    Form1->Show();
    // Qt reports a focus widget only for the active window, so the test activates each window
    // itself before asking.
    QApplication::setActiveWindow(Form1);
    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
    EXPECT_EQ(Form1->Edit1->selectedText(), Form1->Edit1->text()); // typing replaces the placeholder
    EXPECT_EQ(Form1->Edit1->nextInFocusChain(), Form1->Edit2);
    EXPECT_EQ(Form1->Edit2->nextInFocusChain(), Form1->Button1);
    EXPECT_EQ(Form1->Button1->nextInFocusChain(), Form1->Button2);

    QTest::keyClick(Form1->Edit1, Qt::Key_Return); // Enter in an edit box presses no button
    EXPECT_FALSE(Form2->isVisible());
    Form1->Button2->setFocus();
    QTest::keyClick(Form1->Button2, Qt::Key_Return);
    ASSERT_TRUE(Form2->isVisible());
    QApplication::setActiveWindow(Form2);
    EXPECT_EQ(QApplication::focusWidget(), Form2->Button1); // ">>>" has the focus first
    // No option is chosen, yet the press still counts as an answer: the only question is over and
    // the results appear.
    QTest::keyClick(Form2->Button1, Qt::Key_Space);
    EXPECT_TRUE(Form3->isVisible());
}

TEST_F(AppTest, TheResultsWindowIsCentredOnTheDesktopTheFirstTime)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    Form1->Show();
    Click(Form1->Button2);
    Answer(0);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Centring goes by an outer size of 409 by 312, larger than the 401 by 278 of the form itself.
    // On a desktop of 1920 by 1080 that gives (755, 384), the halves cut down.
    EXPECT_EQ(Form3->pos(), QPoint((desktop.width() - 409) / 2, (desktop.height() - 312) / 2));
    // Moved off the centre, so that centring it a second time would be noticed.
    Form3->move(10, 10);
    Click(Form2->Button1); // a further press brings it to the front where it is
    EXPECT_EQ(Form3->pos(), QPoint(10, 10));
}
