#include "ReasonCases.h"

#include "base/SystemError.h"
#include "base/Win1251.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace {

class OpenReasons : public testing::TestWithParam<ReasonCase> { };

// Every reason is Russian; an uncommon one carries the system's own words after it, so nothing is lost.
TEST_P(OpenReasons, AreRussianWithTheSystemTextForUncommonCauses)
{
    const ReasonCase &c = GetParam();
    EXPECT_EQ(FailureKind(c.error), c.kind);
    const QString reason = Win1251::ToDisplay(OpenFailureReason(c.error));
    const QString words = QString::fromUtf8(c.reason);
    EXPECT_TRUE(reason.startsWith(words)) << reason.toStdString();
    if (c.systemText) {
        const QString text = SystemErrorText(c.error);
        EXPECT_EQ(reason, words + QStringLiteral(" (") + text + QStringLiteral(")"));
        // The system's text sits inside the sentence: no line break or full stop of its own at its end.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('\n'))
            || text.endsWith(QLatin1Char(' ')))
            << text.toStdString();
    } else {
        EXPECT_EQ(reason, words);
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, OpenReasons, testing::ValuesIn(NativeReasonCases()),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SystemError, NoErrorIsNoFailure)
{
    EXPECT_EQ(FailureKind(0), FileFailure::None);
}

} // namespace
