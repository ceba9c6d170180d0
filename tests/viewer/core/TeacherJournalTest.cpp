#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/ServerRows.h"
#include "viewer/core/AnswerGrid.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/ClassFigures.h"
#include "viewer/core/FilterChoices.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TestNames.h"

#include "JournalFixture.h"

#include <algorithm>

namespace {

// Filters by one control each, as the window's filter bar sets them.
JournalFilter OfTest(const QString &sha256)
{
    JournalFilter filter;
    filter.testSha256 = sha256;
    return filter;
}

JournalFilter OfClass(const QString &className, const QString &sha256 = QString())
{
    JournalFilter filter = OfTest(sha256);
    filter.className = className;
    return filter;
}

JournalFilter OfName(const QString &part)
{
    JournalFilter filter;
    filter.nameSearch = part;
    return filter;
}

// What a teacher reads the day after the lesson, on either kind of journal: broken-off attempts, names
// typed differently, rulings, the tests' names.
class TeacherJournal : public testing::TestWithParam<Backend> {
protected:
    TeacherJournal()
        : m_journal(GetParam())
    {
        m_journal.CreateSchema();
    }

    // The list's rows through the filter, as "id" in the list's order.
    QStringList Ids(const JournalFilter &filter = {})
    {
        AttemptsModel model;
        model.SetDatabase(m_journal.Database());
        EXPECT_TRUE(model.SetFilter(filter)) << model.Error().toStdString();
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.Row(row).id;
        return ids;
    }

    AttemptRow RowOf(const QString &id)
    {
        AttemptsModel model;
        model.SetDatabase(m_journal.Database());
        EXPECT_TRUE(model.Refresh()) << model.Error().toStdString();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.Row(row).id == id)
                return model.Row(row);
        }
        ADD_FAILURE() << "no attempt " << id.toStdString();
        return {};
    }

    TestJournal m_journal;
    QTemporaryDir m_folder;
};

// Five questions seen of a ten-question test: how far it got, no per cent, no mark; in the list, and in
// the figures not at all.
TEST_P(TeacherJournal, ABrokenOffAttemptSaysHowFarItGotAndHasNoMark)
{
    m_journal.Add({.id = "b1",
        .startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .questionCount = 5,
        .correctCount = 4,
        .percent = 80,
        .mark = 4,
        .finished = 0,
        .chosen = {0, 0, 0, 0, 1},
        .correct = {0, 0, 0, 0, 0}});
    m_journal.Exec("UPDATE attempts SET test_questions = 10 WHERE id = 'b1'");
    // A PC before the journal's version 2 did not count the test's questions: the answers given tell it.
    m_journal.Add({.id = "b2",
        .startedAt = "2026-03-10T09:10:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .questionCount = 3,
        .correctCount = 1,
        .percent = 33,
        .mark = 2,
        .finished = 0,
        .chosen = {0, 1},
        .correct = {0, 0}});

    const AttemptRow first = RowOf(QStringLiteral("b1"));
    EXPECT_EQ(
        AttemptColumns::Text(first, AttemptColumns::Result), QStringLiteral("прерван на вопросе 5 из 10"));
    EXPECT_EQ(AttemptColumns::Text(first, AttemptColumns::Mark), QString());
    EXPECT_EQ(AttemptColumns::Text(first, AttemptColumns::Percent), QString());
    EXPECT_EQ(AttemptColumns::Text(first, AttemptColumns::Correct), QStringLiteral("4 из 5"));
    const AttemptRow second = RowOf(QStringLiteral("b2"));
    EXPECT_EQ(
        AttemptColumns::Text(second, AttemptColumns::Result), QStringLiteral("прерван после 2 ответов"));
    EXPECT_EQ(AttemptColumns::Text(second, AttemptColumns::Mark), QString());

    QString error;
    const auto figures = ClassFigures::Load(
        m_journal.Database(), OfTest(QStringLiteral("aaaa")), ClassFigures::Basis::Last, &error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->students, 0);
    const auto marks = QuestionStats::LoadMarks(m_journal.Database(), OfTest(QStringLiteral("aaaa")), &error);
    ASSERT_TRUE(marks) << error.toStdString();
    EXPECT_EQ(marks->Of(4) + marks->Of(2), 0);
}

