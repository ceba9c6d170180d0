/*
 * Checks how a label turns '&' markers in its caption into underlines, what name it gives to
 * accessibility, and how it sizes itself to its text. Render compares a label's pixels with those
 * of an unmarked twin and returns the text plus a map of underlined characters. The parameterised
 * test feeds a table of captions through it, and a later test uses it to see a changed setting
 * take effect. The remaining tests compare sizes after changes of caption, font or stored
 * properties, mostly label against label, so few pixel figures are fixed.
 */
#include "toolkit/TLabel.h"
#include "base/Win1251.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QJsonValue>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// What a label shows: its text as read on screen and which characters of it are underlined.
struct Rendering {
    QString shown;
    // As long as `shown`, one mark per QChar, but left empty when Render gives up on unequal
    // sizes.
    QString underline; // '_' under an underlined character, ' ' elsewhere
};

// Read from the pixels below the baseline, against a label that shows the same text without marks: a
// character is underlined where the two differ under most of its width.
Rendering Render(TLabel &label)
{
    TLabel plain;
    plain.setFont(label.font());
    // The text copied here has already lost its markers, so an '&' in it is literal. For the
    // caption "a&&b" the label shows "a&b", and with marks on the twin would show "ab" with an
    // underline.
    plain.ShowAccelChar = false;
    plain.Caption = Win1251::FromDisplay(label.text());
    Rendering result {label.text(), QString()};
    // The pixel loop reads both images at the same coordinates, so unequal sizes would compare
    // shifted text or read outside the smaller image.
    if (plain.size() != label.size()) {
        ADD_FAILURE() << "the marked label is " << label.width() << "x" << label.height()
                      << ", the plain one " << plain.width() << "x" << plain.height();
        return result;
    }
    const QImage marked = label.grab().toImage();
    const QImage reference = plain.grab().toImage();
    const QFontMetrics metrics(label.font());
    const int left = label.contentsRect().left();
    for (qsizetype i = 0; i < result.shown.size(); ++i) {
        // Measured as widths of whole prefixes, so each character's span starts exactly where the
        // previous one ended.
        const int from = left + metrics.horizontalAdvance(result.shown.left(i));
        const int to = left + metrics.horizontalAdvance(result.shown.left(i + 1));
        int differing = 0;
        for (int x = from; x < to && x < marked.width(); ++x) {
            for (int y = metrics.ascent(); y < marked.height(); ++y) {
                if (marked.pixel(x, y) != reference.pixel(x, y)) {
                    ++differing;
                    // A column counts once however thick the line is, which keeps `differing`
                    // comparable with a width.
                    break;
                }
            }
        }
        // More than half the columns must differ: of a span 9 pixels wide, 5 are enough (10 > 9)
        // and 4 are not (8 < 9). A character without a positive width gets a space.
        result.underline += QLatin1Char(to > from && 2 * differing > to - from ? '_' : ' ');
    }
    return result;
}

struct MnemonicCase {
    const char *name;
    const char *caption; // UTF-8
    bool showAccelChar;
    const char *shown; // UTF-8
    const char *underline; // '_' under each underlined character of `shown`
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MnemonicCase; it makes a failure show the caption instead of raw bytes.
void PrintTo(const MnemonicCase &c, std::ostream *out)
{
    *out << c.name << ": \"" << c.caption << "\"";
}

class TLabelMnemonic : public testing::TestWithParam<MnemonicCase> { };

TEST_P(TLabelMnemonic, ShowsTextUnderlinesMarkedCharacterAndNamesItForAccessibility)
{
    const MnemonicCase &c = GetParam();
    TLabel label;
    label.ShowAccelChar = c.showAccelChar;
    label.Caption = Win1251::FromDisplay(QString::fromUtf8(c.caption));

    const Rendering rendering = Render(label);
    EXPECT_EQ(rendering.shown, QString::fromUtf8(c.shown));
    EXPECT_EQ(rendering.underline, QString::fromUtf8(c.underline));
    // The accessible name is the text as shown, without markers: "a&b" is announced as "ab".
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name), QString::fromUtf8(c.shown));
    EXPECT_EQ(label.Caption(), Win1251::FromDisplay(QString::fromUtf8(c.caption))); // kept as set
}

// Pairs are read from the left: in "&&&x" the first two give a literal '&' and the third marks the
// x, hence "&x" and " _". The first field becomes part of the test's name, so it must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Captions, TLabelMnemonic,
    testing::Values(MnemonicCase {"NoAmpersandIsPlain", "ab", true, "ab", "  "},
        MnemonicCase {"SingleAmpersandUnderlinesNext", "a&b", true, "ab", " _"},
        MnemonicCase {"DoubleAmpersandShowsOne", "a&&b", true, "a&b", "   "},
        MnemonicCase {"DoubleThenSingle", "&&&x", true, "&x", " _"},
        MnemonicCase {"EveryMarkUnderlines", "&a&b", true, "ab", "__"},
        MnemonicCase {"TrailingAmpersandShowsNothing", "ab&", true, "ab", "  "},
        MnemonicCase {"TwoSpacesKeptBesideMnemonic", "a  &b", true, "a  b", "   _"},
        MnemonicCase {"TwoSpacesKeptInPlainText", "Введите фамилию и  имя", true, "Введите фамилию и  имя",
            "                      "},
        MnemonicCase {"MarkupIsShownNotInterpreted", "<b>&x</b>", true, "<b>x</b>", "   _    "},
        MnemonicCase {"MarkupWithoutAmpersandIsPlain", "<i>x</i>", true, "<i>x</i>", "        "},
        MnemonicCase {"CyrillicUnderlined", "Ученик &Петров", true, "Ученик Петров", "       _     "},
        MnemonicCase {"ShowAccelCharOffKeepsAmpersands", "a&b&&c", false, "a&b&&c", "      "}),
    [](const testing::TestParamInfo<MnemonicCase> &info) { return std::string(info.param.name); });

