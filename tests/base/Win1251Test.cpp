/*
 * Holds the codec against the system's decoder for all 256 bytes, then checks characters without a
 * Windows-1251 byte and literals.
 */
#include "base/Win1251.h"

#include "Win1251Reference.h"

#include <QString>
#include <gtest/gtest.h>

TEST(Win1251, EveryByteMatchesTheSystemDecoderAndRoundTrips)
{
    ASSERT_FALSE(SystemWindows1251("A").isEmpty()) << "the system has no Windows-1251 decoder";
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = static_cast<char>(byte);
        // The explicit length keeps byte 0 as a text of one character.
        const AnsiString text(&raw, 1);
        const QString shown = Win1251::ToDisplay(text);
        ASSERT_EQ(shown.size(), 1) << byte;
        EXPECT_EQ(shown, SystemWindows1251(QByteArrayView(&raw, 1))) << "byte " << byte;
        EXPECT_EQ(Win1251::FromDisplay(shown), text) << "byte " << byte;
    }
}

TEST(Win1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const AnsiString stored = Win1251::FromDisplay(QString::fromUtf8("Я\u4E2D😀é"));
    // One mark for each character: the emoji takes two UTF-16 units but gives a single question
    // mark, so three marks follow \xDF.
    EXPECT_EQ(stored, AnsiString("\xDF???"));
    EXPECT_EQ(stored.Pos("\x1A"), 0); // never Ctrl-Z
}

TEST(Win1251, LiteralsAreStoredAsWindows1251Bytes)
{
    EXPECT_EQ("ОК"_ansi, AnsiString("\xCE\xCA"));
    EXPECT_EQ("Ученик "_ansi, AnsiString("\xD3\xF7\xE5\xED\xE8\xEA "));
    EXPECT_EQ("Ёё№ -%"_ansi, AnsiString("\xA8\xB8\xB9 -%"));
    EXPECT_EQ(""_ansi, AnsiString());
}
