/*
 * Exercises the life of an application and its forms: creation from stored layouts, showing,
 * closing, error boxes and the end of the run. CreateForm writes the new form into the caller's
 * pointer, makes the first form the main form, and puts the pointer back to null on failure or
 * when the application goes. A small form class counts its show and close events and lets a test
 * decide what they do. Tests that need a running event loop queue their steps with a zero timer
 * and then enter Run, which ends when the main form closes.
 */
#include "toolkit/TApplication.h"
#include "base/Win1251.h"
#include "toolkit/Dispatch.h"
#include "toolkit/TRadioGroup.h"

#include "ModalBoxCloser.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A form whose handlers a test can set.
class TTestForm : public TForm {
public:
    // Has no initial value. Bind ties it to the control of that name, and the tests read it after
    // CreateForm has returned.
    TRadioGroup *RadioGroup1;
    // Counts before calling onShow, so a showing whose callback throws is still counted.
    void FormShow(TObject *)
    {
        ++shows;
        if (onShow)
            onShow();
    }
    // Action is passed by reference and carries the answer back: caHide lets the form disappear,
    // caNone keeps it open.
    void FormClose(TObject *, TCloseAction &Action)
    {
        ++closes;
        Action = closeAction;
    }

    // The class name picks the stored layout, and the bound names must match those used in it. A
    // handler that the layout names but nobody binds makes CreateForm throw EReadError.
    explicit TTestForm(TComponent *Owner)
        : TForm(Owner, "TTestForm")
    {
        Bind(RadioGroup1, "RadioGroup1");
        BindEvent("FormShow", [this](TObject *Sender) { FormShow(Sender); });
        BindCloseEvent(
            "FormClose", [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    }

    int shows = 0;
    int closes = 0;
    TCloseAction closeAction = caHide;
    // May stay empty. FormShow tests it first, since calling an empty std::function throws.
    std::function<void()> onShow;
};

// A form class whose layout the executable does not hold.
class TMissingForm : public TForm {
public:
    explicit TMissingForm(TComponent *Owner)
        : TForm(Owner, "TMissingForm")
    { }
};

// A form class that forgets to bind a handler its layout names.
class TUnboundForm : public TForm {
public:
    // Passes the other class's name on purpose, so the layout is found and the failure comes from
    // the missing handler.
    explicit TUnboundForm(TComponent *Owner)
        : TForm(Owner, "TTestForm")
    { }
};

} // namespace

struct TitleCase {
    const char *path;
    const char *title;
};

void PrintTo(const TitleCase &c, std::ostream *out)
{
    *out << c.path;
}

class ApplicationTitle : public testing::TestWithParam<TitleCase> { };

// The title is converted from Windows-1251 for display, so both sides are compared as Unicode.
TEST_P(ApplicationTitle, IsTheFileNameCutAtTheFirstDotWithTheRestInLowerCase)
{
    EXPECT_EQ(Win1251::ToDisplay(TApplication::TitleFromFileName(QString::fromUtf8(GetParam().path))),
        QString::fromUtf8(GetParam().title));
}

// "MY.QUIZ.EXE" is cut to "MY", keeps its first letter as it is and lowers the rest, giving "My".
// The first letter is never raised either: "testmark" stays small. A name that starts with the dot
// leaves an empty title, and lowering must work for Cyrillic too.
INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitle,
    testing::Values(TitleCase {"/usr/bin/testmark", "testmark"}, TitleCase {"C:/Tests/MY.QUIZ.EXE", "My"},
        TitleCase {"/opt/my.quiz.exe", "my"}, TitleCase {"/x/TestMark", "Testmark"},
        TitleCase {"/x/ТЕСТ.bin", "Тест"}, TitleCase {"/x/.hidden", ""}, TitleCase {"/x/A", "A"}));

