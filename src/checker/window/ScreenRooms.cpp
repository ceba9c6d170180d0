/*
 * Finds how many pixels a caption and an option have on each school screen, by laying out the
 * form's own radio group at that size, and then compares texts with those widths. Measure has to
 * run before Fitting, which uses the fonts it sets up. TooWide first tries a cheap upper bound
 * from remembered character widths and measures the whole text only when that does not settle it.
 */
#include "checker/window/ScreenRooms.h"

#include "app/Unit2.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace {

// The screens a school's PCs have: the smallest still in use and the common one.
constexpr QSize SchoolScreens[] = {{1024, 768}, {1280, 1024}};

// How many characters of `text`, from its start, fit into `room` pixels.
qsizetype FittingCharacters(const QFontMetrics &metrics, const QString &text, int room)
{
    // Binary search for the longest prefix that fits, taking width to grow with length. The middle
    // is rounded up because low moves onto it: with low 3 and high 4, rounding down would give 3
    // again and never end.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace

QSize ScreenRooms::ClientOn(QSize screen)
{
    return {screen.width() - TForm::FrameWidth, screen.height() - TForm::FrameHeight};
}

void ScreenRooms::Measure(TForm2 *form)
{
    TRadioGroup *group = form->RadioGroup1;
    const QRect saved = group->geometry();
    const int below = form->Panel1->height();
    for (const QSize screen : SchoolScreens) {
        const QSize client = ClientOn(screen);
        group->setGeometry(0, 0, client.width(), std::max(1, client.height() - below));
        group->Items->Clear();
        // A sample option is needed for a button to exist. The layout request is then delivered by
        // hand, since no event loop runs between here and the measuring.
        group->Items->Add(AnsiString("x"));
        QCoreApplication::sendPostedEvents(group, QEvent::LayoutRequest);
        Screen measured {screen};
        if (QRadioButton *button = group->Button(0)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            option.text = button->text();
            const QRect contents
                = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            // The text is cut at the button's right edge or at the group's, whichever comes first.
            const int edge = std::min(button->geometry().right(), group->width() - 1) - button->x();
            // Edge is an inclusive coordinate within the button, hence the 1 added. With a button
            // from 8 to 507 in a group 500 wide, edge is 499 - 8 = 491; text starting at 20 has
            // 472 pixels.
            measured.optionRoom = std::max(0, edge - contents.left() + 1);
        }
        QStyleOptionGroupBox box;
        box.initFrom(group);
        box.rect = group->rect();
        box.text = QStringLiteral("x");
        box.textAlignment = group->alignment();
        box.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label
            = group->style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
        measured.captionRoom = std::max(0, group->width() - label.left());
        m_screens.push_back(measured);
    }
    group->Items->Clear();
    group->setGeometry(saved);
    const auto narrowest = [this](bool caption) {
        int least = Room(m_screens.front(), caption);
        for (const Screen &screen : m_screens)
            least = std::min(least, Room(screen, caption));
        return least;
    };
    // The least room of all screens goes with each font, so a text that fits it needs no look at
    // the single screens.
    m_caption.emplace(group->font(), narrowest(true));
    QRadioButton *button = group->Button(0);
    m_option.emplace(button ? button->font() : group->font(), narrowest(false));
}

ScreenRooms::Font::Font(const QFont &font, int narrowestRoom)
    : metrics(font)
    , room(narrowestRoom)
    , advances(0x10000, -1)
{ }

// False means only that the bound did not prove a fit. Ten characters of 7 pixels give a bound of
// 80: enough for a room of 80, while a room of 79 calls for the full measuring.
bool ScreenRooms::Font::SurelyFits(const QString &text)
{
    // A pixel a character on top, for rounding and kerning.
    qint64 bound = text.size();
    for (const QChar c : text) {
        // Half of a surrogate pair has no meaningful width of its own, so such texts are measured
        // whole.
        if (c.isSurrogate())
            return false;
        int &advance = advances[c.unicode()];
        if (advance < 0)
            advance = metrics.horizontalAdvance(c);
        bound += advance;
        if (bound > room)
            return false;
    }
    return true;
}

bool ScreenRooms::TooWide(const QString &shown, bool caption)
{
    // With at least one screen stored, Measure has also set both fonts, so the dereference below
    // holds.
    if (shown.isEmpty() || m_screens.empty())
        return false;
    Font &font = caption ? *m_caption : *m_option;
    if (font.SurelyFits(shown))
        return false;
    const int width = font.metrics.horizontalAdvance(shown);
    return std::any_of(m_screens.begin(), m_screens.end(),
        [&](const Screen &screen) { return width > Room(screen, caption); });
}

std::vector<ReportText::ScreenFit> ScreenRooms::Fitting(const QString &shown, bool caption) const
{
    const QFontMetrics &metrics = (caption ? *m_caption : *m_option).metrics;
    const int width = metrics.horizontalAdvance(shown);
    std::vector<ReportText::ScreenFit> fits;
    for (const Screen &screen : m_screens) {
        const int room = Room(screen, caption);
        fits.push_back(
            {screen.size, width <= room, width > room ? FittingCharacters(metrics, shown, room) : 0});
    }
    return fits;
}