// The same through the test program's own recording: the journal counts the test's questions when the
// attempt starts, and a break-off after four answers reads as the fifth question of ten.
TEST_P(TeacherJournal, ARecordedBreakOffSaysWhichQuestionOfTheTest)
{
    QByteArray test;
    for (int question = 1; question <= 10; ++question)
        test += "&Question " + QByteArray::number(question) + "\r\n#5yes\r\n#no\r\n$\r\n";
    const QString testPath = m_folder.path() + QStringLiteral("/Тест.txt");
    QFile file(testPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test);
    file.close();
    {
        Journal journal(m_journal.Uri(), m_folder.path() + QStringLiteral("/spool.sqlite"));
        journal.Start();
        AttemptRecorder recorder(
            journal, {QStringLiteral("pc-07"), QStringLiteral("ученик"), QStringLiteral("1.0")});
        recorder.Started(QStringLiteral("Иванов Пётр"), QStringLiteral("7Б"),
            OwnedStream(std::fopen(QFile::encodeName(testPath).constData(), "rb")));
        // Four answered; the fifth question was on the screen when the window closed.
        for (int answer = 1; answer <= 4; ++answer)
            recorder.Answered(0, 0, true, answer, answer);
        recorder.BrokenOff({QStringLiteral("Иванов Пётр"), QStringLiteral("7Б"), 5, 4, 80, 4});
        ASSERT_TRUE(journal.WaitUntilIdle(30000));
    }

    AttemptsModel model;
    model.SetDatabase(m_journal.Database());
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    ASSERT_EQ(model.rowCount(), 1);
    const AttemptRow row = model.Row(0);
    EXPECT_EQ(row.testQuestions, 10);
    EXPECT_EQ(
        AttemptColumns::Text(row, AttemptColumns::Result), QStringLiteral("прерван на вопросе 5 из 10"));
    EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Mark), QString());
}

// A time the journal cannot read comes after every real one, whichever way the list is sorted by time,
// and says it is invalid.
TEST_P(TeacherJournal, TimesThatAreNoTimeSortLastAndShowAsInvalid)
{
    m_journal.Add({.id = "t1", .startedAt = "2026-03-10T09:00:00Z", .student = "А", .className = "5А"});
    m_journal.Add({.id = "t2", .startedAt = "2026-03-11T09:00:00Z", .student = "Б", .className = "5А"});
    m_journal.Add({.id = "t3", .startedAt = "2026-03-12T09:00:00Z", .student = "В", .className = "5А"});
    m_journal.Exec("UPDATE attempts SET started_at = 'вчера' WHERE id = 't2'");

    EXPECT_EQ(Ids(), (QStringList {"t3", "t1", "t2"}));
    AttemptsModel model;
    model.SetDatabase(m_journal.Database());
    model.sort(AttemptColumns::Time, Qt::AscendingOrder);
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.Row(0).id, QStringLiteral("t1"));
    EXPECT_EQ(model.Row(2).id, QStringLiteral("t2"));
    EXPECT_EQ(model.index(2, AttemptColumns::Time).data().toString(), QStringLiteral("неверное время"));
}

