#include "HookedAppTest.h"
#include "JournalReader.h"
#include "ReadOnlyFolder.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QSqlQuery>

namespace {

class JournalHookTest : public HookedAppTest {
protected:
    // As the program starts it, with the value of its "--journal" if one was given.
    void start(const std::optional<QString> &commandLineUri = std::nullopt)
    {
        StartJournal(commandLineUri, places());
    }
    QString journalPath() const { return m_home.path() + QStringLiteral("/journal.sqlite"); }
    void useSqliteJournal() { qputenv("TESTMARK_JOURNAL", QFile::encodeName("sqlite:" + journalPath())); }
    QList<JournalAttempt> rows()
    {
        JournalUri uri;
        uri.path = journalPath();
        JournalReader reader(uri);
        return reader.all();
    }
    void typeName()
    {
        Form1->Show();
        Form1->Edit1->Text = Ansi("Д'Артаньян \"Шарль\"");
        Form1->Edit2->Text = Ansi("7Б");
    }

    // The one line the journal adds to the results window; null when it added none.
    static QLabel *journalLine() { return Form3->findChild<QLabel *>(QStringLiteral("JournalLine")); }
    // The three questions with a "sqlite:" journal, the name typed and "ОК" pressed.
    void startSqliteTest()
    {
        WriteTestFile(Bytes(threeQuestions));
        useSqliteJournal();
        start();
        typeName();
        Click(Form1->Button2);
    }
    void takeWholeTest()
    {
        typeName();
        Click(Form1->Button2);
        Answer(1);
        Answer(0);
        Answer(1);
    }
};

TEST_F(JournalHookTest, WithoutASettingNothingIsWrittenAnywhere)
{
    WriteTestFile(Bytes(threeQuestions));
    start();
    typeName();
    Click(Form1->Button2);
    Answer(1);
    Form2->close();
    Click(Form1->Button2);
    Answer(1);
    Answer(1);
    Answer(2);
    CloseJournal();
    EXPECT_EQ(filesUnder(m_home.path()), QStringList());
    EXPECT_EQ(filesUnder(m_folder.Path()).size(), 1) << "only the test file";
    EXPECT_TRUE(m_boxes.Texts.empty());
    EXPECT_EQ(journalLine(), nullptr) << "the results window is as it is without a journal";
    EXPECT_EQ(Form3->findChildren<QWidget *>().size(), 5);
}

TEST_F(JournalHookTest, AWholeTestLandsAsTheResultsWindowShowsIt)
{
    WriteTestFile(Bytes(threeQuestions));
    start(QStringLiteral("sqlite:") + journalPath());
    typeName();
    Click(Form1->Button2);
    Answer(1); // right
    Answer(0); // right
    Answer(1); // wrong: the last ">>>"
    Click(Form2->Button1); // after the end: nothing more is written
    CloseJournal();

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    const JournalAttempt &a = all.at(0);
    EXPECT_EQ(a.student, QStringLiteral("Д'Артаньян \"Шарль\""));
    EXPECT_EQ(a.className, QStringLiteral("7Б"));
    EXPECT_EQ(a.questionCount, 3);
    EXPECT_EQ(a.correctCount, 2);
    EXPECT_EQ(a.percent, 66);
    EXPECT_EQ(a.mark, 3);
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.answers, (QList<JournalAnswer> {{1, 1, 1, true}, {2, 0, 0, true}, {3, 1, 2, false}}));
    EXPECT_EQ(a.testSha256,
        QString::fromLatin1(
            QCryptographicHash::hash(Bytes(threeQuestions), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(a.testQuestions, 3);
    EXPECT_EQ(a.programVersion, QStringLiteral("1.0"));
    EXPECT_FALSE(a.host.isEmpty());
    EXPECT_FALSE(a.osUser.isEmpty());
    EXPECT_TRUE(m_boxes.Texts.empty());
}

TEST_F(JournalHookTest, TheResultsWindowSaysTheResultIsInTheJournal)
{
    WriteTestFile(Bytes(threeQuestions));
    useSqliteJournal();
    start();
    takeWholeTest();
    ASSERT_NE(journalLine(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return journalLine()->text() == QStringLiteral("Результат записан в журнал"); }, 20000))
        << journalLine()->text().toStdString();
    EXPECT_TRUE(journalLine()->isVisible());
    EXPECT_TRUE(m_boxes.Texts.empty());
}

TEST_F(JournalHookTest, WithTheServerAwayTheResultsWindowSaysTheResultWaitsOnThisPc)
{
    // A port where nothing listens: the server is away.
    qputenv("TESTMARK_JOURNAL", "postgresql://testmark_pc@127.0.0.1:1/testmark");
    WriteTestFile(Bytes(threeQuestions));
    start();
    takeWholeTest();
    ASSERT_NE(journalLine(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return journalLine()->text()
                == QStringLiteral("Результат сохранён на этом компьютере и будет отправлен");
        },
        20000))
        << journalLine()->text().toStdString();
    EXPECT_TRUE(m_boxes.Texts.empty());
}

// The spool's place cannot be written (here the folder it goes in is a file): the result goes to the fallback
// (the runtime folder, the user's temporary folder), and the results window warns before the student leaves.
TEST_F(JournalHookTest, WhenTheSpoolCannotBeWrittenTheResultsWindowWarns)
{
    qputenv("TESTMARK_JOURNAL", "postgresql://testmark_pc@127.0.0.1:1/testmark");
    QDir(m_home.path()).mkpath(QStringLiteral(".local"));
    QFile blocker(m_home.path() + QStringLiteral("/.local/share"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WriteTestFile(Bytes(threeQuestions));
    start();
    takeWholeTest();
    ASSERT_NE(journalLine(), nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return journalLine()->text().startsWith(QStringLiteral("Внимание")); }, 20000))
        << journalLine()->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(places().fallback + QStringLiteral("/spool.sqlite")));
    // Said once at the start as well, in the error box.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_boxes.Texts.empty(); }, 20000));
}

