// What the school's server recorded of each attempt, as the teacher reads it: when and from where it came,
// how it was judged, whether the PC's claims differed, and the order of retakes by the server's time.

#include "viewer/core/AttemptAnswers.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/ClassFigures.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/QuestionStats.h"

#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "base/FilePath.h"
#include "viewer/core/TestCatalog.h"

namespace {

// What submit_attempt records beside the PC's row, set on a row the journal layer wrote.
struct Evidence {
    QString receivedAt {};
    QString clientAddr {};
    QString judgedBy = QStringLiteral("answers");
    int claimsDiffer = 0;
};

class ServerEvidence : public testing::Test {
protected:
    ServerEvidence() { m_journal.CreateSchema(); }

    void Add(const FixtureAttempt &attempt, const Evidence &evidence)
    {
        m_journal.Add(attempt);
        QSqlQuery query(m_journal.Database());
        query.prepare(QStringLiteral("UPDATE attempts SET received_at = ?, client_addr = ?, judged_by = ?, "
                                     "claims_differ = ? WHERE id = ?"));
        query.addBindValue(evidence.receivedAt);
        query.addBindValue(evidence.clientAddr.isEmpty() ? QVariant() : QVariant(evidence.clientAddr));
        query.addBindValue(evidence.judgedBy);
        query.addBindValue(evidence.claimsDiffer);
        query.addBindValue(attempt.id);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }

    // Two questions, the first with its correct option second, the second with its correct option first.
    std::optional<TestFileInfo> TwoQuestions() const
    {
        return TestCatalog::Read(FilePathFromText(m_file.Path()));
    }

    // An attempt at TwoQuestions whose PC sent its answers as the correct ones, received by the server
    // before it had the test's key.
    void AddClaimingAllRight(
        const char *id, const char *student, const QString &test, std::vector<int> chosen)
    {
        Add({.id = id,
                .startedAt = "2026-03-10T09:00:00Z",
                .student = student,
                .test = test,
                .questionCount = 2,
                .correctCount = 2,
                .percent = 100,
                .mark = 5,
                .chosen = chosen,
                .correct = chosen},
            {.receivedAt = "2026-03-10T09:21:00.000Z", .clientAddr = "10.0.0.5"});
    }

    std::map<QString, AttemptRow> Rows(int sortColumn = AttemptColumns::Time)
    {
        AttemptsModel model;
        model.SetDatabase(m_journal.Database());
        model.sort(sortColumn, Qt::DescendingOrder);
        EXPECT_TRUE(model.Refresh()) << model.Error().toStdString();
        std::map<QString, AttemptRow> rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows[model.Row(row).id] = model.Row(row);
        return rows;
    }

    TestJournal m_journal {Backend::Postgresql};
    TestFileOnDisk m_file {
        "&Столица Франции?\n#1 Лондон\n#5 Париж\n$\n&Самая длинная река?\n#5 Нил\n#1 Волга\n$\n"};
};

// A student sends an attempt in a classmate's name before the lesson is over, its start set late in the
// evening, so that it would be the classmate's last; the server received it before the classmate's own.
TEST_F(ServerEvidence, TheServersTimeOrdersTheRetakes)
{
    Add({.id = "forged", .startedAt = "2026-03-10T20:59:00Z", .student = "Петрова Анна", .mark = 5},
        {.receivedAt = "2026-03-10T09:02:00.000Z", .clientAddr = "10.0.0.7"});
    Add({.id = "honest", .startedAt = "2026-03-10T09:00:00Z", .student = "Петрова Анна", .mark = 3},
        {.receivedAt = "2026-03-10T09:20:00.000Z", .clientAddr = "10.0.0.5"});
    // The list as it opens (places read page by page) and sorted by the attempts (placed in the query).
    for (const int column : {int(AttemptColumns::Time), int(AttemptColumns::Attempt)}) {
        SCOPED_TRACE(column);
        const std::map<QString, AttemptRow> rows = Rows(column);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(AttemptColumns::Text(rows.at("honest"), AttemptColumns::Attempt), QStringLiteral("2 из 2"));
        EXPECT_EQ(AttemptColumns::Text(rows.at("forged"), AttemptColumns::Attempt), QStringLiteral("1 из 2"));
    }
    QString error;
    const auto last = ClassFigures::LoadChosen(m_journal.Database(), {}, ClassFigures::Basis::Last, &error);
    ASSERT_TRUE(last) << error.toStdString();
    ASSERT_EQ(last->size(), 1u);
    EXPECT_EQ(last->front().id, QStringLiteral("honest"));
    const auto first = ClassFigures::LoadChosen(m_journal.Database(), {}, ClassFigures::Basis::First, &error);
    ASSERT_TRUE(first) << error.toStdString();
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front().id, QStringLiteral("forged"));
}