// Retakes and filters compare names and classes by their keys; the list shows each as typed.
TEST_P(TeacherJournal, NamesTypedDifferentlyAreOneStudent)
{
    m_journal.Add(
        {.id = "n1", .startedAt = "2026-03-10T09:00:00Z", .student = "Сидоров Иван", .className = "6Б"});
    m_journal.Add(
        {.id = "n2", .startedAt = "2026-03-10T09:20:00Z", .student = "Сидоров Ивaн ", .className = "6б"});
    m_journal.Add(
        {.id = "n3", .startedAt = "2026-03-10T09:40:00Z", .student = "сидоров  иван", .className = "6 Б"});
    m_journal.Add(
        {.id = "n4", .startedAt = "2026-03-10T09:05:00Z", .student = "Пётр Орлов", .className = "6Б"});
    m_journal.Add(
        {.id = "n5", .startedAt = "2026-03-10T09:06:00Z", .student = "Сидоров Иван", .className = "6А"});

    const AttemptRow latest = RowOf(QStringLiteral("n3"));
    EXPECT_EQ(latest.student, QStringLiteral("сидоров  иван"));
    EXPECT_EQ(AttemptColumns::Text(latest, AttemptColumns::Attempt), QStringLiteral("3 из 3"));
    EXPECT_EQ(
        AttemptColumns::Text(RowOf(QStringLiteral("n2")), AttemptColumns::Attempt), QStringLiteral("2 из 3"));
    EXPECT_FALSE(RowOf(QStringLiteral("n5")).IsRetake()); // the same name in another class
    // The class filter offers each class once, as most attempts typed it.
    EXPECT_EQ(FilterChoices::Classes(m_journal.Database()), (QStringList {"6А", "6Б"}));

    EXPECT_EQ(Ids(OfClass(QStringLiteral("6б"))), (QStringList {"n3", "n2", "n4", "n1"}));
    EXPECT_EQ(Ids(OfName(QStringLiteral("петр"))), (QStringList {"n4"}));
    EXPECT_EQ(Ids(OfName(QStringLiteral("ИВАН "))), (QStringList {"n3", "n2", "n5", "n1"}));

    // The whole pass of a CSV file or a printout numbers them as a page does.
    QString error;
    QStringList numbered;
    ASSERT_TRUE(AttemptsPass::ForEach(
        m_journal.Database(), OfClass(QStringLiteral("6Б")),
        [&numbered](const AttemptRow &row) {
            numbered << row.id + QLatin1Char(':') + AttemptColumns::AttemptText(row);
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(numbered, (QStringList {"n3:3 из 3", "n2:2 из 3", "n4:", "n1:1 из 3"}));

    const auto figures = ClassFigures::Load(m_journal.Database(),
        OfClass(QStringLiteral("6Б"), QStringLiteral("aaaa")), ClassFigures::Basis::Last, &error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->students, 2);
}

// The answers' table names a class as most of its attempts typed it, whatever each student typed.
TEST_P(TeacherJournal, TheAnswersTableWritesAClassOnce)
{
    m_journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "Андреев",
        .className = "7А",
        .chosen = {0},
        .correct = {0}});
    m_journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "Борисов",
        .className = "7а",
        .chosen = {1},
        .correct = {0}});
    m_journal.Add({.startedAt = "2026-03-10T09:02:00Z",
        .student = "Волков",
        .className = "7 А",
        .chosen = {-1},
        .correct = {0}});
    m_journal.Add({.startedAt = "2026-03-10T09:03:00Z",
        .student = "Голубев",
        .className = "7А",
        .chosen = {},
        .correct = {}});
    QString error;
    const auto grid = AnswerGrid::Load(
        m_journal.Database(), OfTest(QStringLiteral("aaaa")), ClassFigures::Basis::First, 1, &error);
    ASSERT_TRUE(grid) << error.toStdString();
    QStringList lines
        = QString::fromUtf8(grid->Csv().Bytes().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    for (QString &line : lines)
        line = line.section(QLatin1Char(';'), 0, 1) + QLatin1Char(';') + line.section(QLatin1Char(';'), 5);
    EXPECT_EQ(lines,
        (QStringList {
            "Ученик;Класс;1;Вариант 1", "Андреев;7А;1;1", "Борисов;7А;0;2", "Волков;7А;0;", "Голубев;7А;;"}));
}

// A student whose first attempt was broken off has that one in the answers' table on the first attempts, and
// the finished retake on the last.
TEST_P(TeacherJournal, TheAnswersTableShowsTheBrokenOffFirstAttempt)
{
    m_journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "Андреев",
        .className = "7А",
        .percent = std::nullopt,
        .mark = std::nullopt,
        .finished = 0,
        .chosen = {1},
        .correct = {0, 0}});
    m_journal.Add({.startedAt = "2026-03-10T11:00:00Z",
        .student = "Андреев",
        .className = "7А",
        .mark = 5,
        .chosen = {0, 0},
        .correct = {0, 0}});
    for (const auto &[basis, answers] : {std::pair {ClassFigures::Basis::First, ";0;;2;"},
             std::pair {ClassFigures::Basis::Last, ";1;1;1;1"}}) {
        QString error;
        const auto grid
            = AnswerGrid::Load(m_journal.Database(), OfTest(QStringLiteral("aaaa")), basis, 2, &error);
        ASSERT_TRUE(grid) << error.toStdString();
        const QStringList lines
            = QString::fromUtf8(grid->Csv().Bytes()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(answers))) << lines[1].toStdString();
    }
}