// A "sqlite:" journal the user cannot write is found when the program starts, not after the test.
TEST_F(JournalHookTest, AJournalFileThatCannotBeWrittenIsShownAtStartUp)
{
    const QString folder = m_home.path() + QStringLiteral("/readonly");
    ASSERT_TRUE(QDir().mkpath(folder));
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.Skip().isEmpty())
        GTEST_SKIP() << readOnly.Skip().toStdString();
    const QString path = folder + QStringLiteral("/journal.sqlite");
    {
        JournalUri uri;
        uri.path = path;
        JournalReader made(uri); // an existing journal, as another account's would be
        QString error;
        ASSERT_TRUE(CreateJournalSchema(made.db(), &error)) << error.toStdString();
    }
    ASSERT_TRUE(readOnly.Seal(path));
    qputenv("TESTMARK_JOURNAL", QFile::encodeName("sqlite:" + path));
    start();
    const bool shown = QTest::qWaitFor([this] { return !m_boxes.Texts.empty(); }, 20000);
    readOnly.Open();
    ASSERT_TRUE(shown) << "no word before the test";
    EXPECT_TRUE(m_boxes.Texts.at(0).startsWith(QStringLiteral("Журнал результатов не удаётся записать")))
        << m_boxes.Texts.at(0).toStdString();
    EXPECT_TRUE(m_boxes.Texts.at(0).contains(path));
}

TEST_F(JournalHookTest, ClosingTheTestWindowBreaksTheAttemptOffAndOkStartsANewOne)
{
    startSqliteTest();
    Answer(1);
    Form2->close();
    Click(Form1->Button2);
    Answer(0);
    Answer(0);
    Answer(2);
    CloseJournal();

    QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 2);
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.finished < b.finished; });
    EXPECT_FALSE(all.at(0).finished);
    EXPECT_EQ(all.at(0).answers, (QList<JournalAnswer> {{1, 1, 1, true}}));
    EXPECT_EQ(all.at(0).questionCount, 2) << "the question on display when the window closed counts, as read";
    EXPECT_EQ(all.at(0).correctCount, 1);
    EXPECT_TRUE(all.at(1).finished);
    EXPECT_EQ(all.at(1).correctCount, 2);
    EXPECT_EQ(all.at(1).answers.size(), 3);
}

