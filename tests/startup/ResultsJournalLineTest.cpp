#include "AppFixture.h"

#include "startup/ResultsJournalLine.h"

#include <QLabel>

namespace {

QLabel *Line()
{
    return Form3->findChild<QLabel *>(QStringLiteral("JournalLine"));
}

class ResultsJournalLineTest : public AppTest {
protected:
    ResultsJournalLine m_line;
};

// Below the pie, inside the stored window, in the window's own font; the stored layout's controls stay.
TEST_F(ResultsJournalLineTest, StandsBelowThePieInTheWindowsFont)
{
    Form3->Show();
    EXPECT_EQ(Line(), nullptr) << "made only when a result is shown";
    m_line.Show(Form3, QStringLiteral("a"));
    ASSERT_NE(Line(), nullptr);
    EXPECT_EQ(Line()->geometry(), QRect(24, 236, 360, 40));
    EXPECT_TRUE(Line()->isVisible());
    EXPECT_TRUE(Line()->wordWrap());
    EXPECT_EQ(Line()->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(Line()->font(), Form3->font());
    EXPECT_TRUE(Line()->text().isEmpty());
    EXPECT_EQ(Form3->findChildren<QWidget *>().size(), 6);
}

TEST_F(ResultsJournalLineTest, TellsOnlyOfTheAttemptShown)
{
    m_line.Saved(QStringLiteral("a"), Journal::Saved::Journal, {});
    EXPECT_EQ(Line(), nullptr) << "no result shown yet";
    m_line.Show(Form3, QStringLiteral("a"));
    m_line.Saved(QStringLiteral("a"), Journal::Saved::Spool, {});
    m_line.Show(Form3, QStringLiteral("b"));
    EXPECT_TRUE(Line()->text().isEmpty()) << "the next result starts empty";
    m_line.Saved(QStringLiteral("a"), Journal::Saved::Journal, {}); // late word on the earlier attempt
    EXPECT_TRUE(Line()->text().isEmpty());
    m_line.Saved(QStringLiteral("b"), Journal::Saved::Journal, {});
    EXPECT_EQ(Line()->text(), QStringLiteral("Результат записан в журнал"));
    EXPECT_EQ(Form3->findChildren<QLabel *>(QStringLiteral("JournalLine")).size(), 1);
}

struct SavedCase {
    const char *name;
    Journal::Saved where;
    const char *detail;
    const char *text;
};

void PrintTo(const SavedCase &c, std::ostream *out)
{
    *out << c.name;
}

class ResultsJournalLineWords : public ResultsJournalLineTest,
                                public testing::WithParamInterface<SavedCase> { };

TEST_P(ResultsJournalLineWords, SayWhereTheResultIs)
{
    const SavedCase &c = GetParam();
    m_line.Show(Form3, QStringLiteral("a"));
    m_line.Saved(QStringLiteral("a"), c.where, QString::fromUtf8(c.detail));
    EXPECT_EQ(Line()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(Line()->textFormat(), Qt::PlainText) << "a reason is shown as it is written";
}

const SavedCase savedCases[] = {
    {"InTheJournal", Journal::Saved::Journal, "", "Результат записан в журнал"},
    {"InTheSpool", Journal::Saved::Spool, "", "Результат сохранён на этом компьютере и будет отправлен"},
    {"InTheFallback", Journal::Saved::Fallback, "",
        "Внимание: результат сохранён только во временной папке этого компьютера и будет отправлен. "
        "Сообщите учителю"},
    {"OnlyInMemory", Journal::Saved::Memory, "диск <b>заполнен</b>",
        "Внимание: результат не удалось сохранить на этом компьютере (диск <b>заполнен</b>). "
        "Не закрывайте это окно и сообщите учителю"},
};

INSTANTIATE_TEST_SUITE_P(Saved, ResultsJournalLineWords, testing::ValuesIn(savedCases),
    [](const testing::TestParamInfo<SavedCase> &info) { return std::string(info.param.name); });

} // namespace