// The last byte is ranked against "." (0x2E) as an unsigned value: "/" is 0x2F and gets a full
// stop, "-" is 0x2D and does not. With signed characters the Cyrillic bytes would be negative and
// lose theirs.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterSortingAboveIt)
{
    EXPECT_EQ(TApplication::ErrorBoxText("Division by zero"_ansi), "Division by zero."_ansi);
    EXPECT_EQ(TApplication::ErrorBoxText("Нет вопросов"_ansi), "Нет вопросов."_ansi); // bytes above 0x7F
    EXPECT_EQ(TApplication::ErrorBoxText("Done."_ansi), "Done."_ansi);
    EXPECT_EQ(TApplication::ErrorBoxText("Why?"_ansi), "Why?."_ansi); // "?" sorts above "."
    EXPECT_EQ(TApplication::ErrorBoxText("Stop!"_ansi), "Stop!"_ansi); // "!" sorts below "."
    EXPECT_EQ(TApplication::ErrorBoxText("a -"_ansi), "a -"_ansi);
    EXPECT_EQ(TApplication::ErrorBoxText("/"_ansi), "/."_ansi);
    EXPECT_EQ(TApplication::ErrorBoxText(""_ansi), ""_ansi);
}

// The icon is parsed from its stored XPM text without the image plugins; it must be the picture they read.
TEST(TApplication, SetsTheMainIconFromItsStoredPicture)
{
    TApplication application;
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Both images are brought to one pixel format, because QImage's comparison treats different
    // formats as unequal. The icon is asked for at the picture's own size so that no scaling blurs
    // the result.
    const QImage reference = QImage(QStringLiteral(":/MAINICON")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(icon.pixmap(reference.size()).toImage().convertToFormat(QImage::Format_ARGB32), reference);
}

TEST(TApplication, AMissingLayoutRaisesResourceNotFoundAndResetsTheGlobal)
{
    TApplication application;
    // A non-null dummy that is never dereferenced. Starting from nullptr, the check below could
    // not tell a reset from an untouched pointer.
    TMissingForm *missing = reinterpret_cast<TMissingForm *>(1);
    try {
        application.CreateForm(missing);
        FAIL() << "no exception";
    } catch (const EResNotFound &e) {
        EXPECT_EQ(e.Message, "Resource TMissingForm not found"_ansi);
    }
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(application.MainForm, nullptr);
}

TEST(TApplication, AHandlerNamedInTheLayoutMustBeBound)
{
    TApplication application;
    TUnboundForm *form = nullptr;
    EXPECT_THROW(application.CreateForm(form), EReadError);
    EXPECT_EQ(form, nullptr);
}

TEST(TApplication, FormsAreDestroyedWithTheApplicationAndTheirGlobalsReset)
{
    TTestForm *first = nullptr;
    TTestForm *second = nullptr;
    {
        // The inner scope ends the application while both pointers still exist, so their reset can
        // be checked afterwards.
        TApplication application;
        application.CreateForm(first);
        application.CreateForm(second);
        EXPECT_EQ(application.MainForm, first);
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), QString::fromUtf8("Проба"));
        EXPECT_EQ(first->size(), QSize(300, 200)); // the stored outer size less the frame
        EXPECT_EQ(first->RadioGroup1->geometry(), QRect(0, 0, 300, 200));
    }
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Application, nullptr);
}

// An application with a main form and a second form, as most form tests need.
class TwoForms : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the form created first becomes the main form, whose closing ends Run.
        application.CreateForm(main);
        application.CreateForm(other);
    }

    TApplication application;
    TTestForm *main = nullptr;
    TTestForm *other = nullptr;
};

// The handler runs while the form is still hidden, so it can prepare what the user will see. Show
// on a visible form is no new showing and does not run it; Show after Close does.
TEST_F(TwoForms, OnShowRunsOnlyWhenTheFormBecomesVisible)
{
    bool visibleInOnShow = true;
    other->onShow = [&] { visibleInOnShow = other->isVisible(); };
    other->Show();
    EXPECT_EQ(other->shows, 1);
    EXPECT_FALSE(visibleInOnShow);
    other->Show();
    EXPECT_EQ(other->shows, 1);
    other->Close();
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(other->closes, 1);
    other->Show();
    EXPECT_EQ(other->shows, 2);
}

