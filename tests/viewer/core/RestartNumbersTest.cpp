#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestJoins.h"
#include "viewer/core/TestVersions.h"

#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "base/FilePath.h"

#include <QDir>
#include <QTemporaryDir>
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

using Places = std::map<std::string, std::string>; // a row's id to its «Попытка» as "N из M"

std::string PlaceOf(const AttemptRow &row)
{
    return QStringLiteral("%1 из %2").arg(row.attemptNumber).arg(row.attemptTotal).toStdString();
}

Places WholePass(const QSqlDatabase &db, const JournalFilter &filter, const AttemptsPass::Order &order = {})
{
    Places places;
    QString error;
    EXPECT_TRUE(AttemptsPass::ForEachWhile(
        db, filter,
        [&](const AttemptRow &row) {
            places[row.id.toStdString()] = PlaceOf(row);
            return true;
        },
        &error, nullptr, order))
        << error.toStdString();
    return places;
}

// The file "Тест.txt" of the title given in the folder `folder` under `root`, put in the catalog: its hash.
QString PutTestFile(const QTemporaryDir &root, TestCatalog &catalog, const char *folder, const char *text)
{
    const QString dir = root.filePath(QString::fromUtf8(folder));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/Тест.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TestFileOnDisk::Win1251Bytes(text));
    file.close();
    const std::optional<TestFileInfo> info = TestCatalog::Read(FilePathFromText(path));
    EXPECT_TRUE(info);
    if (!info)
        return {};
    catalog.Add(*info);
    return info->sha256;
}

} // namespace