TEST(TLabel, ShowAccelCharChangeReRendersCaption)
{
    TLabel label;
    label.Caption = "x&y";
    label.ShowAccelChar = false;
    EXPECT_EQ(Render(label).shown, QStringLiteral("x&y"));
    // The caption is not set again, so the new text can only come from the change of the property.
    label.ShowAccelChar = true;
    EXPECT_EQ(Render(label).shown, QStringLiteral("xy"));
}

TEST(TLabel, AutoSizeKeepsLeftTopAndFollowsTheTextPastItsParent)
{
    QWidget parent;
    parent.resize(409, 278);
    auto *label = new TLabel(&parent);
    label->move(24, 24);
    // Differs from the fitted size on purpose; the caption set next replaces it, while the
    // position must stay.
    label->resize(48, 20);
    label->Caption = "Label1";
    parent.show();

    const QSize small = label->size();
    EXPECT_EQ(label->pos(), QPoint(24, 24));
    // One line, as Qt lays out text: its rounding may differ from fontMetrics().height()'s by a pixel.
    EXPECT_EQ(small.height(), label->fontMetrics().size(0, QStringLiteral("Label1")).height());
    EXPECT_GE(small.width(), label->fontMetrics().horizontalAdvance(QStringLiteral("Label1")));

    // 200 letters pass the parent's 409 pixels as soon as each is wider than about 2 pixels.
    label->Caption = AnsiString(std::string(200, 'W'));
    EXPECT_EQ(label->pos(), QPoint(24, 24));
    EXPECT_GT(label->width(), parent.width()); // grows past the parent and is cut there
    EXPECT_EQ(label->height(), small.height()); // one line, no wrapping

    label->Caption = "Label1";
    EXPECT_EQ(label->size(), small); // shrinks back
}

TEST(TLabel, AutoSizeMeasuresTheShownTextNotTheMarkers)
{
    TLabel marked;
    marked.Caption = "a  &b&&c";
    TLabel plain;
    plain.Caption = "a  b&c";
    // Set after the caption, so the size compared below also relies on the label measuring again
    // when this property changes.
    plain.ShowAccelChar = false;
    // Also in height with a font that has leading, which rich text would add below the line (Windows
    // fonts have it, the usual Linux ones none).
    EXPECT_EQ(marked.size(), plain.size()) << "leading " << QFontMetrics(marked.font()).leading() << " px";
}

TEST(TLabel, EmptyCaptionKeepsTheHeightOfALine)
{
    TLabel label;
    label.Caption = "x";
    const int lineHeight = label.height();
    label.Caption = "";
    EXPECT_EQ(label.height(), lineHeight);
    // A height alone would not do: a widget of zero width is empty to Qt.
    EXPECT_GT(label.width(), 0);
}

TEST(TLabel, StoredSizeDoesNotOverrideAutoSizeButDoesWithoutIt)
{
    TLabel label;
    label.ApplyProperty(QStringLiteral("Caption"), QJsonValue(QStringLiteral("Label1")));
    const QSize fitted = label.size();
    label.ApplyProperty(QStringLiteral("Width"), QJsonValue(48));
    label.ApplyProperty(QStringLiteral("Height"), QJsonValue(20));
    EXPECT_EQ(label.size(), fitted);

    label.ApplyProperty(QStringLiteral("AutoSize"), QJsonValue(false));
    // Given again because the earlier 48 and 20 were not applied while the label sized itself.
    // From here the size is fixed, and the long caption must not alter it.
    label.ApplyProperty(QStringLiteral("Width"), QJsonValue(48));
    label.ApplyProperty(QStringLiteral("Height"), QJsonValue(20));
    label.Caption = AnsiString(std::string(50, 'W'));
    EXPECT_EQ(label.size(), QSize(48, 20));
}

TEST(TLabel, FontChangeResizes)
{
    TLabel label;
    label.Caption = "Label3";
    const QSize before = label.size();
    QFont font = label.font();
    font.setPixelSize(40);
    // Only the font changes, so any growth comes from the label reacting to it; the default font
    // has to be smaller than 40 pixels for the comparison to hold.
    label.setFont(font);
    EXPECT_GT(label.height(), before.height());
    EXPECT_GT(label.width(), before.width());
}

} // namespace