TEST(TForm, AnExceptionInOnShowIsShownAndTheFormShownAllTheSame)
{
    TApplication application;
    TTestForm *form = nullptr;
    application.CreateForm(form);
    form->onShow = [] { throw Exception("Сбой"_ansi); };
    // Must exist before Show, because the error box opens during that call. The text recorded has
    // the full stop that ErrorBoxText adds.
    ModalBoxCloser boxes;
    form->Show();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], QString::fromUtf8("Сбой."));
}

TEST_F(TwoForms, CloseOfTheMainFormEndsTheRunAndOtherFormsHide)
{
    // The zero timer fires once Run has started its loop. If closing the main form did not end the
    // loop, Run would not return and the test would hang.
    QTimer::singleShot(0, [&] {
        other->Show();
        other->close(); // the close box
        EXPECT_FALSE(other->isVisible());
        EXPECT_FALSE(application.Terminated());
        main->close();
    });
    application.Run();
    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(main->closes, 1);
}

TEST_F(TwoForms, CloseActionNoneKeepsTheFormOpen)
{
    other->closeAction = caNone;
    other->Show();
    other->Close();
    EXPECT_TRUE(other->isVisible());
}

TEST(TForm, AnExceptionInAClickHandlerIsShownAndTheLoopGoesOn)
{
    TApplication application;
    TTestForm *main = nullptr;
    application.CreateForm(main);
    ModalBoxCloser boxes;
    int after = 0;
    QTimer::singleShot(0, [&] {
        // Dispatch::Run takes the place of a click handler's caller: it must catch the exception
        // before it reaches Qt's event loop. The second timer is queued after the failure, so its
        // counter proves the loop still delivers events.
        Dispatch::Run([] { throw EDivByZero("Division by zero"_ansi); });
        QTimer::singleShot(0, [&] {
            ++after;
            main->Close();
        });
    });
    application.Run();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], QString::fromUtf8("Division by zero."));
}

TEST_F(TwoForms, WindowStateIsRememberedAcrossHideAndShow)
{
    // Set while the form is hidden and applied by Show. The later showNormal must flow back into
    // WindowState, or the next Show would maximize the form again.
    other->WindowState = wsMaximized;
    other->Show();
    EXPECT_TRUE(other->isMaximized());
    other->showNormal();
    other->Close();
    other->Show();
    EXPECT_FALSE(other->isMaximized());
    EXPECT_EQ(other->WindowState, wsNormal);
}

// Closed while minimized, a form comes back minimized; restored and closed, it comes back as it was before
// it was minimized. Each showing after a minimize gets a new native window that asks for the state (under a
// window manager that is what makes it stick; the end-to-end test checks that).
TEST_F(TwoForms, MinimizedWhenClosedComesBackMinimizedAndRestoredWhenClosedComesBackRestored)
{
    other->WindowState = wsMaximized;
    other->Show();
    // Adds the minimized flag and keeps the maximized one beneath it. WindowState reports
    // wsMinimized while both are set.
    other->showMinimized(); // the user minimizes it
    other->Close();
    other->Show();
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(other->isMinimized());
    EXPECT_EQ(other->WindowState, wsMinimized);

    // Clears just the one flag. showNormal would drop the maximized flag as well, and the return
    // to the earlier state could not be seen.
    other->setWindowState(other->windowState() & ~Qt::WindowMinimized); // the user restores it
    EXPECT_TRUE(other->isMaximized());
    other->Close();
    other->Show();
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(other->isMinimized());
    EXPECT_TRUE(other->isMaximized());
    EXPECT_EQ(other->WindowState, wsMaximized);
    EXPECT_EQ(other->RadioGroup1->Caption(), "Вопрос"_ansi); // the same form, its controls intact
}