// A print takes the list's order: by any column, either way, retakes numbered as in the list.
TEST_P(TeacherJournal, AWholePassComesInTheListsOrder)
{
    m_journal.Add({.id = "o1", .startedAt = "2026-03-10T09:00:00Z", .student = "Борисов", .mark = 4});
    m_journal.Add({.id = "o2", .startedAt = "2026-03-10T09:10:00Z", .student = "Андреев", .mark = 2});
    m_journal.Add({.id = "o3", .startedAt = "2026-03-10T09:20:00Z", .student = "Борисов", .mark = 5});
    struct Expected {
        AttemptsPass::Order order;
        QStringList ids;
    };
    const Expected cases[] = {
        {{}, {"o3", "o2", "o1"}},
        {{AttemptColumns::Time, Qt::AscendingOrder}, {"o1", "o2", "o3"}},
        {{AttemptColumns::Student, Qt::AscendingOrder}, {"o2", "o3", "o1"}}, // newest first among equals
        {{AttemptColumns::Mark, Qt::DescendingOrder}, {"o3", "o1", "o2"}},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.order.column * 10 + c.order.direction);
        QStringList ids;
        int retakes = 0;
        QString error;
        ASSERT_TRUE(AttemptsPass::ForEachWhile(
            m_journal.Database(), {},
            [&](const AttemptRow &row) {
                ids << row.id;
                retakes += row.IsRetake() ? 1 : 0;
                return true;
            },
            &error, nullptr, c.order))
            << error.toStdString();
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(retakes, 2); // Борисов's two
    }
}

// The questions count the attempts the marks count, on each basis: Иванов's program ended after his first
// answer and he began again at once on the same PC (a 3), then took the test again (a 5); Петрова wrote once.
TEST_P(TeacherJournal, TheQuestionsCountTheAttemptsTheMarksCount)
{
    const std::vector<int> correct = {0, 0};
    m_journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .finishedAt = "2026-03-10T09:03:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .percent = std::nullopt,
        .mark = std::nullopt,
        .finished = 0,
        .chosen = {0},
        .correct = {0}});
    m_journal.Add({.startedAt = "2026-03-10T09:05:00Z",
        .student = "Иванов  Петр",
        .className = "7б",
        .mark = 3,
        .chosen = {0, 1},
        .correct = correct});
    m_journal.Add({.startedAt = "2026-03-10T09:40:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .mark = 5,
        .chosen = {0, 0},
        .correct = correct});
    m_journal.Add({.startedAt = "2026-03-10T09:02:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .mark = 4,
        .chosen = {1, 0},
        .correct = correct});
    struct Expected {
        ClassFigures::Basis basis;
        std::array<int, 4> marks; // 2 to 5
        int rightFirst; // of 2 who answered each question
        int rightSecond;
    };
    const Expected cases[] = {
        {ClassFigures::Basis::First, {0, 1, 1, 0}, 1, 1},
        {ClassFigures::Basis::Last, {0, 0, 1, 1}, 1, 2},
        {ClassFigures::Basis::Best, {0, 0, 1, 1}, 1, 2},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(ClassFigures::BasisText(c.basis).toStdString());
        QString error;
        const auto chosen = ClassFigures::LoadChosen(m_journal.Database(), OfTest("aaaa"), c.basis, &error);
        ASSERT_TRUE(chosen) << error.toStdString();
        EXPECT_EQ(ClassFigures::Of(*chosen, c.basis).marks.counts, c.marks);
        const auto stats
            = QuestionStats::Load(m_journal.Database(), OfTest("aaaa"), ClassFigures::Ids(*chosen), &error);
        ASSERT_TRUE(stats) << error.toStdString();
        ASSERT_EQ(stats->size(), 2u);
        EXPECT_EQ((*stats)[0].answered, 2);
        EXPECT_EQ((*stats)[0].right, c.rightFirst);
        EXPECT_EQ((*stats)[1].answered, 2);
        EXPECT_EQ((*stats)[1].right, c.rightSecond);
    }
}

