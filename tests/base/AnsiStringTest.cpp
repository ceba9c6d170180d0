/*
 * Pins down how AnsiString behaves as a byte string: positions count from 1, zero means not found,
 * and trimming, deleting and searching work on bytes rather than letters. Tests share nothing; the
 * deletion cases run from a table through one parameterized test.
 */
#include "base/AnsiString.h"

#include <gtest/gtest.h>

TEST(AnsiString, PosIsOneBasedByteSearchAndZeroWhenAbsent)
{
    const AnsiString text("a#b#5");
    EXPECT_EQ(text.Pos("#"), 2);
    EXPECT_EQ(text.Pos("#5"), 4);
    EXPECT_EQ(text.Pos("&"), 0);
    EXPECT_EQ(text.Pos("A"), 0); // case-sensitive
    EXPECT_EQ(AnsiString().Pos("#"), 0);
}

TEST(AnsiString, PosOfATwoByteMarkerFindsItAnywhere)
{
    // A failed match must not swallow the byte where the real one starts: in "##5" the first #
    // fails and the answer is 2. In "#1 Room #5" the # at 1 is followed by 1, so the answer is 9.
    const std::pair<const char *, int> cases[] = {{"#5", 1}, {"a#5", 2}, {"##5", 2}, {"#1 #", 0}, {"#", 0},
        {"", 0}, {"5#", 0}, {"#1 Room #5", 9}, {"# 5#5", 4}};
    for (const auto &[text, at] : cases)
        EXPECT_EQ(AnsiString(text).Pos("#5"), at) << text;
    // The length is given because a plain C string would end at the zero byte, leaving just "x".
    EXPECT_EQ(AnsiString("x\0#5", 4).Pos("#5"), 3); // zero bytes are ordinary bytes here
}

TEST(AnsiString, AssignTrimmedTakesACStringTrimmed)
{
    AnsiString line("a much longer text than the next one, to leave storage behind");
    line.AssignTrimmed(" \t#5 Paris\xA0 \r\n");
    EXPECT_EQ(line, AnsiString("#5 Paris\xA0"));
    line.AssignTrimmed("\x01\x20");
    EXPECT_EQ(line, AnsiString());
    line.AssignTrimmed("&Q\0 ignored");
    EXPECT_EQ(line, AnsiString("&Q"));
}

TEST(AnsiString, HoldsZeroAndHighBytes)
{
    const AnsiString text("\xC0\x00\xFF", 3);
    EXPECT_EQ(text.Length(), 3);
    // The view needs its length: made from the bare literal it would be empty, and an empty needle
    // is found at 1.
    EXPECT_EQ(text.Pos(std::string_view("\x00", 1)), 2);
    EXPECT_EQ(AnsiString("ab\0cd").Length(), 2); // a C string ends at its zero byte
}

// The index counts from 1, so {1, 3} on "#1 Paris" removes the #, the 1 and the space.
struct DeleteCase {
    const char *name, *text;
    int index, count;
    const char *expected;
};

void PrintTo(const DeleteCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnsiStringDelete : public testing::TestWithParam<DeleteCase> { };

TEST_P(AnsiStringDelete, RemovesAndStopsAtTheEnd)
{
    AnsiString text(GetParam().text);
    text.Delete(GetParam().index, GetParam().count);
    EXPECT_EQ(text, AnsiString(GetParam().expected));
}

// A count that runs past the end removes what is there; an index of 0 or beyond the last byte
// changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiStringDelete,
    testing::Values(DeleteCase {"Prefix", "#1 Paris", 1, 3, "Paris"},
        DeleteCase {"Middle", "abcdef", 3, 2, "abef"}, DeleteCase {"PastTheEnd", "#5", 1, 3, ""},
        DeleteCase {"StartsPastTheEnd", "abc", 4, 1, "abc"}, DeleteCase {"ZeroCount", "abc", 1, 0, "abc"},
        DeleteCase {"IndexZero", "abc", 0, 1, "abc"}),
    [](const auto &info) { return info.param.name; });

TEST(AnsiString, TrimRemovesControlBytesAndSpaceButNotHighBytes)
{
    EXPECT_EQ(AnsiString(" \t&Q \r\n").Trim(), AnsiString("&Q"));
    EXPECT_EQ(AnsiString("\x01\x1F\x20x\x20\x1A").Trim(), AnsiString("x"));
    // 0xA0 is negative as a signed char, so a signed comparison with the space would wrongly strip
    // it.
    EXPECT_EQ(AnsiString("\xA0x\xA0").Trim(), AnsiString("\xA0x\xA0")); // no-break space stays
    EXPECT_EQ(AnsiString(" \t ").Trim(), AnsiString());
    EXPECT_EQ(AnsiString("a b").Trim(), AnsiString("a b"));
}

TEST(AnsiString, TrimOfANamedStringLeavesItAlone)
{
    const AnsiString line("\t #5 x \n");
    EXPECT_EQ(line.Trim(), AnsiString("#5 x"));
    EXPECT_EQ(line, AnsiString("\t #5 x \n"));
    AnsiString spaces("  ");
    // Here Trim is called on an rvalue, and spaces is not read afterwards.
    EXPECT_EQ(std::move(spaces).Trim(), AnsiString());
}

TEST(AnsiString, PosOfOneByteAndOfSeveral)
{
    const AnsiString text("a#1 b #5", 8);
    EXPECT_EQ(text.Pos("#"), 2);
    EXPECT_EQ(text.Pos("5"), 8);
    EXPECT_EQ(text.Pos("#5"), 7);
    EXPECT_EQ(text.Pos("#6"), 0);
    EXPECT_EQ(text.Pos(""), 1); // the empty string is found at the start
}

TEST(AnsiString, IntToStrIsPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), AnsiString("0"));
    EXPECT_EQ(IntToStr(100), AnsiString("100"));
    EXPECT_EQ(IntToStr(-7), AnsiString("-7"));
    EXPECT_EQ(IntToStr(2147483647), AnsiString("2147483647"));
    // Written as a subtraction because 2147483648 does not fit an int; negating this value would
    // overflow, so it needs its own check.
    EXPECT_EQ(IntToStr(-2147483647 - 1), AnsiString("-2147483648"));
}