TEST_F(JournalHookTest, CancelMidTestBreaksTheAttemptOff)
{
    startSqliteTest();
    Answer(1);
    Click(Form1->Button1); // "Отмена"
    CloseJournal();

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_FALSE(all.at(0).finished);
    EXPECT_EQ(all.at(0).answers.size(), 1);
}

// However the attempt ends, it keeps the name and class as the data window reads them at its end, as the
// results window would show them.
enum class AttemptEnd { LastAnswer, TestWindowClosed, Cancel };

struct CorrectedNameCase {
    const char *name;
    AttemptEnd end;
    bool finished;
    int questionCount;
};

void PrintTo(const CorrectedNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class CorrectedName : public JournalHookTest, public testing::WithParamInterface<CorrectedNameCase> { };

TEST_P(CorrectedName, IsTheOneTheAttemptKeeps)
{
    const CorrectedNameCase &c = GetParam();
    startSqliteTest();
    Answer(1);
    Answer(0);
    Form1->Edit1->Text = Ansi("Портос");
    Form1->Edit2->Text = Ansi("8В");
    switch (c.end) {
    case AttemptEnd::LastAnswer:
        Answer(2);
        break;
    case AttemptEnd::TestWindowClosed:
        Form2->close();
        break;
    case AttemptEnd::Cancel:
        Click(Form1->Button1);
        break;
    }
    CloseJournal();

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.at(0).student, QStringLiteral("Портос"));
    EXPECT_EQ(all.at(0).className, QStringLiteral("8В"));
    EXPECT_EQ(all.at(0).finished, c.finished);
    EXPECT_EQ(all.at(0).questionCount, c.questionCount);
}

const CorrectedNameCase correctedNameCases[] = {
    {"Finished", AttemptEnd::LastAnswer, true, 3},
    {"TestWindowClosed", AttemptEnd::TestWindowClosed, false, 3},
    {"Cancel", AttemptEnd::Cancel, false, 3},
};

INSTANTIATE_TEST_SUITE_P(Ends, CorrectedName, testing::ValuesIn(correctedNameCases),
    [](const testing::TestParamInfo<CorrectedNameCase> &info) { return std::string(info.param.name); });

TEST_F(JournalHookTest, ATestFileWithoutQuestionsIsAFinishedAttemptWithoutPercentage)
{
    WriteTestFile("");
    useSqliteJournal();
    start();
    typeName();
    Click(Form1->Button2);
    Click(Form2->Button1); // the results window's division by zero, as without a journal
    CloseJournal();

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all.at(0).finished);
    EXPECT_EQ(all.at(0).questionCount, 0);
    EXPECT_FALSE(all.at(0).percent);
    EXPECT_FALSE(all.at(0).mark);
    EXPECT_TRUE(all.at(0).answers.isEmpty());
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
}

TEST_F(JournalHookTest, ATestFileThatCannotBeOpenedStartsNoAttempt)
{
    useSqliteJournal();
    start();
    typeName();
    Click(Form1->Button2);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts.at(0).startsWith(QStringLiteral("Не удалось открыть файл теста")));
    CloseJournal();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(JournalHookTest, ABadSettingIsShownOnceAndTheProgramRunsWithoutAJournal)
{
    qputenv("TESTMARK_JOURNAL", "mysql://pc:secret@server/journal");
    start();
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts.at(0).startsWith(QStringLiteral("Журнал результатов не ведётся")))
        << m_boxes.Texts.at(0).toStdString();
    EXPECT_TRUE(m_boxes.Texts.at(0).endsWith(QLatin1Char('.')));
    EXPECT_FALSE(m_boxes.Texts.at(0).contains(QStringLiteral("secret")));
    EXPECT_EQ(m_boxes.Icons.at(0), QMessageBox::Critical);

    WriteTestFile(Bytes(threeQuestions));
    typeName();
    Click(Form1->Button2);
    Answer(1);
    Answer(0);
    Answer(2);
    EXPECT_TRUE(Form3->isVisible());
    CloseJournal();
    EXPECT_EQ(filesUnder(m_home.path()), QStringList());
}