// The list, the printout and the file say when and from where the server took the attempt, how it judged
// it and that the PC claimed otherwise; a test the server has no key for is named so until it has one.
TEST_F(ServerEvidence, TheListPrintAndFileShowWhatTheServerRecorded)
{
    const QString test = QString(64, QLatin1Char('c'));
    Add({.id = "e1", .startedAt = "2026-03-10T09:00:00Z", .student = "Орлов Иван", .test = test},
        {.receivedAt = "2026-03-10T09:21:30.000Z", .clientAddr = "10.0.0.5", .claimsDiffer = 1});
    AttemptRow row = Rows().at("e1");
    EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Host), QStringLiteral("PC-01 (10.0.0.5)"));
    EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Result),
        QStringLiteral("завершён · ") + AttemptColumns::ClaimsDiffer);
    EXPECT_TRUE(AttemptColumns::Text(row, AttemptColumns::Test).endsWith(AttemptColumns::UnknownTest));
    const QString evidence = AttemptColumns::EvidenceText(row);
    EXPECT_TRUE(evidence.startsWith(QStringLiteral(
        "Получена сервером 10.03.2026 12:21 с адреса 10.0.0.5, проверена по ответам компьютера")))
        << evidence.toStdString();

    ReportTable printed = JournalReport::AttemptsTable();
    JournalReport::AddAttempt(printed, row);
    EXPECT_TRUE(printed.rows.back().contains(QStringLiteral("PC-01 (10.0.0.5)")));

    const QStringList header = CsvWriter::Header();
    const QStringList fields = CsvWriter::Fields(row);
    const auto field = [&](const char *name) { return fields.at(header.indexOf(QString::fromUtf8(name))); };
    EXPECT_EQ(field("Компьютер"), QStringLiteral("PC-01"));
    EXPECT_EQ(field("Получена сервером"), QStringLiteral("10.03.2026 12:21"));
    EXPECT_EQ(field("Адрес компьютера"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(field("Проверена"), QStringLiteral("по ответам компьютера"));
    EXPECT_EQ(field("Расходится с компьютером"), QStringLiteral("да"));

    QSqlQuery key(m_journal.Database());
    key.prepare(QStringLiteral("INSERT INTO tests (sha256, title, question_count, correct_options) "
                               "VALUES (?, ?, 4, '0,0,0,0')"));
    key.addBindValue(test);
    key.addBindValue(QStringLiteral("Дроби"));
    ASSERT_TRUE(key.exec()) << key.lastError().text().toStdString();
    row = Rows().at("e1");
    EXPECT_FALSE(AttemptColumns::Text(row, AttemptColumns::Test).contains(AttemptColumns::UnknownTest));
}

// The lesson's attempts came before any viewer had read the test file, so the server judged them by the
// correct options each PC sent: one PC claimed both answers right. Storing the key judges them again; the
// list, the figures and the file then go by the key, and say where it changed the verdict.
TEST_F(ServerEvidence, StoringAKeyJudgesTheTestsEarlierAttempts)
{
    const std::optional<TestFileInfo> info = TwoQuestions();
    ASSERT_TRUE(info);
    AddClaimingAllRight("forged", "Орлов Иван", info->sha256, {0, 1});
    AddClaimingAllRight("honest", "Петрова Анна", info->sha256, {1, 0});
    EXPECT_TRUE(Rows().at("forged").testUnknown);

    TestCatalog catalog;
    catalog.Add(*info);
    QSqlDatabase db = m_journal.Database();
    QString error;
    ASSERT_EQ(catalog.StoreKeys(db, m_journal.UriText(), &error), 1) << error.toStdString();

    const std::map<QString, AttemptRow> rows = Rows();
    const AttemptRow &forged = rows.at("forged");
    EXPECT_FALSE(forged.testUnknown);
    EXPECT_TRUE(forged.rejudged);
    EXPECT_EQ(AttemptColumns::Text(forged, AttemptColumns::Correct), QStringLiteral("0 из 2"));
    EXPECT_EQ(AttemptColumns::Text(forged, AttemptColumns::Mark), QStringLiteral("2"));
    EXPECT_EQ(AttemptColumns::Text(forged, AttemptColumns::Result),
        QStringLiteral("завершён · ") + AttemptColumns::Rejudged);
    const AttemptRow &honest = rows.at("honest");
    EXPECT_TRUE(honest.rejudged);
    EXPECT_FALSE(honest.verdictDiffers);
    EXPECT_EQ(AttemptColumns::Text(honest, AttemptColumns::Mark), QStringLiteral("5"));
    EXPECT_EQ(AttemptColumns::Text(honest, AttemptColumns::Result), QStringLiteral("завершён"));

    const QStringList header = CsvWriter::Header();
    const QStringList fields = CsvWriter::Fields(forged);
    EXPECT_EQ(fields.at(header.indexOf(QStringLiteral("Оценка"))), QStringLiteral("2"));
    EXPECT_EQ(fields.at(header.indexOf(QStringLiteral("Проверена"))),
        QStringLiteral("по ключу теста, сохранённому позже"));
    EXPECT_EQ(fields.at(header.indexOf(QStringLiteral("Пересчитана по ключу"))), QStringLiteral("да"));

    const auto last = ClassFigures::LoadChosen(db, {}, ClassFigures::Basis::Last, &error);
    ASSERT_TRUE(last) << error.toStdString();
    EXPECT_EQ(ClassFigures::Of(*last, ClassFigures::Basis::Last).marks.counts,
        (std::array<int, 4> {1, 0, 0, 1})); // a 2 and a 5

    const auto marks = QuestionStats::LoadMarks(db, {}, &error);
    ASSERT_TRUE(marks) << error.toStdString();
    EXPECT_EQ(marks->counts, (std::array<int, 4> {1, 0, 0, 1}));
    const auto questions = QuestionStats::Load(db, {}, m_journal.AttemptIds(), &error);
    ASSERT_TRUE(questions) << error.toStdString();
    ASSERT_EQ(questions->size(), 2u);
    for (const QuestionStat &question : *questions) {
        EXPECT_EQ(question.right, 1) << question.number; // Петрова's answer alone
        EXPECT_EQ(question.correctOption, question.number == 1 ? 1 : 0);
    }

    // The rows as they came stay as they were; the verdict is the server's own, once.
    QSqlQuery stored(db);
    ASSERT_TRUE(
        stored.exec(QStringLiteral("SELECT mark FROM attempts WHERE id = 'forged'")) && stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 5);
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT judge_by_key(sha256) FROM tests")));
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT COUNT(*) FROM verdicts")) && stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 2);
}

// The answers of an attempt whose PC claimed both right: judged by the file at hand, else by the server's
// key, else as the journal stored them; where the file or key judges otherwise the journal's word is shown.
TEST_F(ServerEvidence, TheAnswersAreJudgedByTheFileOrTheServersKey)
{
    const std::optional<TestFileInfo> info = TwoQuestions();
    ASSERT_TRUE(info);
    AddClaimingAllRight("forged", "Орлов Иван", info->sha256, {0, 1});
    QSqlDatabase db = m_journal.Database();
    QString error;
    const auto load = [&] {
        auto answers = AttemptAnswers::Load(db, QStringLiteral("forged"), &error);
        EXPECT_TRUE(answers) << error.toStdString();
        return answers.value_or(std::vector<AttemptAnswers::Answer> {});
    };
    std::vector<AttemptAnswers::Answer> asStored = load();
    EXPECT_FALSE(AttemptAnswers::ServerKey(db, info->sha256));
    EXPECT_EQ(AttemptAnswers::JudgeAnswers(asStored, nullptr, std::nullopt), AttemptAnswers::Judge::Journal);
    EXPECT_EQ(AttemptAnswers::Differing(asStored), 0);
    EXPECT_EQ(AttemptAnswers::Cells(asStored[0], nullptr)[AttemptAnswers::Right], QStringLiteral("верно"));

    TestCatalog catalog;
    catalog.Add(*info);
    ASSERT_EQ(catalog.StoreKeys(db, m_journal.UriText(), &error), 1) << error.toStdString();
    const std::optional<std::vector<int>> key = AttemptAnswers::ServerKey(db, info->sha256);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, (std::vector<int> {1, 0}));
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        std::vector<AttemptAnswers::Answer> answers = load();
        EXPECT_EQ(AttemptAnswers::JudgeAnswers(answers, withFile ? &*info : nullptr, key),
            withFile ? AttemptAnswers::Judge::File : AttemptAnswers::Judge::ServerKey);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(AttemptAnswers::Differing(answers), 2);
        EXPECT_FALSE(answers[0].right);
        EXPECT_EQ(answers[0].correct, 1);
        const QStringList cells = AttemptAnswers::Cells(answers[0], withFile ? &info->questions[0] : nullptr);
        EXPECT_EQ(cells[AttemptAnswers::Right],
            withFile ? QStringLiteral("неверно (в журнале: верно, верный ответ — 1) Лондон)")
                     : QStringLiteral("неверно (в журнале: верно, верный ответ — вариант 1)"));
    }
}

// An attempt delivered before the server recorded anything, or read from a PC's own file, shows as the PC
// wrote it.
TEST(ServerEvidenceAbsent, APcsJournalShowsWhatThePcWrote)
{
    for (const Backend backend : {Backend::Sqlite, Backend::Postgresql}) {
        TestJournal journal(backend);
        journal.CreateSchema();
        journal.Add({.id = "p1", .startedAt = "2026-03-10T09:00:00Z", .student = "Орлов Иван"});
        AttemptsModel model;
        model.SetDatabase(journal.Database());
        ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
        ASSERT_EQ(model.rowCount(), 1);
        const AttemptRow row = model.Row(0);
        EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Host), QStringLiteral("PC-01"));
        EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Result), QStringLiteral("завершён"));
        EXPECT_EQ(AttemptColumns::Text(row, AttemptColumns::Test), QStringLiteral("тест aaaa"));
        EXPECT_TRUE(AttemptColumns::EvidenceText(row).isEmpty());
        EXPECT_EQ(
            CsvWriter::Fields(row).mid(CsvWriter::Header().indexOf(QStringLiteral("Получена сервером"))),
            QStringList(5, QString()));
    }
}

} // namespace
