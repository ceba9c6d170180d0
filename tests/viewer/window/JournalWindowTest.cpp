#include "viewer/window/JournalWindow.h"
#include "SettingsPlaces.h"
#include "ViewerFixture.h"
#include "base/FilePath.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/window/AttemptDialog.h"
#include "viewer/window/AttemptsPage.h"
#include "viewer/window/MarksChart.h"
#include "viewer/window/QuestionChart.h"
#include "viewer/window/QuestionsPage.h"
#include "viewer/window/RetakeDelegate.h"
#include "viewer/window/RulingDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Two questions: the first has its correct option second, the second its correct option first.
const char *const TwoQuestions = "&Столица Франции?\n#1 Лондон\n#5 Париж\n#1 Рим\n$\n"
                                 "&Самая длинная река?\n#5 Нил\n#1 Волга\n#1 Дон\n$\n";

// A lesson of 7Б and one attempt of 7А at that test; Иванов took it twice.
void FillLesson(TestJournal &journal, const QString &test)
{
    journal.CreateSchema();
    // Option indexes count from zero and follow the order in the file: Париж is 1 in the first
    // question, Нил is 0 in the second. An attempt's chosen list is compared with this one place
    // by place, so {1, 2} is one right answer and {0, 1} none.
    const std::vector<int> correct = {1, 0};
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .test = test,
        .correctCount = 1,
        .mark = 2,
        .chosen = {1, 2},
        .correct = correct});
    // The later of Иванов's two attempts and the better one. Cases rely on both facts: it is the
    // one counted by default, and setting it aside brings his earlier 2 back.
    journal.Add({.startedAt = "2026-03-10T09:30:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .test = test,
        .correctCount = 2,
        .mark = 5,
        .chosen = {1, 0},
        .correct = correct});
    journal.Add({.startedAt = "2026-03-10T09:05:00Z",
        .student = "Петрова Анна",
        .className = "7Б",
        .test = test,
        .correctCount = 1,
        .mark = 2,
        .chosen = {1, 2},
        .correct = correct});
    journal.Add({.startedAt = "2026-03-10T09:06:00Z",
        .student = "Орлов Иван",
        .className = "7Б",
        .test = test,
        .correctCount = 0,
        .mark = 2,
        .chosen = {0, 1},
        .correct = correct});
    // The only attempt on another day and in another class, so a class or date filter has
    // something to separate. It is also the newest, which puts it in row 0 of the unfiltered list.
    journal.Add({.startedAt = "2026-03-11T10:00:00Z",
        .student = "Сидоров Олег",
        .className = "7А",
        .test = test,
        .correctCount = 2,
        .mark = 5,
        .chosen = {1, 0},
        .correct = correct});
}

// The journal's setting comes only from what a case gives: no variable, no settings of this machine (the
// window looks in places of the test's own, which hold nothing).
class IsolatedSettings {
public:
    IsolatedSettings() { qunsetenv("TESTMARK_JOURNAL"); }
    JournalPlaces Places() const { return m_places.Places().WithoutLock(); }

private:
    SettingsPlaces m_places;
};

class JournalWindowTest : public testing::Test {
protected:
    JournalWindowTest()
        : m_file(TwoQuestions)
    {
        auto info = TestCatalog::Read(FilePathFromText(m_file.Path()));
        EXPECT_TRUE(info);
        m_test = info->sha256;
        m_catalog.Add(*info);
        FillLesson(m_journal, m_test);
    }

    // Passed to the window as the value of "--journal", which here points at this fixture's own
    // journal.
    std::optional<QString> Arguments() const { return m_journal.UriText(); }

    // Reads the names through the model in row order, so a comparison checks both which attempts
    // pass the filter and how they are sorted.
    static QStringList Students(const JournalWindow &window)
    {
        QStringList names;
        for (int row = 0; row < window.Model()->rowCount(); ++row)
            names << window.Model()->index(row, AttemptColumns::Student).data().toString();
        return names;
    }

    IsolatedSettings m_settings;
    TestFileOnDisk m_file;
    QString m_test;
    TestCatalog m_catalog;
    TestJournal m_journal;
};

