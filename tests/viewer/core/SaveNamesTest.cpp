#include "viewer/core/SaveNames.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct NameCase {
    const char *name;
    std::optional<QString> className;
    const char *test; // the chosen test as the teacher knows it; empty: none chosen
    QDate from;
    QDate to;
    const char *expected;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class SaveName : public testing::TestWithParam<NameCase> { };

TEST_P(SaveName, SaysClassTestAndDay)
{
    const NameCase &c = GetParam();
    JournalFilter filter;
    filter.className = c.className;
    filter.testSha256 = *c.test ? QStringLiteral("aaaa") : QString();
    filter.from = c.from;
    filter.to = c.to;
    EXPECT_EQ(SaveNames::Default(QStringLiteral("журнал"), filter, QString::fromUtf8(c.test), {2027, 1, 4},
                  QStringLiteral("csv")),
        QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveName,
    testing::Values(NameCase {"Nothing", std::nullopt, "", {}, {}, "журнал 2027-01-04.csv"},
        NameCase {"ClassAndTest", QStringLiteral("7Б"), "Дроби", {}, {}, "журнал 7Б Дроби 2027-01-04.csv"},
        // The lesson's day when the filter names one; today for a span.
        NameCase {"TheFiltersDay", QStringLiteral("7Б"), "Дроби", {2026, 3, 10}, {2026, 3, 10},
            "журнал 7Б Дроби 2026-03-10.csv"},
        NameCase {"ASpanIsNoDay", std::nullopt, "Дроби", {2026, 3, 10}, {2026, 3, 11},
            "журнал Дроби 2027-01-04.csv"},
        NameCase {"TheEmptyClass", QString(), "", {}, {}, "журнал без класса 2027-01-04.csv"},
        // What Windows refuses in a name, a line break typed into a class and a trailing dot.
        NameCase {"UnsafeCharacters", QStringLiteral("7/Б"), "Что? Где: \"Когда\"\n<1|2>.", {}, {},
            "журнал 7_Б Что_ Где_ _Когда_ _1_2_ 2027-01-04.csv"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(SaveName, ALongTestNameIsCut)
{
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    const QString name = SaveNames::Default(
        QStringLiteral("ответы"), filter, QString(500, u'я'), {2027, 1, 4}, QStringLiteral("csv"));
    EXPECT_EQ(name, QStringLiteral("ответы ") + QString(60, u'я') + QStringLiteral(" 2027-01-04.csv"));
}

} // namespace
