#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/Rulings.h"

#include "JournalFixture.h"

#include <map>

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
// numbers it with the attempt that restarted it, as the class's figures count them, in either order, sorted
// by the time (places read for the page's rows) or by «Попытка» (places the query works out itself), on
// either journal.
TEST_P(RestartNumbers, TheListCountsARestartAsNoRetake)
{
    const RestartCase &c = GetParam();
    std::map<QString, QString> expected;
    for (std::size_t i = 0; i < c.attempts.size(); ++i)
        expected[c.attempts[i].id] = c.marks[static_cast<qsizetype>(i)];
    for (const Backend backend : {Backend::Sqlite, Backend::Postgresql}) {
        TestJournal journal(backend);
        journal.CreateSchema();
        for (const FixtureAttempt &attempt : c.attempts)
            journal.Add(attempt);
        for (const int column : {AttemptColumns::Time, AttemptColumns::Attempt}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SCOPED_TRACE(testing::Message()
                    << (backend == Backend::Sqlite ? "SQLite, " : "PostgreSQL, ")
                    << (column == AttemptColumns::Time ? "by time, " : "by attempt, ")
                    << (order == Qt::AscendingOrder ? "ascending" : "descending"));
                AttemptsModel model;
                model.SetDatabase(journal.Database());
                model.sort(column, order);
                ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
                std::map<QString, QString> marks;
                for (int row = 0; row < model.rowCount(); ++row)
                    marks[model.Row(row).id] = model.index(row, AttemptColumns::Attempt).data().toString();
                EXPECT_EQ(marks, expected);
            }
        }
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
        // The gap is counted across midnight and the end of a month as within an hour.
        RestartCase {"RestartAcrossMidnight",
            {Broken("a1", "2026-03-10T23:55:00Z", "2026-03-10T23:58:00Z"),
                Done("a2", "2026-03-11T00:03:00Z")},
            {"", ""}},
        RestartCase {"RestartAcrossTheEndOfFebruary",
            {Broken("a1", "2027-02-28T23:55:00.250Z", "2027-02-28T23:58:00.250Z"),
                Done("a2", "2027-03-01T00:07:59Z"), Done("a3", "2027-03-01T00:30:00Z")},
            {"1 из 2", "1 из 2", "2 из 2"}},
        RestartCase {"ALastWriteThatIsNoTimeRestartsNothing",
            {Broken("a1", "2026-03-10T09:00:00Z", "вчера"), Done("a2", "2026-03-10T09:05:00Z")},
            {"1 из 2", "2 из 2"}},
        RestartCase {"FinishedThenAgainAtOnceIsARetake",
            {Done("a1", "2026-03-10T09:00:00Z"), Done("a2", "2026-03-10T09:01:00Z")}, {"1 из 2", "2 из 2"}}),
    [](const testing::TestParamInfo<RestartCase> &info) { return std::string(info.param.name); });

namespace {

FixtureAttempt Of(
    FixtureAttempt attempt, const char *student, const char *className, const char *test = "aaaa")
{
    attempt.student = student;
    attempt.className = className;
    attempt.test = test;
    return attempt;
}

class RestartPlaces : public testing::TestWithParam<Backend> { };

} // namespace

