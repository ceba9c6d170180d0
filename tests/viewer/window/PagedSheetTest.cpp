#include "viewer/window/PagedSheet.h"

#include "base/SansFamilies.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct WrapCase {
    const char *name;
    const char *text;
    const char *fits; // the width is this text's, a little more
    std::vector<const char *> lines;
};

void PrintTo(const WrapCase &c, std::ostream *out)
{
    *out << c.name;
}

class WrapLines : public testing::TestWithParam<WrapCase> {
protected:
    WrapLines()
        : m_page(800, 600, QImage::Format_RGB32)
        , m_font(SansFamilies())
    {
        m_page.setDotsPerMeterX(11811); // 300 dots per inch, as a printer
        m_page.setDotsPerMeterY(11811);
        m_font.setPointSizeF(9);
    }

    QStringList Wrap(const char *text, const char *fits)
    {
        const double width = QFontMetricsF(m_font, &m_page).horizontalAdvance(QString::fromUtf8(fits)) + 2;
        return PagedSheet::WrapLines(QString::fromUtf8(text), m_font, &m_page, width);
    }

    QImage m_page;
    QFont m_font;
};

// A printed cell breaks between words ("неверный", never "неверны|й"), and inside a word only where the word
// alone is wider than its column.
TEST_P(WrapLines, BreaksBetweenWords)
{
    QStringList expected;
    for (const char *line : GetParam().lines)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(Wrap(GetParam().text, GetParam().fits), expected);
}

TEST_F(WrapLines, AWordWiderThanTheColumnIsBrokenWhereItMust)
{
    const QStringList lines = Wrap("Сверхдлинноеслово", "Сверх");
    EXPECT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), QStringLiteral("Сверхдлинноеслово"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapLines,
    testing::Values(WrapCase {"Fits", "верный", "верный вариант", {"верный"}},
        WrapCase {"BetweenWords", "3) Дон — 2 ← чаще всего выбранный неверный",
            "3) Дон — 2 ← чаще всего выбранный", {"3) Дон — 2 ← чаще всего выбранный", "неверный"}},
        WrapCase {"ItsOwnLines", "1) Нил — 0 (верный)\n2) Волга — 1", "1) Нил — 0 (верный) и ещё",
            {"1) Нил — 0 (верный)", "2) Волга — 1"}},
        WrapCase {"Empty", "", "x", {""}}),
    [](const testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

// The last row of a table of questions never stands alone on the last page: the one before it comes along.
TEST(PagedSheet, TheLastRowTakesTheOneBeforeItAlong)
{
    const QStringList row {QStringLiteral("1"), QStringLiteral("Столица Франции?")};
    const auto sheetOf = [](QBuffer &buffer) {
        buffer.open(QIODevice::WriteOnly);
        auto writer = std::make_unique<QPdfWriter>(&buffer);
        return writer;
    };
    const auto table = [&](PagedSheet &sheet) {
        sheet.BeginTable({QStringLiteral("№"), QStringLiteral("Вопрос")}, {1, 5});
    };

    // How many rows the first page holds, and how far down a page one and two rows under the header reach.
    QBuffer probeBuffer;
    const auto probeWriter = sheetOf(probeBuffer);
    PagedSheet probe(probeWriter.get());
    table(probe);
    int fit = 0;
    for (; probe.Pages() == 1; ++fit)
        probe.WrappedRow(row);
    --fit; // the last one opened the second page
    const double one = probe.Used();
    probe.WrappedRow(row);
    const double two = probe.Used();
    ASSERT_GT(fit, 2);
    ASSERT_GT(two, one);

    QBuffer buffer;
    const auto writer = sheetOf(buffer);
    PagedSheet sheet(writer.get());
    table(sheet);
    sheet.WrappedRows(std::vector<QStringList>(static_cast<std::size_t>(fit + 1), row), {});
    EXPECT_EQ(sheet.Pages(), 2);
    EXPECT_DOUBLE_EQ(sheet.Used(), two); // the header and two rows on the second page, not one row alone
    EXPECT_TRUE(sheet.Finish());
}

} // namespace
