#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"

#include "JournalFixture.h"

namespace {

// Иванов's attempts at one test, oldest first, and the list's retake marks for them ("" for none).
struct RestartCase {
    const char *name;
    std::vector<FixtureAttempt> attempts;
    QStringList marks;
};

void PrintTo(const RestartCase &c, std::ostream *out)
{
    *out << c.name;
}

FixtureAttempt Broken(const char *id, const char *started, const char *lastWrite, const char *host = "PC-01")
{
    return {.id = id,
        .startedAt = started,
        .finishedAt = lastWrite,
        .student = "Иванов Пётр",
        .className = "7Б",
        .percent = std::nullopt,
        .mark = std::nullopt,
        .finished = 0,
        .host = host};
}

FixtureAttempt Done(const char *id, const char *started, const char *host = "PC-01")
{
    return {
        .id = id, .startedAt = started, .student = "Иванов Пётр", .className = "7Б", .mark = 4, .host = host};
}

class RestartNumbers : public testing::TestWithParam<RestartCase> { };

} // namespace

// A broken-off attempt begun again on the same PC within minutes was a restart after a crash: the list
// numbers it with the attempt that restarted it, as the class's figures count them, in either order.
TEST_P(RestartNumbers, TheListCountsARestartAsNoRetake)
{
    const RestartCase &c = GetParam();
    TestJournal journal;
    journal.CreateSchema();
    for (const FixtureAttempt &attempt : c.attempts)
        journal.Add(attempt);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        AttemptsModel model;
        model.SetDatabase(journal.Database());
        model.sort(AttemptColumns::Time, order);
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        QStringList marks;
        for (int row = 0; row < model.rowCount(); ++row)
            marks << model.index(row, AttemptColumns::Attempt).data().toString();
        if (order == Qt::DescendingOrder)
            std::reverse(marks.begin(), marks.end());
        EXPECT_EQ(marks, c.marks) << (order == Qt::AscendingOrder ? "oldest first" : "newest first");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartNumbers,
    testing::Values(RestartCase {"RestartAlone",
                        {Broken("a1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"),
                            Done("a2", "2026-03-10T09:06:00Z")},
                        {"", ""}},
        RestartCase {"RestartThenRetake",
            {Broken("a1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"), Done("a2", "2026-03-10T09:06:00Z"),
                Done("a3", "2026-03-10T09:40:00Z")},
            {"1 из 2", "1 из 2", "2 из 2"}},
        RestartCase {"TwoRestarts",
            {Broken("a1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"),
                Broken("a2", "2026-03-10T09:05:00Z", "2026-03-10T09:08:00Z"),
                Done("a3", "2026-03-10T09:10:00Z")},
            {"", "", ""}},
        RestartCase {"AgainOnAnotherPcIsARetake",
            {Broken("a1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"),
                Done("a2", "2026-03-10T09:05:00Z", "PC-02")},
            {"1 из 2", "2 из 2"}},
        RestartCase {"AgainMuchLaterIsARetake",
            {Broken("a1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"),
                Done("a2", "2026-03-10T09:30:00Z")},
            {"1 из 2", "2 из 2"}},
        RestartCase {"FinishedThenAgainAtOnceIsARetake",
            {Done("a1", "2026-03-10T09:00:00Z"), Done("a2", "2026-03-10T09:01:00Z")}, {"1 из 2", "2 из 2"}}),
    [](const testing::TestParamInfo<RestartCase> &info) { return std::string(info.param.name); });