// The list's pages place each row from its group's counts and its broken-off attempts alone; a whole pass
// reads every attempt of the group. Both give the same places where a restart came under another spelling
// of the name, where a voided attempt lies between a broken-off one and its restart, where the restart
// itself was voided, where two attempts began in the same second, and where the same student took another
// test meanwhile.
TEST_P(RestartPlaces, TheListPlacesEveryRowAsAWholePassDoes)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    const std::vector<FixtureAttempt> attempts {
        Of(Broken("s1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"), "Иванов Пётр", "7Б"),
        Of(Done("s2", "2026-03-10T09:06:00Z"), "иванов  пётр", "7 б"),
        Of(Done("s3", "2026-03-10T10:00:00Z"), "Иванов Пётр", "7Б"),
        Of(Broken("v1", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"), "Петрова Анна", "7Б"),
        Of(Done("v2", "2026-03-10T09:05:00Z"), "Петрова Анна", "7Б"),
        Of(Done("v3", "2026-03-10T09:07:00Z"), "Петрова Анна", "7Б"),
        Of(Done("v4", "2026-03-10T11:00:00Z"), "Петрова Анна", "7Б"),
        Of(Done("r1", "2026-03-10T08:00:00Z"), "Ли Ан", "7А"),
        Of(Broken("r2", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"), "Ли Ан", "7А"),
        Of(Done("r3", "2026-03-10T09:05:00Z"), "Ли Ан", "7А"),
        Of(Done("r4", "2026-03-10T09:06:00Z"), "Ли Ан", "7А", "bbbb"),
        Of(Broken("t1", "2026-03-10T09:00:00Z", "2026-03-10T09:00:00Z"), "Сидоров Олег", "7А"),
        Of(Done("t2", "2026-03-10T09:00:00Z"), "Сидоров Олег", "7А"),
        Of(Broken("t3", "2026-03-10T09:00:00Z", "2026-03-10T09:03:00Z", "PC-02"), "Сидоров Олег", "7А"),
        Of(Done("t4", "2026-03-10T09:05:00Z"), "Сидоров Олег", "7А"),
    };
    // Names longer than the list and the indexes cut them, two alike in their first 250 letters, and one
    // longer than the kept counts keep as typed.
    std::vector<FixtureAttempt> all = attempts;
    const QString longName(250, QChar(0x042F));
    for (const QString &name :
        {longName + QStringLiteral("а"), longName + QStringLiteral("б"), QString(1100, QChar(0x042F))}) {
        for (int i = 0; i < 2; ++i) {
            FixtureAttempt attempt = Done("", i ? "2026-03-11T09:00:00Z" : "2026-03-10T09:00:00Z");
            attempt.id = QStringLiteral("long%1-%2").arg(all.size()).arg(i);
            attempt.student = name;
            attempt.className = QStringLiteral("7Б");
            all.push_back(attempt);
        }
    }
    for (const FixtureAttempt &attempt : all)
        journal.Add(attempt);
    QSqlDatabase db = journal.Database();
    QString error;
    for (const char *id : {"v2", "r3"})
        ASSERT_TRUE(Rulings::Record(db, QString::fromLatin1(id), true, QStringLiteral("ошибка"), &error))
            << error.toStdString();

    std::map<QString, QString> whole;
    ASSERT_TRUE(AttemptsPass::ForEach(
        db, {},
        [&](const AttemptRow &row) {
            whole[row.id] = QStringLiteral("%1 из %2").arg(row.attemptNumber).arg(row.attemptTotal);
        },
        &error))
        << error.toStdString();
    ASSERT_EQ(whole.size(), all.size());
    // A few by hand: the restart under another spelling is no retake, nor the one after a voided attempt.
    EXPECT_EQ(whole["s2"], "1 из 2");
    EXPECT_EQ(whole["s3"], "2 из 2");
    EXPECT_EQ(whole["v3"], "1 из 2");
    EXPECT_EQ(whole["v4"], "2 из 2");
    EXPECT_EQ(whole["r2"], "2 из 2"); // its restart was voided: an attempt of its own
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        AttemptsModel model;
        model.SetDatabase(db);
        model.sort(AttemptColumns::Time, order);
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        ASSERT_EQ(model.rowCount(), static_cast<int>(all.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const AttemptRow &shown = model.Row(row);
            EXPECT_EQ(
                QStringLiteral("%1 из %2").arg(shown.attemptNumber).arg(shown.attemptTotal), whole[shown.id])
                << shown.id.toStdString()
                << (order == Qt::AscendingOrder ? " oldest first" : " newest first");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, RestartPlaces, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);