TEST_F(JournalHookTest, ACorruptJournalFileIsShownOnceAndTheTestGoesOn)
{
    QFile garbage(journalPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, '\x5a'));
    garbage.close();
    useSqliteJournal();
    WriteTestFile(Bytes(threeQuestions));
    start();
    typeName();
    for (int round = 0; round < 2; ++round) {
        Click(Form1->Button2);
        Answer(1);
        Answer(0);
        Answer(2);
        Form2->close();
        // The journal's message comes from its thread through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_boxes.Texts.empty(); }, 20000));
    }
    QTest::qWait(100);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts.at(0).startsWith(QStringLiteral("Журнал результатов не удаётся записать")));
    EXPECT_TRUE(Form3->isVisible());
}

// The spool is overwritten (by the student, who owns it) while a test runs: the program finds that the file
// no longer holds what it wrote, keeps the attempt in the fallback place, and the results window says so
// rather than that it will be sent.
struct Overwrite {
    const char *name;
    // Empty once done; otherwise why this system does not let a user do it.
    QString (*overwrite)(const QString &spool);
};

void PrintTo(const Overwrite &o, std::ostream *out)
{
    *out << o.name;
}

// Windows keeps a file that a program holds open from being removed or renamed over.
const QString HeldOpen = QStringLiteral("the system does not let a file the program holds open be removed");

const Overwrite Overwrites[] = {
    {"ReplacedByAnotherFile",
        [](const QString &spool) {
            QFile other(spool + QStringLiteral(".new"));
            if (!other.open(QIODevice::WriteOnly))
                return other.errorString();
            other.close();
            return QFile::remove(spool) && QFile::rename(other.fileName(), spool) ? QString() : HeldOpen;
        }},
    {"Removed", [](const QString &spool) { return QFile::remove(spool) ? QString() : HeldOpen; }},
    {"EmptiedInPlace",
        [](const QString &spool) {
            QFile file(spool);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) ? QString() : file.errorString();
        }},
};

class OverwrittenSpool : public JournalHookTest, public testing::WithParamInterface<Overwrite> { };

TEST_P(OverwrittenSpool, KeepsTheAttemptInTheFallbackAndSaysSo)
{
    qputenv("TESTMARK_JOURNAL", "postgresql://testmark_pc@127.0.0.1:1/testmark"); // the server away
    WriteTestFile(Bytes(threeQuestions));
    start();
    typeName();
    Click(Form1->Button2);
    Answer(1);
    const QString spool = places().data + QStringLiteral("/spool.sqlite");
    // Looked at read-only, so that the look never makes the file before the journal does.
    const auto spooled = [&] {
        if (!QFileInfo::exists(spool))
            return false;
        const QString name = QStringLiteral("spooled");
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(spool);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery query(db);
                answered = query.exec(QStringLiteral("SELECT count(*) FROM answers")) && query.next()
                    && query.value(0).toInt() == 1;
            }
        }
        QSqlDatabase::removeDatabase(name);
        return answered;
    };
    ASSERT_TRUE(QTest::qWaitFor(spooled, 20000));
    if (const QString skip = GetParam().overwrite(spool); !skip.isEmpty()) {
        CloseJournal();
        GTEST_SKIP() << skip.toStdString();
    }
    Answer(0);
    Answer(1);

    ASSERT_NE(journalLine(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return journalLine()->text().contains(QStringLiteral("временной папке")); }, 20000))
        << journalLine()->text().toStdString();
    CloseJournal();
    JournalUri fallback;
    fallback.path = places().fallback + QStringLiteral("/spool.sqlite");
    JournalReader reader(fallback);
    const QList<JournalAttempt> kept = reader.all();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).answers.size(), 3);
    EXPECT_TRUE(kept.at(0).finished);
}

INSTANTIATE_TEST_SUITE_P(Spools, OverwrittenSpool, testing::ValuesIn(Overwrites),
    [](const testing::TestParamInfo<Overwrite> &info) { return std::string(info.param.name); });

} // namespace