// A void attempt stays in the list, out of retakes and figures; restored, it counts again. Nothing is
// deleted: every ruling is a row of its own.
TEST_P(TeacherJournal, AVoidAttemptIsOutOfEveryFigureUntilRestored)
{
    m_journal.Add({.id = "v1",
        .startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .mark = 3,
        .chosen = {0},
        .correct = {0}});
    m_journal.Add({.id = "v2",
        .startedAt = "2026-03-10T09:30:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .mark = 5,
        .chosen = {1},
        .correct = {0}});
    QSqlDatabase db = m_journal.Database();
    const JournalFilter test = OfTest(QStringLiteral("aaaa"));
    QString error;

    EXPECT_FALSE(Rulings::Record(db, QStringLiteral("v2"), true, QStringLiteral("  "), &error));
    EXPECT_EQ(error, QStringLiteral("Укажите причину, по которой попытка аннулируется."));
    EXPECT_FALSE(
        Rulings::Record(db, QStringLiteral("v2"), true, QString(Rulings::LongestReason + 1, u'я'), &error));
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("v2"), true, QStringLiteral("писал за соседа"), &error))
        << error.toStdString();

    AttemptRow voided = RowOf(QStringLiteral("v2"));
    EXPECT_TRUE(voided.voided);
    EXPECT_EQ(voided.voidReason, QStringLiteral("писал за соседа"));
    EXPECT_EQ(AttemptColumns::Text(voided, AttemptColumns::Result), QStringLiteral("аннулирована"));
    EXPECT_FALSE(RowOf(QStringLiteral("v1")).IsRetake());
    // The reason is the journal's text: its tooltip shows it as typed, never as markup.
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("v2"), true, QStringLiteral("<h1>BIG"), &error));
    {
        AttemptsModel model;
        model.SetDatabase(db);
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        const int row = model.Row(0).id == QLatin1String("v2") ? 0 : 1;
        const QString tip = model.index(row, AttemptColumns::Result).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QStringLiteral("&lt;h1&gt;BIG"))) << tip.toStdString();
        EXPECT_FALSE(tip.contains(QStringLiteral("<h1>"))) << tip.toStdString();
    }
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("v2"), true, QStringLiteral("писал за соседа"), &error));
    auto figures = ClassFigures::Load(db, test, ClassFigures::Basis::Best, &error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->marks.Of(5), 0);
    EXPECT_EQ(figures->marks.Of(3), 1);
    auto stats = QuestionStats::Load(db, test, m_journal.AttemptIds(), &error);
    ASSERT_TRUE(stats) << error.toStdString();
    ASSERT_EQ(stats->size(), 1u);
    EXPECT_EQ(stats->front().answered, 1);

    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("v2"), false, QString(), &error)) << error.toStdString();
    voided = RowOf(QStringLiteral("v2"));
    EXPECT_FALSE(voided.voided);
    EXPECT_EQ(AttemptColumns::Text(voided, AttemptColumns::Attempt), QStringLiteral("2 из 2"));
    figures = ClassFigures::Load(db, test, ClassFigures::Basis::Best, &error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->marks.Of(5), 1);

    QSqlQuery rows(db);
    ASSERT_TRUE(
        rows.exec(QStringLiteral("SELECT COUNT(*) FROM voids WHERE attempt_id = 'v2'")) && rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 4);
}

// A test is named by the title stored with its key; without one, by its hash.
TEST_P(TeacherJournal, TheListNamesATestByTheTitleTheJournalKeeps)
{
    const QString sha256(64, u'c');
    m_journal.Add(
        {.id = "k1", .startedAt = "2026-03-10T09:00:00Z", .student = "А", .className = "5А", .test = sha256});
    m_journal.Add({.id = "k2", .startedAt = "2026-03-10T09:10:00Z", .student = "Б", .className = "5А"});
    QSqlDatabase db = m_journal.Database();
    QString error;
    ASSERT_TRUE(ServerRows::StoreTestKey(db,
        {.sha256 = sha256,
            .title = QStringLiteral("Дроби, 5 класс"),
            .questionCount = 2,
            .correctOptions = {0, 1}},
        &error))
        << error.toStdString();

    AttemptsModel model;
    model.SetDatabase(db);
    model.SetTestNames(TestNames::Load(db));
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, AttemptColumns::Test).data().toString(), QStringLiteral("Дроби, 5 класс"));
    EXPECT_EQ(model.index(0, AttemptColumns::Test).data().toString(), QStringLiteral("тест aaaa"));
    EXPECT_EQ(AttemptColumns::Header(AttemptColumns::Result), QStringLiteral("Итог"));
}