TEST_F(JournalWindowTest, ListsEveryAttemptAndNarrowsItByTheControls)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    ASSERT_FALSE(window.ShowsMessage()) << window.Message()->text().toStdString();
    EXPECT_EQ(Students(window),
        (QStringList {"Сидоров Олег", "Иванов Пётр", "Орлов Иван", "Петрова Анна", "Иванов Пётр"}));
    EXPECT_EQ(window.ClassBox()->count(), 3); // every class, 7А, 7Б
    EXPECT_EQ(window.TestBox()->currentData().toString(), m_test); // the only test is chosen at once
    // A file without a title line is named by its file name and folder.
    EXPECT_TRUE(window.TestBox()->currentText().startsWith(QStringLiteral("«Тест.txt, папка ")))
        << window.TestBox()->currentText().toStdString();
    // A retake is tinted and numbered.
    EXPECT_TRUE(window.Model()->index(1, 0).data(AttemptsModel::RetakeRole).toBool());
    EXPECT_EQ(window.Model()->index(1, AttemptColumns::Attempt).data().toString(), QStringLiteral("2 из 2"));

    // The test's count of attempts is of the class chosen.
    EXPECT_TRUE(window.TestBox()->currentText().endsWith(QStringLiteral(" — попыток: 5")));
    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7А")));
    EXPECT_TRUE(window.TestBox()->currentText().endsWith(QStringLiteral(" — попыток: 1")))
        << window.TestBox()->currentText().toStdString();

    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
    EXPECT_TRUE(window.TestBox()->currentText().endsWith(QStringLiteral(" — попыток: 4")));
    EXPECT_EQ(Students(window), (QStringList {"Иванов Пётр", "Орлов Иван", "Петрова Анна", "Иванов Пётр"}));
    window.SearchBox()->setText(QStringLiteral("ИВАН"));
    EXPECT_EQ(Students(window), (QStringList {"Иванов Пётр", "Орлов Иван", "Иванов Пётр"}));
    window.SearchBox()->clear();
    window.ClassBox()->setCurrentIndex(0);
    window.FromBox()->setDate({2026, 3, 11});
    EXPECT_EQ(Students(window), (QStringList {"Сидоров Олег"}));
    EXPECT_EQ(window.FilterTitle(),
        QStringLiteral("Журнал результатов: %1, с 11.03.2026")
            .arg(window.TestBox()->currentText().section(" — ", 0, 0)));
}

// The list fits a small school screen, maximized, and gives a wide one's room to the names and the tests;
// no short column wraps its text.
TEST_F(JournalWindowTest, TheListFitsTheScreen)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        window.resize(screen);
        window.show();
        QCoreApplication::processEvents();
        QTableView *table = window.Table();
        QHeaderView *header = table->horizontalHeader();
        EXPECT_LE(header->length(), table->viewport()->width()); // «Попытка» not past the right edge
        const QFontMetrics metrics(table->font());
        for (const auto &[column, text] : {std::pair {AttemptColumns::Correct, "12 из 12"},
                 std::pair {AttemptColumns::Time, "10.03.2026 12:00"},
                 std::pair {AttemptColumns::Attempt, "2 из 2"}})
            EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(QString::fromUtf8(text)))
                << text;
        EXPECT_LT(header->sectionSize(AttemptColumns::Attempt), screen.width() / 10);
        // Room for a name and a test's name even on the small screen.
        EXPECT_GT(header->sectionSize(AttemptColumns::Student),
            metrics.horizontalAdvance(QStringLiteral("Иванов Пётр")));
        EXPECT_GT(header->sectionSize(AttemptColumns::Test),
            metrics.horizontalAdvance(QStringLiteral("Дроби, 5 класс")));
        const QString test = window.Model()->index(0, AttemptColumns::Test).data().toString();
        if (screen.width() >= 1920) {
            EXPECT_GT(header->sectionSize(AttemptColumns::Test), metrics.horizontalAdvance(test));
        }
        window.hide();
    }
}