// The list's pages place each row from its group's counts and its broken-off attempts alone; a whole pass
// reads every attempt of the group. Both give the same places where a restart came under another spelling
// of the name, where a voided attempt lies between a broken-off one and its restart, where the restart
// itself was voided, where two attempts began in the same second, and where the same student took another
// test meanwhile. A list of a test chosen with its versions (its file edited between lessons, kept in a
// folder of the same name, or joined by the teacher) places a retake at the edited file after those at the
// first, sorted either way; without the choice each file is counted alone.
TEST_P(RestartPlaces, TheListPlacesEveryRowAsAWholePassDoes)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    QTemporaryDir root;
    TestCatalog catalog;
    const QString autumn
        = PutTestFile(root, catalog, "осень/7А", "Контрольная: углы\n&Прямой угол?\n#5 90\n#1 45\n$\n");
    // One word changed.
    const QString spring
        = PutTestFile(root, catalog, "весна/7А", "Контрольная: углы\n&Прямой угол?\n#5 90\n#1 60\n$\n");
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
        // The retake at the joined test; then one at the edited file, its first try broken off and restarted.
        Of(Done("v5", "2026-03-10T12:00:00Z"), "Петрова Анна", "7Б", "cccc"),
        Of(Done("k1", "2026-03-03T09:00:00Z"), "Козлов Иван", "7А", autumn.toUtf8().constData()),
        Of(Broken("k2", "2026-03-10T09:00:00Z", "2026-03-10T09:04:00Z"), "Козлов Иван", "7А",
            spring.toUtf8().constData()),
        Of(Done("k3", "2026-03-10T09:06:00Z"), "Козлов Иван", "7А", spring.toUtf8().constData()),
        Of(Done("k4", "2026-03-17T09:00:00Z"), "Козлов Иван", "7А", spring.toUtf8().constData()),
    };
    // Names and classes longer than the list and the indexes cut them, two alike in their first 250 letters,
    // and one longer than the kept counts keep as typed, at a test of their own: each spelling two attempts.
    std::vector<FixtureAttempt> all = attempts;
    const QString longName(250, QChar(0x042F));
    Places longByHand;
    for (const auto &[name, className] : std::vector<std::pair<QString, QString>> {
             {longName + QStringLiteral("а"), QStringLiteral("7Б")},
             {longName + QStringLiteral("б"), QStringLiteral("7Б")},
             {QString(1100, QChar(0x042F)), QStringLiteral("7Б")},
             {QStringLiteral("Иванов Пётр"), longName + QStringLiteral("а")},
             {QStringLiteral("Иванов Пётр"), longName + QStringLiteral("б")},
         }) {
        for (int i = 0; i < 2; ++i) {
            FixtureAttempt attempt = Done("", i ? "2026-03-11T09:00:00Z" : "2026-03-10T09:00:00Z");
            attempt.id = QStringLiteral("long%1-%2").arg(all.size()).arg(i);
            attempt.student = name;
            attempt.className = className;
            attempt.test = QStringLiteral("dddd");
            all.push_back(attempt);
            longByHand[attempt.id.toStdString()] = i ? "2 из 2" : "1 из 2";
        }
    }
    for (const FixtureAttempt &attempt : all)
        journal.Add(attempt);
    QSqlDatabase db = journal.Database();
    QString error;
    for (const char *id : {"v2", "r3"})
        ASSERT_TRUE(Rulings::Record(db, QString::fromLatin1(id), true, QStringLiteral("ошибка"), &error))
            << error.toStdString();
    ASSERT_TRUE(TestJoins::Save(db, QStringLiteral("aaaa"), QStringLiteral("cccc"), true, &error))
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
    EXPECT_EQ(whole["v4"], "2 из 2") << "each file alone while no test is chosen";
    EXPECT_EQ(whole["v5"], "1 из 1");
    EXPECT_EQ(whole["k1"], "1 из 1");
    EXPECT_EQ(whole["k4"], "2 из 2");
    // The long spellings on the list's pages, in the whole pass and sorted by «Попытка», either way.
    for (const int column : {AttemptColumns::Time, AttemptColumns::Attempt}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message()
                << (column == AttemptColumns::Time ? "long, by time, " : "long, by attempt, ")
                << (order == Qt::AscendingOrder ? "ascending" : "descending"));
            const Places pass = WholePass(db, {}, {column, order});
            AttemptsModel model;
            model.SetDatabase(db);
            model.sort(column, order);
            ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
            Places shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown[model.Row(row).id.toStdString()] = PlaceOf(model.Row(row));
            for (const auto &[id, place] : longByHand) {
                EXPECT_EQ(pass.at(id), place) << id << " in the whole pass";
                EXPECT_EQ(shown.at(id), place) << id << " in the list";
            }
        }
    }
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
    // A test chosen in the window, by any of its versions: its attempts and its versions' in one list.
    const std::optional<TestJoins> joins = TestJoins::Load(db, &error);
    ASSERT_TRUE(joins) << error.toStdString();
    const std::vector<std::pair<QString, Places>> chosen {
        {autumn, {{"k1", "1 из 3"}, {"k2", "2 из 3"}, {"k3", "2 из 3"}, {"k4", "3 из 3"}}},
        {spring, {{"k1", "1 из 3"}, {"k2", "2 из 3"}, {"k3", "2 из 3"}, {"k4", "3 из 3"}}},
        {QStringLiteral("aaaa"), {{"v3", "1 из 3"}, {"v4", "2 из 3"}, {"v5", "3 из 3"}, {"s3", "2 из 2"}}},
        {QStringLiteral("cccc"), {{"v3", "1 из 3"}, {"v4", "2 из 3"}, {"v5", "3 из 3"}, {"s3", "2 из 2"}}},
    };
    for (const auto &[test, byHand] : chosen) {
        JournalFilter filter;
        filter.testSha256 = test;
        filter.otherVersions = TestVersions::GroupOf(&catalog, *joins, test).Others();
        ASSERT_EQ(filter.otherVersions.size(), 1) << test.toStdString();
        const Places pass = WholePass(db, filter);
        for (const auto &[id, place] : byHand)
            EXPECT_EQ(pass.at(id), place) << id << " in the list of " << test.toStdString();
        for (const int column : {AttemptColumns::Time, AttemptColumns::Attempt}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SCOPED_TRACE(testing::Message()
                    << test.toStdString()
                    << (column == AttemptColumns::Time ? ", by time, " : ", by attempt, ")
                    << (order == Qt::AscendingOrder ? "ascending" : "descending"));
                EXPECT_EQ(WholePass(db, filter, {column, order}), pass);
                AttemptsModel model;
                model.SetDatabase(db);
                model.sort(column, order);
                ASSERT_TRUE(model.SetFilter(filter)) << model.Error().toStdString();
                Places shown;
                for (int row = 0; row < model.rowCount(); ++row)
                    shown[model.Row(row).id.toStdString()] = PlaceOf(model.Row(row));
                EXPECT_EQ(shown, pass);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, RestartPlaces, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);