// What the printout says besides the list: the test by its name, the class, the dates, the class figures
// and, as its second part, how each question went.
TEST_P(TeacherJournal, ThePrintoutCarriesTheTestClassDatesFiguresAndQuestions)
{
    m_journal.Add({.id = "p1",
        .startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .mark = 4,
        .chosen = {0, 1},
        .correct = {0, 0}});
    m_journal.Add({.id = "p2",
        .startedAt = "2026-03-10T09:10:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .mark = 5,
        .chosen = {0, 1},
        .correct = {0, 0}});
    TestNames names;
    names.Set(QStringLiteral("aaaa"), QStringLiteral("Дроби, 5 класс"));
    JournalFilter filter = OfClass(QStringLiteral("7Б"), QStringLiteral("aaaa"));
    filter.from = {2026, 3, 10};
    filter.to = {2026, 3, 11};
    QString error;
    const auto report = JournalReport::Build(
        m_journal.Database(), filter, ClassFigures::Basis::Last, names, nullptr, &error);
    ASSERT_TRUE(report) << error.toStdString();
    EXPECT_EQ(report->heading,
        (QStringList {"Тест: Дроби, 5 класс", "Класс: 7Б", "Даты: с 10.03.2026 по 11.03.2026"}));
    ASSERT_TRUE(report->figures);
    EXPECT_EQ(report->figures->rows.front(), (QStringList {"Учеников", "2"}));
    EXPECT_TRUE(std::find(report->figures->rows.begin(), report->figures->rows.end(),
                    QStringList {"Средний балл", "4,50"})
        != report->figures->rows.end());
    ASSERT_TRUE(report->questions);
    EXPECT_EQ(report->questions->title, QStringLiteral("Вопросы (по последней попытке каждого ученика)"));
    ASSERT_EQ(report->questions->rows.size(), 2u);
    EXPECT_TRUE(report->questions->Tinted(1)); // nobody got it right
    EXPECT_FALSE(report->questions->Tinted(0));

    // The list under a heading that names the test has no column repeating it.
    ReportTable attempts = JournalReport::AttemptsTable(filter);
    EXPECT_FALSE(attempts.headers.contains(QStringLiteral("Тест")));
    JournalReport::AddAttempt(attempts, AttemptRow {});
    EXPECT_EQ(attempts.rows.back().size(), attempts.headers.size());
    EXPECT_EQ(attempts.widths.size(), static_cast<std::size_t>(attempts.headers.size()));
    EXPECT_TRUE(JournalReport::AttemptsTable({}).headers.contains(QStringLiteral("Тест")));

    // Without a test chosen the printout is the list alone.
    const auto every
        = JournalReport::Build(m_journal.Database(), {}, ClassFigures::Basis::Last, names, nullptr, &error);
    ASSERT_TRUE(every) << error.toStdString();
    EXPECT_EQ(every->heading, (QStringList {"Тест: все тесты", "Класс: все классы", "Даты: за всё время"}));
    EXPECT_FALSE(every->figures);
    EXPECT_FALSE(every->questions);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, TeacherJournal, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

// On the school's server set up as the administrator does it, the teachers' role records rulings and the
// PCs' role is told that it may not.
TEST(TeacherJournalOnServer, OnlyTheTeachersRoleRules)
{
    TestJournal journal(Backend::Postgresql);
    QString error;
    ASSERT_TRUE(
        SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, journal.DatabaseName()))
        << error.toStdString();
    journal.Add(
        {.id = "s1", .startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7Б"});

    const JournalUri pc = SharedPostgres::server().uri(journal.DatabaseName(), QStringLiteral("testmark_pc"));
    {
        QSqlDatabase db = OpenJournalDatabase(pc, QStringLiteral("ruling-pc"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        EXPECT_FALSE(Rulings::Record(db, QStringLiteral("s1"), true, QStringLiteral("подделка"), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("только роль учителя"))) << error.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ruling-pc"));

    const JournalUri teacher
        = SharedPostgres::server().uri(journal.DatabaseName(), QStringLiteral("testmark_teacher"));
    {
        const JournalState state = JournalAccess::OpenUri(teacher, QStringLiteral("ruling-teacher"));
        ASSERT_EQ(state.kind, JournalState::Ready) << state.message.toStdString();
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ruling-teacher"), false);
        ASSERT_TRUE(Rulings::Record(db, QStringLiteral("s1"), true, QStringLiteral("подделка"), &error))
            << error.toStdString();
        AttemptsModel model;
        model.SetDatabase(db);
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_TRUE(model.Row(0).voided);
        // Insert-only: the teacher may not take a ruling back by deleting it.
        QSqlQuery remove(db);
        EXPECT_FALSE(remove.exec(QStringLiteral("DELETE FROM voids")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ruling-teacher"));
}

} // namespace