// The window opens as the teacher left it: its size, the split of the questions page, the class, the test and
// the basis of the figures.
TEST_F(JournalWindowTest, RemembersItsSizeSplitAndChoices)
{
    const JournalPlaces::Settings memory = m_settings.Places().settings.front();
    QList<int> split;
    QSize size;
    {
        JournalWindow window(Arguments(), &m_catalog);
        window.SetMemory(memory);
        window.OpenJournal();
        window.resize(900, 640);
        window.show();
        window.Tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7А")));
        window.QuestionsTab()->SetBasis(ClassFigures::Basis::Best);
        QSplitter *splitter = window.QuestionsTab()->Splitter();
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({total / 3, total - total / 3});
        split = splitter->sizes();
        size = window.size(); // 900 × 640, or as near as the window's least size allows
        window.close();
    }
    JournalWindow window(Arguments(), &m_catalog);
    window.SetMemory(memory);
    window.OpenJournal();
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.ClassBox()->currentText(), QStringLiteral("7А"));
    EXPECT_EQ(window.Filter().testSha256, m_test);
    EXPECT_EQ(window.Model()->rowCount(), 1); // the list is of that class at once
    EXPECT_EQ(window.QuestionsTab()->Basis(), ClassFigures::Basis::Best);
    window.show();
    window.Tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.QuestionsTab()->Splitter()->sizes(), split);

    // Without a place of its own the window keeps nothing.
    JournalWindow forgetful(Arguments(), &m_catalog);
    forgetful.OpenJournal();
    EXPECT_EQ(forgetful.ClassBox()->currentIndex(), 0);
    EXPECT_EQ(forgetful.QuestionsTab()->Basis(), ClassFigures::Basis::First);
}

TEST_F(JournalWindowTest, ShowsHowEachQuestionWentWithTheTextsOfTheFile)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
    window.Tabs()->setCurrentIndex(1);

    QTableWidget *table = window.QuestionTable();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Столица Франции?"));
    // Each student once, on the first attempt as a lesson's analysis counts: Иванов's retake (his right
    // river) is not counted, in the questions as in the marks.
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("67 % (2 из 3)"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("0 % (0 из 3)"));
    // In 7Б two chose Дон and one Волга for the river.
    EXPECT_EQ(table->item(1, 3)->text(),
        QStringLiteral("1) Нил — 0 (верный)\n2) Волга — 1\n3) Дон — 2 ← чаще всего выбранный неверный"));
    EXPECT_TRUE(window.QuestionNote()->text().contains(
        QStringLiteral("Труднее всего оказался вопрос 2: верно 0 %.")));
    EXPECT_EQ(window.Questions()->accessibleDescription(),
        QStringLiteral("вопрос 1 — 67 % верно; вопрос 2 — 0 % верно."));
    EXPECT_EQ(window.Marks()->accessibleDescription(),
        QStringLiteral("Оценки: «2» — 3, «3» — 0, «4» — 0, «5» — 0."));
    EXPECT_TRUE(
        window.QuestionsTab()->Figures()->text().startsWith(QStringLiteral("Итоги по первой попытке")));

    // On the last attempts Иванов counts with his 5, and his right river with it.
    window.QuestionsTab()->SetBasis(ClassFigures::Basis::Last);
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("33 % (1 из 3)"));
    EXPECT_EQ(window.Marks()->accessibleDescription(),
        QStringLiteral("Оценки: «2» — 2, «3» — 0, «4» — 0, «5» — 1."));
}

TEST_F(JournalWindowTest, WithoutTheFileTheQuestionsHaveNumbers)
{
    TestCatalog empty;
    JournalWindow window(Arguments(), &empty);
    window.OpenJournal();
    window.Tabs()->setCurrentIndex(1);
    ASSERT_EQ(window.QuestionTable()->rowCount(), 2);
    EXPECT_EQ(window.QuestionTable()->item(0, 1)->text(), QStringLiteral("вопрос 1"));
    EXPECT_EQ(window.QuestionTable()->item(1, 3)->text(),
        QStringLiteral("1) 1 (верный)\n2) 1\n3) 2 ← чаще всего выбранный неверный"));
    EXPECT_TRUE(window.TestBox()->currentText().startsWith(QStringLiteral("тест ") + m_test.left(8)));
}

