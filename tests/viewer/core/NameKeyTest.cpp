/*
 * Checks the keys by which names and classes are compared, and the text that is shown in their
 * place. Pairs of typed texts are turned into keys by NameKey, and each case says whether the two
 * keys must be equal. Names and classes share the case type but have suites of their own, because
 * their keys follow different rules. ShownText is tested apart: it removes only what would disturb
 * the display and keeps the spelling.
 */
#include "viewer/core/NameKey.h"
#include "viewer/core/ShownText.h"

#include <gtest/gtest.h>

namespace {

// Two texts as two PCs' students typed them, and whether the teacher reads them as one.
struct KeyCase {
    const char *name;
    // UTF-16 literals let the cases write invisible characters as escapes, where a reader can see
    // them.
    const char16_t *typed;
    const char16_t *other;
    bool same;
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class StudentKey : public testing::TestWithParam<KeyCase> { };

TEST_P(StudentKey, ComparesNamesAsTheTeacherReadsThem)
{
    const KeyCase &c = GetParam();
    const QString typed = QString::fromUtf16(c.typed);
    const QString other = QString::fromUtf16(c.other);
    // Two booleans are compared, so a failure alone would say only true or false; the keys are
    // printed to show where they differ.
    EXPECT_EQ(NameKey::OfName(typed) == NameKey::OfName(other), c.same)
        << NameKey::OfName(typed).toStdString() << " | " << NameKey::OfName(other).toStdString();
}

// Latin letters count as the Cyrillic ones they look like, so "CEMEHOB" matches "Семенов", but "v"
// has no such twin and keeps "Иvan" apart. The false cases mark where folding must stop: ё equals
// е while э does not, and neither the order of words nor a space inside a word is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, StudentKey,
    testing::Values(KeyCase {"TrailingSpace", u"Сидоров Иван ", u"Сидоров Иван", true},
        KeyCase {"LeadingSpaceAndTab", u" \tСидоров Иван", u"Сидоров Иван", true},
        KeyCase {"DoubleSpace", u"Сидоров  Иван", u"Сидоров Иван", true},
        KeyCase {"NoBreakSpace", u"Сидоров\u00A0Иван", u"Сидоров Иван", true},
        KeyCase {"Case", u"СИДОРОВ иван", u"Сидоров Иван", true},
        KeyCase {"YoAndYe", u"Пётр Алёшин", u"Петр Алешин", true},
        KeyCase {"CapitalYo", u"ЁЖИКОВ", u"Ежиков", true},
        KeyCase {"LatinSmallA", u"Сидоров Ивaн", u"Сидоров Иван", true},
        KeyCase {"LatinCapitals", u"CEMEHOB", u"Семенов", true},
        KeyCase {"LatinMixed", u"Kopoтков Tимур", u"Коротков Тимур", true},
        KeyCase {"RightToLeftMark", u"Сидоров\u200F Иван", u"Сидоров Иван", true},
        KeyCase {"DirectionOverride", u"\u202EСидоров Иван\u202C", u"Сидоров Иван", true},
        KeyCase {"ZeroWidthSpace", u"Сидо\u200Bров Иван", u"Сидоров Иван", true},
        KeyCase {"ShortIDecomposed", u"Андреи\u0306", u"Андрей", true},
        KeyCase {"OtherStudent", u"Иванов Пётр", u"Иванова Пётр", false},
        KeyCase {"WordsSwapped", u"Иван Сидоров", u"Сидоров Иван", false},
        KeyCase {"SpaceInsideAWordMatters", u"Сидо ров", u"Сидоров", false},
        KeyCase {"YeIsNotE", u"Эдуард", u"Едуард", false},
        KeyCase {"LatinWithoutLookAlike", u"Сидоров Иvan", u"Сидоров Иван", false}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

class ClassKey : public testing::TestWithParam<KeyCase> { };

TEST_P(ClassKey, ComparesClassesAsTheTeacherReadsThem)
{
    const KeyCase &c = GetParam();
    const QString typed = QString::fromUtf16(c.typed);
    const QString other = QString::fromUtf16(c.other);
    EXPECT_EQ(NameKey::OfClass(typed) == NameKey::OfClass(other), c.same)
        << NameKey::OfClass(typed).toStdString() << " | " << NameKey::OfClass(other).toStdString();
}

// Unlike in names, a space inside is dropped, as are hyphens and quotes: "7 Б", "7-б" and "7«Б»"
// all match "7Б". Digits all count, so "10А" stays apart from "1А".
INSTANTIATE_TEST_SUITE_P(Cases, ClassKey,
    testing::Values(KeyCase {"Case", u"6б", u"6Б", true}, KeyCase {"Space", u"7 Б", u"7Б", true},
        KeyCase {"Hyphen", u"7-б", u"7Б", true}, KeyCase {"Quotes", u"7«Б»", u"7Б", true},
        KeyCase {"LatinLetter", u"7B", u"7в", true}, KeyCase {"LatinA", u"5a", u"5А", true},
        KeyCase {"OtherLetter", u"7А", u"7Б", false}, KeyCase {"OtherYear", u"6Б", u"7Б", false},
        KeyCase {"TenIsNotOneAndZero", u"10А", u"1А", false}),
    [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST(NameKey, SpacesOnlyOrInvisibleCharactersAreNoName)
{
    EXPECT_TRUE(NameKey::OfName(QStringLiteral("  \t ")).isEmpty());
    // There is no ordinary space here to trim: the key is empty because each of these characters
    // is dropped.
    EXPECT_TRUE(NameKey::OfName(QString::fromUtf16(u"\u200F\u200E\u200B")).isEmpty());
}

// What the list and --list show: the text as typed, without what would turn it around or act on a
// terminal.
TEST(ShownText, DropsDirectionMarksAndControlCharacters)
{
    const QString typed = QString::fromUtf16(u"\u202EСидоров\u200F Иван\u202C");
    EXPECT_EQ(ShownText::Plain(typed), QStringLiteral("Сидоров Иван"));
    // C0 (ESC, BEL), DEL and C1 (CSI U+009B, NEL U+0085) out; a tab or a line break becomes a space.
    const QString hostile = QString::fromUtf16(u"Ли\u001B[2J\u0007\u007F\u009B31m\tАнна\u0085Б\r\n");
    // ESC, BEL, DEL and U+009B go without a trace, leaving "[2J" and "31m". The tab and U+0085
    // give one space each, and so do CR and LF, hence two spaces at the end.
    EXPECT_EQ(ShownText::OneLine(hostile), QStringLiteral("Ли[2J31m Анна Б  "));
    // Case and ё stay as typed, although the key folds both.
    EXPECT_EQ(ShownText::OneLine(QStringLiteral("Ёжиков Пётр")), QStringLiteral("Ёжиков Пётр"));
}

} // namespace
