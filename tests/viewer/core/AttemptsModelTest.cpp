#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/Rulings.h"

#include "JournalFixture.h"

#include <QAbstractItemModelTester>
#include <QStringList>

namespace {

// Eight attempts of two classes at two tests. Иванов Пётр of 7Б took test aaaa twice; the same name in 7А
// and the same student at another test are no retakes. Times are UTC; 22:30 UTC is already the next day
// in the tests' zone (UTC+3).
const std::vector<FixtureAttempt> Attempts = {
    {.id = "a1", .startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7Б", .mark = 4},
    {.id = "a2",
        .startedAt = "2026-03-10T09:20:00.250Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .mark = 5},
    {.id = "a3",
        .startedAt = "2026-03-10T09:05:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .mark = 3},
    {.id = "a4",
        .startedAt = "2026-03-10T22:30:00Z",
        .student = "Сидоров Олег",
        .className = "7А",
        .percent = std::nullopt,
        .mark = std::nullopt,
        .finished = 0},
    {.id = "a5",
        .startedAt = "2026-03-12T08:00:00Z",
        .student = "иванов пётр",
        .className = "7А",
        .test = "bbbb"},
    {.id = "a6",
        .startedAt = "2026-03-12T08:10:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .test = "bbbb"},
    {.id = "a7", .startedAt = "2026-03-12T08:20:00Z", .student = "Иванов Пётр", .className = "7А"},
    {.id = "a8", .startedAt = "2026-03-13T08:00:00Z", .student = "50%_*[x]? ; \"Ё\"", .className = ""},
};

struct FilterCase {
    const char *name;
    JournalFilter filter;
    int sortColumn = AttemptColumns::Time;
    Qt::SortOrder order = Qt::DescendingOrder;
    QStringList expected; // "id" or "id:retake mark"
};

void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.name;
}

class AttemptsModelFilter : public testing::TestWithParam<FilterCase> { };

void Fill(TestJournal &journal)
{
    journal.CreateSchema();
    for (const FixtureAttempt &attempt : Attempts)
        journal.Add(attempt);
}

void ExpectRows(const TestJournal &journal, const FilterCase &c)
{
    SCOPED_TRACE(c.name);
    AttemptsModel model;
    model.SetDatabase(journal.Database());
    model.sort(c.sortColumn, c.order);
    ASSERT_TRUE(model.SetFilter(c.filter)) << model.Error().toStdString();

    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString mark = model.index(row, AttemptColumns::Attempt).data().toString();
        EXPECT_EQ(model.index(row, 0).data(AttemptsModel::RetakeRole).toBool(), !mark.isEmpty());
        shown << model.Row(row).id + (mark.isEmpty() ? QString() : QLatin1Char(':') + mark);
    }
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(model.Total(), c.expected.size());
}

JournalFilter ClassFilter(const char *name)
{
    JournalFilter filter;
    filter.className = QString::fromUtf8(name);
    return filter;
}
JournalFilter TestFilter(const char *test)
{
    JournalFilter filter;
    filter.testSha256 = QString::fromUtf8(test);
    return filter;
}
JournalFilter DateFilter(QDate from, QDate to)
{
    JournalFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
}
JournalFilter NameFilter(const char *part)
{
    JournalFilter filter;
    filter.nameSearch = QString::fromUtf8(part);
    return filter;
}

const std::vector<FilterCase> FilterCases
    = {FilterCase {"NoFilterNewestFirst", {}, AttemptColumns::Time, Qt::DescendingOrder,
           {"a8", "a7", "a6", "a5", "a4", "a2:2 из 2", "a3", "a1:1 из 2"}},
        FilterCase {"OldestFirst", {}, AttemptColumns::Time, Qt::AscendingOrder,
            {"a1:1 из 2", "a3", "a2:2 из 2", "a4", "a5", "a6", "a7", "a8"}},
        FilterCase {"OneClass", ClassFilter("7Б"), AttemptColumns::Time, Qt::DescendingOrder,
            {"a6", "a2:2 из 2", "a3", "a1:1 из 2"}},
        FilterCase {"EmptyClassIsAClass", ClassFilter(""), AttemptColumns::Time, Qt::DescendingOrder, {"a8"}},
        FilterCase {"UnknownClass", ClassFilter("7В"), AttemptColumns::Time, Qt::DescendingOrder, {}},
        FilterCase {"OneTest", TestFilter("bbbb"), AttemptColumns::Time, Qt::DescendingOrder, {"a6", "a5"}},
        // The retake stays marked when the first attempt lies outside the dates.
        FilterCase {"RetakeBeforeTheRange", DateFilter({2026, 3, 10}, {2026, 3, 10}), AttemptColumns::Time,
            Qt::DescendingOrder, {"a2:2 из 2", "a3", "a1:1 из 2"}},
        FilterCase {"LocalDateOfALateAttempt", DateFilter({2026, 3, 11}, {2026, 3, 11}), AttemptColumns::Time,
            Qt::DescendingOrder, {"a4"}},
        FilterCase {"OpenEndedFrom", DateFilter({2026, 3, 12}, {}), AttemptColumns::Time, Qt::DescendingOrder,
            {"a8", "a7", "a6", "a5"}},
        FilterCase {"NameInAnyCase", NameFilter("ИВАНОВ п"), AttemptColumns::Time, Qt::DescendingOrder,
            {"a7", "a5", "a2:2 из 2", "a1:1 из 2"}},
        FilterCase {"NameWithPatternCharacters", NameFilter("%_*[x]?"), AttemptColumns::Time,
            Qt::DescendingOrder, {"a8"}},
        FilterCase {"NameWithQuotesAndSemicolon", NameFilter("; \"ё\""), AttemptColumns::Time,
            Qt::DescendingOrder, {"a8"}},
        FilterCase {"AStarIsNoWildcard", NameFilter("*"), AttemptColumns::Time, Qt::DescendingOrder, {"a8"}},
        FilterCase {"ClassAndName",
            [] {
                JournalFilter filter = ClassFilter("7А");
                filter.nameSearch = QStringLiteral("иван");
                return filter;
            }(),
            AttemptColumns::Time, Qt::DescendingOrder, {"a7", "a5"}},
        // Equal marks newest first; an attempt without a mark last in either direction.
        FilterCase {"ByMarkAscending", {}, AttemptColumns::Mark, Qt::AscendingOrder,
            {"a8", "a7", "a6", "a5", "a3", "a1:1 из 2", "a2:2 из 2", "a4"}},
        FilterCase {"ByMarkDescending", {}, AttemptColumns::Mark, Qt::DescendingOrder,
            {"a2:2 из 2", "a1:1 из 2", "a3", "a8", "a7", "a6", "a5", "a4"}},
        FilterCase {"ByRetakes", ClassFilter("7Б"), AttemptColumns::Attempt, Qt::DescendingOrder,
            {"a2:2 из 2", "a1:1 из 2", "a6", "a3"}}};

TEST_P(AttemptsModelFilter, ShowsTheAttemptsInOrderWithTheirRetakeMarks)
{
    TestJournal journal;
    Fill(journal);
    ExpectRows(journal, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, AttemptsModelFilter, testing::ValuesIn(FilterCases),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// The same journal on the school's server: the same rows in the same order for every case. The name search
// takes PostgreSQL's own regular expressions there.
TEST(AttemptsModelOnPostgresql, GivesTheRowsOfEveryCaseAsSqliteDoes)
{
    TestJournal journal(Backend::Postgresql);
    Fill(journal);
    for (const FilterCase &c : FilterCases)
        ExpectRows(journal, c);
}

// The school's server set up as the administrator does it: the teacher's role reads the journal, the class
// PCs' role is told in Russian that it may not.
TEST(AttemptsModelOnPostgresql, TheTeachersRoleReadsAndThePcsRoleMayNot)
{
    TestJournal journal(Backend::Postgresql);
    QString error;
    ASSERT_TRUE(
        SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, journal.DatabaseName()))
        << error.toStdString();
    Fill(journal);

    const JournalUri teacher
        = SharedPostgres::server().uri(journal.DatabaseName(), QStringLiteral("testmark_teacher"));
    {
        const JournalState state = JournalAccess::OpenUri(teacher, QStringLiteral("teacher"));
        EXPECT_EQ(state.kind, JournalState::Ready) << state.message.toStdString();
        AttemptsModel model;
        model.SetDatabase(QSqlDatabase::database(QStringLiteral("teacher"), false));
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        EXPECT_EQ(model.rowCount(), static_cast<int>(Attempts.size()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("teacher"));

    const JournalUri pc = SharedPostgres::server().uri(journal.DatabaseName(), QStringLiteral("testmark_pc"));
    const JournalState state = JournalAccess::OpenUri(pc, QStringLiteral("pc"));
    EXPECT_EQ(state.kind, JournalState::MissingTable);
    EXPECT_TRUE(state.message.contains(QStringLiteral("нельзя читать с этими правами")))
        << state.message.toStdString();
    // The teacher is told which role reads the journal and how to give it.
    EXPECT_TRUE(state.message.contains(QStringLiteral("«testmark_pc»"))) << state.message.toStdString();
    EXPECT_TRUE(state.message.contains(QStringLiteral("--journal postgresql://testmark_teacher@")))
        << state.message.toStdString();
    QSqlDatabase::removeDatabase(QStringLiteral("pc"));
}

TEST(AttemptsModel, ShowsLocalTimesAndTheWordsOfEachColumn)
{
    TestJournal journal;
    journal.CreateSchema();
    // Broken off late in the evening after two answers, one of them right: no mark.
    FixtureAttempt brokenOff = Attempts[3];
    brokenOff.correctCount = 1;
    brokenOff.chosen = {0, 1};
    brokenOff.correct = {0, 0};
    journal.Add(brokenOff);
    journal.Add({.id = "b",
        .startedAt = "2026-03-12T08:00:00Z",
        .student = "Ли",
        .className = "5А",
        .questionCount = 12,
        .correctCount = 11,
        .percent = 91,
        .mark = 4,
        .host = "PC-07"});
    AttemptsModel model;
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh());
    ASSERT_EQ(model.rowCount(), 2);
    QStringList first, second;
    for (int column = 0; column < model.columnCount(); ++column) {
        first << model.index(0, column).data().toString();
        second << model.index(1, column).data().toString();
    }
    EXPECT_EQ(first,
        (QStringList {
            "12.03.2026 11:00", "Ли", "5А", "тест aaaa", "11 из 12", "91", "4", "завершён", "PC-07", ""}));
    EXPECT_EQ(second,
        (QStringList {"11.03.2026 01:30", "Сидоров Олег", "7А", "тест aaaa", "1 из 2", "", "",
            "прерван после 2 ответов", "PC-01", ""}));
}

// The window's pages and a whole pass (CSV, printout) each read the journal a page at a time, the window's
// from an offset, the pass after the last row it read. Both must give every row once, in one order, with
// the same places of retakes, also where a student's attempts fall on different pages, at the same second,
// or at a time that is no time (those come last).
TEST(AttemptsModel, ReadsALargeJournalAPageAtATimeNumberingRetakesAsAWholePassDoes)
{
    TestJournal journal;
    journal.CreateSchema();
    const int attempts = AttemptsModel::PageSize * 2 + 7;
    for (int i = 0; i < attempts; ++i)
        journal.Add({.startedAt = QStringLiteral("2026-03-10T09:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0')),
            .student = QStringLiteral("Ученик %1").arg(i % 150),
            .className = i % 7 ? "7Б" : "7А"});
    journal.Exec("UPDATE attempts SET started_at = 'вчера' WHERE id IN (SELECT id FROM attempts ORDER BY id "
                 "LIMIT 3)");
    AttemptsModel model;
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh());
    EXPECT_EQ(model.rowCount(), AttemptsModel::PageSize);
    EXPECT_EQ(model.Total(), attempts);
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(model.rowCount(), attempts);

    std::map<QString, std::pair<int, int>> whole;
    QStringList passOrder;
    QString error;
    ASSERT_TRUE(AttemptsPass::ForEach(
        journal.Database(), {},
        [&](const AttemptRow &row) {
            whole[row.id] = {row.attemptNumber, row.attemptTotal};
            passOrder << row.id;
        },
        &error))
        << error.toStdString();
    ASSERT_EQ(passOrder.size(), attempts);
    int retakes = 0;
    QStringList shownOrder;
    for (int row = 0; row < model.rowCount(); ++row) {
        const AttemptRow &shown = model.Row(row);
        EXPECT_EQ(whole.at(shown.id), std::make_pair(shown.attemptNumber, shown.attemptTotal)) << row;
        retakes += shown.IsRetake();
        shownOrder << shown.id;
    }
    EXPECT_GT(retakes, 0);
    EXPECT_EQ(passOrder, shownOrder);
    EXPECT_FALSE(model.Row(attempts - 1).startedAt.isValid());
    EXPECT_FALSE(model.Row(attempts - 3).startedAt.isValid());
    EXPECT_TRUE(model.Row(attempts - 4).startedAt.isValid());
}

// A poll reads only the names of the attempts stored since the last one. A retake typed in a new spelling
// still joins its student's attempts, a spelling that becomes the most used one takes the group over, and
// an attempt the server stored out of turn (a writer that committed late, below the order already read) is
// not lost: the rows match those of a window that reads the journal afresh.
class AttemptsModelPoll : public testing::TestWithParam<Backend> { };

TEST_P(AttemptsModelPoll, BringsInNewSpellingsGroupedAsAFreshReadDoes)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    journal.Add(
        {.id = "p1", .startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7Б"});
    journal.Add(
        {.id = "p2", .startedAt = "2026-03-10T09:10:00Z", .student = "Петрова Анна", .className = "7Б"});
    AttemptsModel model;
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();

    const auto rows = [](const AttemptsModel &shown) {
        QStringList texts;
        for (int row = 0; row < shown.rowCount(); ++row) {
            const QString mark = shown.index(row, AttemptColumns::Attempt).data().toString();
            texts << shown.Row(row).id + (mark.isEmpty() ? QString() : QLatin1Char(':') + mark);
        }
        return texts;
    };
    const auto expectAsAFreshRead = [&](const QStringList &expected) {
        ASSERT_TRUE(model.Reload()) << model.Error().toStdString();
        EXPECT_EQ(rows(model), expected);
        AttemptsModel fresh;
        fresh.SetDatabase(journal.Database());
        ASSERT_TRUE(fresh.Refresh()) << fresh.Error().toStdString();
        EXPECT_EQ(rows(fresh), expected);
        // The filter by name finds every spelling the polls brought in.
        JournalFilter byName;
        byName.nameSearch = QStringLiteral("иванов");
        ASSERT_TRUE(model.SetFilter(byName));
        EXPECT_EQ(model.Total(), expected.filter(QStringLiteral("из")).size());
        ASSERT_TRUE(model.SetFilter({}));
    };

    journal.Add(
        {.id = "p3", .startedAt = "2026-03-10T09:20:00Z", .student = "иванов  пётр", .className = "7 б"});
    expectAsAFreshRead({"p3:2 из 2", "p2", "p1:1 из 2"});

    // Another in the new spelling and one in a third: the new spelling now stands for the group.
    journal.Add(
        {.id = "p4", .startedAt = "2026-03-10T09:30:00Z", .student = "иванов  пётр", .className = "7 б"});
    journal.Add(
        {.id = "p5", .startedAt = "2026-03-10T09:40:00Z", .student = "Иванов Пётр", .className = "7 б"});
    expectAsAFreshRead({"p5:4 из 4", "p4:3 из 4", "p3:2 из 4", "p2", "p1:1 из 4"});

    // Stored below every number read so far, as a writer that began first and committed last.
    if (GetParam() == Backend::Sqlite)
        journal.Exec("INSERT INTO attempts (rowid, id, started_at, finished_at, student, \"class\", "
                     "question_count, correct_count, percent, mark, finished, test_sha256, host, os_user, "
                     "program_version) VALUES (-1, 'p6', '2026-03-10T09:50:00Z', '2026-03-10T09:50:00Z', "
                     "'ИВАНОВ ПЁТР', '7б', 4, 2, 50, 2, 1, 'aaaa', 'PC-01', 'pupil', '1.0')");
    else
        journal.Exec("INSERT INTO attempts (seq, id, started_at, finished_at, student, \"class\", "
                     "question_count, correct_count, percent, mark, finished, test_sha256, host, os_user, "
                     "program_version) OVERRIDING SYSTEM VALUE VALUES (-1, 'p6', '2026-03-10T09:50:00Z', "
                     "'2026-03-10T09:50:00Z', 'ИВАНОВ ПЁТР', '7б', 4, 2, 50, 2, 1, 'aaaa', 'PC-01', 'pupil', "
                     "'1.0')");
    expectAsAFreshRead({"p6:5 из 5", "p5:4 из 5", "p4:3 из 5", "p3:2 из 5", "p2", "p1:1 из 5"});
}

// A poll reads again only the retakes of the students its new attempts belong to. A retake stored with a
// time beyond the rows shown, and a void of it, still change the place of the student's attempt that is
// shown, as a fresh read numbers it.
TEST_P(AttemptsModelPoll, RenumbersAShownAttemptWhenItsStudentGetsARetakeOrAVoidBeyondTheShownRows)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    const int others = AttemptsModel::PageSize * 2;
    for (int i = 0; i < others; ++i)
        journal.Add(
            {.startedAt = QStringLiteral("2026-03-1%1T%2:%3:00Z")
                              .arg(i < AttemptsModel::PageSize / 2 ? 2 : 0) // a hundred after the shown one
                              .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                              .arg(i / 10 % 60, 2, 10, QLatin1Char('0')),
                .student = QStringLiteral("Ученик %1").arg(i),
                .className = "5А"});
    journal.Add(
        {.id = "shown", .startedAt = "2026-03-11T12:00:00Z", .student = "Петров Иван", .className = "7А"});
    AttemptsModel model;
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    const auto placeOfShown = [](const AttemptsModel &list) {
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.Row(row).id == QLatin1String("shown"))
                return list.index(row, AttemptColumns::Attempt).data().toString();
        }
        return QStringLiteral("not shown");
    };
    const auto expectAsAFreshRead = [&](const QString &expected) {
        ASSERT_TRUE(model.Reload()) << model.Error().toStdString();
        EXPECT_EQ(placeOfShown(model), expected);
        AttemptsModel fresh;
        fresh.SetDatabase(journal.Database());
        ASSERT_TRUE(fresh.Refresh()) << fresh.Error().toStdString();
        EXPECT_EQ(placeOfShown(fresh), expected);
    };
    ASSERT_EQ(placeOfShown(model), "");
    ASSERT_TRUE(model.canFetchMore({}));

    // Older than every row the list holds, so the poll reads the shown rows and not this one.
    journal.Add(
        {.id = "first", .startedAt = "2026-03-01T08:00:00Z", .student = "петров иван", .className = "7 а"});
    expectAsAFreshRead("2 из 2");

    QString error;
    QSqlDatabase db = journal.Database();
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("first"), true, QStringLiteral("ошибка"), &error))
        << error.toStdString();
    expectAsAFreshRead("");
}

INSTANTIATE_TEST_SUITE_P(
    Backends, AttemptsModelPoll, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

// What Qt's model tester finds wrong, gathered while a case runs; every other message goes on as before.
class ModelTesterFindings {
public:
    ModelTesterFindings()
    {
        s_findings = &m_findings;
        s_previous = qInstallMessageHandler(Gather);
    }
    ~ModelTesterFindings()
    {
        qInstallMessageHandler(s_previous);
        s_findings = nullptr;
    }
    std::string Text() const { return m_findings.join(QLatin1Char('\n')).toStdString(); }

private:
    static void Gather(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && context.category && qstrcmp(context.category, "qt.modeltest") == 0)
            s_findings->append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }

    QStringList m_findings;
    static inline QStringList *s_findings = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// Qt's own rules of a model, which the views rely on, checked after every change the model reports: pages
// read as the view scrolls (the tester asks for more itself), sorting and filtering that run the query
// anew, and a journal that stops being readable and comes back.
TEST(AttemptsModel, KeepsQtsModelRulesThroughPagingSortingAndResets)
{
    ModelTesterFindings findings;
    TestJournal journal;
    Fill(journal);
    const int attempts = static_cast<int>(Attempts.size()) + AttemptsModel::PageSize * 2;
    for (int i = static_cast<int>(Attempts.size()); i < attempts; ++i)
        journal.Add({.startedAt = QStringLiteral("2026-03-14T09:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0')),
            .student = QStringLiteral("Ученик %1").arg(i % 150),
            .className = "6В"});

    AttemptsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.sort(AttemptColumns::Mark, Qt::AscendingOrder); // as a view does before any journal is open
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), attempts);

    for (int column = 0; column < AttemptColumns::Count; ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
        EXPECT_TRUE(model.Error().isEmpty()) << column << ": " << model.Error().toStdString();
    }
    EXPECT_TRUE(model.SetFilter(ClassFilter("7Б")));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.SetFilter(ClassFilter("7В")));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.SetFilter({}));

    journal.Exec("ALTER TABLE attempts RENAME TO attempts_away");
    EXPECT_FALSE(model.Refresh());
    EXPECT_EQ(model.rowCount(), 0);
    journal.Exec("ALTER TABLE attempts_away RENAME TO attempts");
    EXPECT_TRUE(model.Refresh()) << model.Error().toStdString();
    EXPECT_GT(model.rowCount(), 0);

    model.Clear();
    EXPECT_FALSE(model.Refresh()); // no journal any more
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(findings.Text(), "");
}

} // namespace