TEST_F(JournalWindowTest, ExportsAndPrintsTheFilteredListInFull)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
    QTemporaryDir folder;
    QString error;
    const QString csvPath = folder.filePath(QStringLiteral("журнал.csv"));
    ASSERT_TRUE(window.ExportCsv(csvPath, &error)) << error.toStdString();
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    CsvWriter expected;
    for (int row = 0; row < window.Model()->rowCount(); ++row)
        expected.Add(window.Model()->Row(row));
    // The attempts alone, so that a spreadsheet's filter meets no other table; with a test chosen, the
    // class's figures in a file beside them.
    EXPECT_EQ(csv.readAll(), expected.Bytes());
    QFile figuresFile(folder.filePath(QStringLiteral("журнал итоги.csv")));
    ASSERT_TRUE(figuresFile.open(QIODevice::ReadOnly));
    const QString figures = QString::fromUtf8(figuresFile.readAll().mid(3));
    EXPECT_TRUE(figures.startsWith(QStringLiteral("Итоги класса (по первой попытке каждого ученика): «")))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("\r\nУчеников;3\r\n"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("\r\nСредний балл;2,00\r\n")))
        << figures.toStdString(); // first attempts

    const QString pdfPath = folder.filePath(QStringLiteral("журнал.pdf"));
    ASSERT_TRUE(window.SavePdf(pdfPath, &error)) << error.toStdString();
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray printed = pdf.readAll();
    EXPECT_TRUE(printed.startsWith("%PDF-"));
    EXPECT_EQ(printed.count("/Subtype /Image"), 2) << "the questions' chart and the marks' chart";

    EXPECT_FALSE(window.ExportCsv(folder.filePath(QStringLiteral("нет/журнал.csv")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл"))) << error.toStdString();
}

// Every journal that cannot be shown is said in the window in Russian; the window stays usable.
struct StateCase {
    const char *name;
    JournalState::Kind kind;
    const char *says;
    std::function<std::optional<QString>(TestJournal &)> prepare; // makes the journal, gives "--journal"
    bool offersFile = false; // "Выбрать файл журнала…": no journal named, or a file not found or not one
};

// GoogleTest finds this overload by its name and argument type, and prints the case's name instead
// of the raw bytes of the structure.
void PrintTo(const StateCase &c, std::ostream *out)
{
    *out << c.name;
}

class JournalWindowState : public testing::TestWithParam<StateCase> { };

TEST_P(JournalWindowState, SaysWhyInTheWindow)
{
    IsolatedSettings settings;
    TestJournal journal;
    const std::optional<QString> arguments = GetParam().prepare(journal);
    JournalWindow window(arguments, nullptr);
    window.SetPlaces(settings.Places());
    window.OpenJournal();
    EXPECT_EQ(window.State().kind, GetParam().kind);
    EXPECT_TRUE(window.ShowsMessage());
    EXPECT_TRUE(window.Message()->text().contains(QString::fromUtf8(GetParam().says)))
        << window.Message()->text().toStdString();
    EXPECT_EQ(window.Messages()->FileButton()->isVisibleTo(window.Messages()), GetParam().offersFile);
    window.OpenJournal(); // "Открыть журнал снова" on the same state
    EXPECT_TRUE(window.ShowsMessage());

    // The file the teacher chooses is the journal from then on.
    if (GetParam().offersFile) {
        TestJournal found(Backend::Sqlite, QStringLiteral("found"));
        found.CreateSchema();
        found.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Первая", .className = "5А"});
        window.OpenJournalFile(found.Uri().path);
        EXPECT_FALSE(window.ShowsMessage()) << window.Message()->text().toStdString();
        EXPECT_EQ(window.Model()->rowCount(), 1);
        window.OpenJournal();
        EXPECT_EQ(window.Model()->rowCount(), 1);
    }
}

std::optional<QString> JournalOf(TestJournal &journal)
{
    return journal.UriText();
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalWindowState,
    testing::Values(StateCase {"NoSetting", JournalState::NotSet, "Журнал не задан",
                        [](TestJournal &) { return std::optional<QString>(); }, true},
        StateCase {"BadSetting", JournalState::BadSetting, "",
            [](TestJournal &) { return std::optional<QString>("ftp://server/journal"); }},
        StateCase {"NoSuchFile", JournalState::CannotOpen, "не найден",
            [](TestJournal &journal) {
                return std::optional<QString>(journal.UriText() + QStringLiteral(".нет"));
            },
            true},
        StateCase {"ServerUnreachable", JournalState::CannotOpen, "Не удалось подключиться к серверу журнала",
            [](TestJournal &) { return std::optional<QString>("postgresql://teacher@127.0.0.1:1/journal"); }},
        StateCase {"NoTables", JournalState::NoJournal, "нет журнала результатов",
            [](TestJournal &journal) {
                journal.Exec("CREATE TABLE other (x INTEGER)");
                return JournalOf(journal);
            },
            true},
        StateCase {"MissingTable", JournalState::MissingTable, "таблицы «answers» нет",
            [](TestJournal &journal) {
                journal.CreateSchema();
                journal.Exec("DROP TABLE answers");
                return JournalOf(journal);
            }},
        StateCase {"MissingColumn", JournalState::MissingTable,
            "таблицы «attempts» нет, в ней не хватает столбцов",
            [](TestJournal &journal) {
                journal.Exec("CREATE TABLE attempts (id TEXT)");
                journal.Exec("CREATE TABLE answers (attempt_id TEXT)");
                return JournalOf(journal);
            }},
        StateCase {"NewerVersion", JournalState::Newer,
            "записан более новой версией testmark (версия журнала 3",
            [](TestJournal &journal) {
                journal.CreateSchema();
                journal.Exec("UPDATE journal_meta SET schema_version = 3");
                return JournalOf(journal);
            }},
        StateCase {"NoAttemptYet", JournalState::Empty, "пока нет ни одной попытки",
            [](TestJournal &journal) {
                journal.CreateSchema();
                return JournalOf(journal);
            }}),
    [](const testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

TEST(JournalWindow, ShowsTheAttemptsOnceTheFirstOneIsThere)
{
    IsolatedSettings settings;
    TestJournal journal;
    journal.CreateSchema();
    JournalWindow window(JournalOf(journal), nullptr);
    window.SetPlaces(settings.Places());
    window.OpenJournal();
    ASSERT_TRUE(window.ShowsMessage());
    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Первая", .className = "5А"});
    QPushButton *retry = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Открыть журнал снова"))
            retry = button;
    }
    ASSERT_NE(retry, nullptr);
    retry->click();
    EXPECT_FALSE(window.ShowsMessage());
    EXPECT_EQ(window.Model()->rowCount(), 1);
}

// Enter on an attempt opens its answers with the texts of the test file; the dialog goes when closed.
TEST_F(JournalWindowTest, EnterOnAnAttemptShowsItsAnswers)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    ASSERT_FALSE(window.ShowsMessage()) << window.Message()->text().toStdString();
    // The newest row: Сидоров Олег, both answers right.
    window.Table()->setCurrentIndex(window.Model()->index(0, 0));
    QTest::keyClick(window.Table(), Qt::Key_Return);
    auto *dialog = window.findChild<AttemptDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Summary()->text().contains(QStringLiteral("Ученик: Сидоров Олег")));
    EXPECT_TRUE(
        dialog->Summary()->text().contains(QStringLiteral("Итог: завершён, верно 2 из 4, 50 %, оценка 5")));
    EXPECT_TRUE(dialog->Summary()->text().contains(
        QStringLiteral("Ответы проверены по файлу теста; журнал записал так же.")))
        << dialog->Summary()->text().toStdString();
    QTableWidget *answers = dialog->Table();
    ASSERT_EQ(answers->rowCount(), 2);
    QStringList first;
    for (int column = 0; column < answers->columnCount(); ++column)
        first << answers->item(0, column)->text();
    EXPECT_TRUE(first.contains(QStringLiteral("Столица Франции?"))) << first.join('|').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("2) Париж"))) << first.join('|').toStdString();
    const QPointer<AttemptDialog> open(dialog);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());

    // The wrong answers of Орлов's attempt are tinted, and without the file the options have numbers.
    const int orlov = static_cast<int>(Students(window).indexOf(QStringLiteral("Орлов Иван")));
    TestCatalog empty;
    window.Attempts()->SetCatalog(&empty);
    AttemptDialog *bare = window.Attempts()->ShowAnswers(orlov);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->Summary()->text().contains(QStringLiteral("Файла этого теста здесь нет")));
    EXPECT_EQ(bare->Table()->item(1, 0)->background().color(), RetakeDelegate::Tint());
    bare->reject();
    window.Attempts()->SetCatalog(&m_catalog);
}

