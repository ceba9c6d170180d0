/*
 * Compares the CSV export of attempts with exact expected text. One test adds whole rows to a
 * writer and checks every byte it returns, which fixes the column order, the separators and the
 * line ends. The others take single fields from the static functions, finding a column by its
 * heading, so they do not depend on its position. Values typed by students matter most here, since
 * they can hold separators, quotes, line breaks or formulas.
 */
#include "viewer/core/CsvWriter.h"

#include "JournalFixture.h"
#include "viewer/core/AttemptColumns.h"

#include <QTimeZone>

namespace {

TEST(CsvWriter, WritesUtf8WithBomSemicolonsAndCrLf)
{
    CsvWriter csv;
    AttemptRow first;
    first.startedAt = QDateTime({2026, 3, 10}, {22, 30}, QTimeZone::utc()); // 01:30 next day in UTC+3
    first.student = QStringLiteral("Иванов Пётр");
    first.className = QStringLiteral("7Б");
    first.questionCount = 12;
    first.correctCount = 11;
    // 11 of 12 is 91.67 percent, and the file is to show 91, not 92.
    first.percent = 91;
    first.mark = 4;
    first.finished = true;
    first.host = QStringLiteral("PC-01");
    first.testSha256 = QStringLiteral("ab12");
    first.attemptNumber = 2;
    first.attemptTotal = 2;
    AttemptRow second;
    second.startedAt = QDateTime({2026, 3, 11}, {8, 0}, QTimeZone::utc());
    // Needs both protections: an apostrophe goes in front, then the inner quotes are doubled and
    // the whole field is quoted.
    second.student = QStringLiteral("=HYPERLINK(\"x\";\"y\")");
    // A leading minus also counts as a formula sign, but with no separator or quote inside, the
    // field gets the apostrophe alone.
    second.className = QStringLiteral("-1");
    // Percent, mark and finished stay unset, so the row shows two empty fields and "прерван".
    second.questionCount = 0;
    // The semicolon and the line break must stay inside one quoted field, or the row would fall
    // apart.
    second.host = QStringLiteral("a;b\r\nc");
    csv.Add(first);
    csv.Add(second);

    // The second row's literal is cut in the middle of the test's title; adjacent pieces join, so
    // it reads "тест ;0;0".
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral(
            "Дата и время;Ученик;Класс;Тест;Верно;Вопросов;Вопросов в тесте;Процент;Оценка;Итог;Компьютер;"
            "Попытка;Попыток всего;Аннулирована;Причина аннулирования;SHA-256 теста;Получена сервером;"
            "Адрес компьютера;Проверена;Расходится с компьютером;Пересчитана по ключу\r\n"
            "11.03.2026 01:30;Иванов Пётр;7Б;тест ab12;11;12;;91;4;завершён;PC-01;2;2;;;ab12;;;;;\r\n"
            "11.03.2026 11:00;\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\";'-1;тест "
            ";0;0;;;;прерван;\"a;b\r\nc\";1;1;;;;;;;;\r\n")
              .toUtf8();
    EXPECT_EQ(csv.Bytes(), expected);
}

// The file says of an attempt what the list says: a broken-off attempt right in 2 of the 5 answers it gave
// (the sixth question was read, not answered), and a void one in no place among the retakes.
TEST(CsvWriter, SaysWhatTheListSays)
{
    AttemptRow brokenOff;
    brokenOff.questionCount = 6;
    brokenOff.correctCount = 2;
    // For an unfinished attempt the number answered replaces the question count, so "Вопросов"
    // gives 5 and not 6.
    brokenOff.answered = 5;
    brokenOff.attemptNumber = 2;
    brokenOff.attemptTotal = 2;
    AttemptRow voided;
    voided.questionCount = 4;
    voided.finished = true;
    voided.voided = true;
    // Zero means no place among the retakes, and the file leaves the field empty instead of
    // writing 0.
    voided.attemptNumber = 0;
    voided.attemptTotal = 1;
    const QStringList header = CsvWriter::Header();
    // The heading has to match exactly: indexOf returns -1 for an unknown one, and at() needs a
    // valid index.
    const auto field = [&](const AttemptRow &row, const char *name) {
        return CsvWriter::Fields(row).at(header.indexOf(QString::fromUtf8(name)));
    };
    // The list puts both numbers in one text, while the file splits them over two columns.
    EXPECT_EQ(AttemptColumns::Text(brokenOff, AttemptColumns::Correct), QStringLiteral("2 из 5"));
    EXPECT_EQ(field(brokenOff, "Верно"), QStringLiteral("2"));
    EXPECT_EQ(field(brokenOff, "Вопросов"), QStringLiteral("5"));
    EXPECT_EQ(field(brokenOff, "Попытка"), QStringLiteral("2"));
    EXPECT_EQ(field(voided, "Вопросов"), QStringLiteral("4"));
    EXPECT_EQ(field(voided, "Попытка"), QString());
    EXPECT_EQ(field(voided, "Аннулирована"), QStringLiteral("да"));
}

// What a spreadsheet would run as a formula, however it is dressed, starts with an apostrophe in the file;
// a text with such a sign elsewhere stays as typed.
struct FormulaCase {
    const char *name;
    // UTF-16, so that full-width signs and unusual spaces can be written as escapes.
    const char16_t *text;
    const char16_t *field;
};

void PrintTo(const FormulaCase &row, std::ostream *out)
{
    *out << row.name;
}

class CsvFormulas : public testing::TestWithParam<FormulaCase> { };

TEST_P(CsvFormulas, AreNeverRunByTheSpreadsheet)
{
    EXPECT_EQ(CsvWriter::Field(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().field));
}

// The apostrophe goes before any leading spaces, not between them and the sign: " =1+1" becomes "'
// =1+1". Full-width and small forms count like the ASCII signs. Text whose first visible character
// is harmless, or that has none, is returned unchanged.
INSTANTIATE_TEST_SUITE_P(CsvWriter, CsvFormulas,
    testing::Values(FormulaCase {"Equals", u"=1+1", u"'=1+1"},
        FormulaCase {"BehindASpace", u" =1+1", u"' =1+1"},
        FormulaCase {"BehindNoBreakSpaces", u"\u00A0\u00A0=1+1", u"'\u00A0\u00A0=1+1"},
        FormulaCase {"BehindAnIdeographicSpace", u"\u3000@SUM(A1)", u"'\u3000@SUM(A1)"},
        FormulaCase {"FullWidthEquals", u"\uFF1D1+1", u"'\uFF1D1+1"},
        FormulaCase {"SmallEquals", u"\uFE661+1", u"'\uFE661+1"},
        FormulaCase {"FullWidthPlusBehindASpace", u" \uFF0B1", u"' \uFF0B1"},
        FormulaCase {"FullWidthAt", u"\uFF20A1", u"'\uFF20A1"}, FormulaCase {"TabFirst", u"\t=1", u"'\t=1"},
        FormulaCase {"SignInside", u"Иванов =1", u"Иванов =1"}, FormulaCase {"OnlySpaces", u"  ", u"  "}),
    [](const testing::TestParamInfo<FormulaCase> &info) { return std::string(info.param.name); });

} // namespace