// The teacher sets an attempt aside with a reason (asked for in a modal dialog, which the test fills and
// closes): it stays in the list, greyed, and the figures above the charts leave it out.
TEST_F(JournalWindowTest, AVoidAttemptIsGreyedAndOutOfTheFigures)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
    window.Tabs()->setCurrentIndex(1);
    window.QuestionsTab()->SetBasis(ClassFigures::Basis::Last); // where the void retake would count
    const QString before = window.QuestionsTab()->Figures()->text();
    EXPECT_TRUE(before.contains(QStringLiteral("учеников 3; «5» — 1"))) << before.toStdString();

    const int retake = 0; // Иванов's second attempt, his 5
    ASSERT_EQ(window.Model()->Row(retake).mark, 5);
    bool okWasOff = false;
    QTimer::singleShot(0, [&okWasOff] {
        auto *dialog = qobject_cast<RulingDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        okWasOff = !dialog->OkButton()->isEnabled(); // no reason yet
        dialog->ReasonBox()->setPlainText(QStringLiteral("списал с телефона"));
        dialog->OkButton()->click();
    });
    window.Attempts()->AskRuling(retake);
    EXPECT_TRUE(okWasOff);

    const int row = static_cast<int>(Students(window).indexOf(QStringLiteral("Иванов Пётр")));
    ASSERT_GE(row, 0);
    EXPECT_TRUE(window.Model()->index(row, 0).data(AttemptsModel::VoidRole).toBool());
    EXPECT_EQ(
        window.Model()->index(row, AttemptColumns::Result).data().toString(), QStringLiteral("аннулирована"));
    EXPECT_TRUE(window.Model()
                    ->index(row, AttemptColumns::Result)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("списал с телефона")));
    const QString after = window.QuestionsTab()->Figures()->text();
    EXPECT_TRUE(after.contains(QStringLiteral("учеников 3; «5» — 0, «4» — 0, «3» — 0, «2» — 3")))
        << after.toStdString();

    QString error;
    ASSERT_TRUE(window.Attempts()->Rule(row, false, QString(), &error)) << error.toStdString();
    EXPECT_EQ(window.QuestionsTab()->Figures()->text(), before);

    // On the best attempts instead of the last: the page counts again at once.
    window.QuestionsTab()->BasisBox()->setCurrentIndex(2);
    EXPECT_TRUE(
        window.QuestionsTab()->Figures()->text().startsWith(QStringLiteral("Итоги по лучшей попытке")))
        << window.QuestionsTab()->Figures()->text().toStdString();
}

// The students × questions table: 1 right, 0 wrong, one row per student on the attempt the figures count.
TEST_F(JournalWindowTest, ExportsTheStudentsAgainstTheQuestions)
{
    JournalWindow window(Arguments(), &m_catalog);
    window.OpenJournal();
    window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ответы.csv"));
    QString error;
    ASSERT_TRUE(window.ExportGrid(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(";1;2;Вариант 1;Вариант 2"))) << lines[0].toStdString();
    QStringList rows = lines.mid(1);
    std::sort(rows.begin(), rows.end());
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Иванов Пётр;7Б;"))) << rows[0].toStdString();
    // Right or wrong, then the option chosen.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral(";1;0;2;3"))) << rows[0].toStdString(); // his first, the 2
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral(";0;0;1;2"))) << rows[1].toStdString(); // Орлов
    EXPECT_TRUE(rows[2].endsWith(QStringLiteral(";1;0;2;3"))) << rows[2].toStdString(); // Петрова

    window.TestBox()->setCurrentIndex(0); // "все тесты": no questions to put side by side
    ASSERT_TRUE(window.TestBox()->currentData().toString().isEmpty());
    EXPECT_FALSE(window.ExportGrid(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Выберите тест"))) << error.toStdString();
}

} // namespace
