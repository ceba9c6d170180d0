// The class PC in served mode through the program's real windows, on the suite's real PostgreSQL set up with
// the shipped file: the teacher publishes a file and opens a lesson with the viewer's own calls, the PC's
// machine settings say source=server, and the student sees what the same file in the folder shows, while
// the server judges.

#include "HookedAppTest.h"
#include "JournalBackend.h"

#include "engine/Scoring.h"
#include "journal/JournalDatabase.h"
#include "viewer/core/ServedLessons.h"

#include <QDirIterator>
#include <QLabel>
#include <QSqlQuery>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

const QString Pending = QStringLiteral("Результат будет подсчитан сервером школы");

// The teacher's side, as testmark-journal --publish and --open do it.
class Teacher {
public:
    explicit Teacher(const QString &database)
    {
        QString error;
        m_db = OpenJournalDatabase(
            SharedPostgres::server().uri(database, QStringLiteral("testmark_teacher")), Name, &error);
        EXPECT_TRUE(m_db.isOpen()) << error.toStdString();
    }
    ~Teacher()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(Name);
    }
    Teacher(const Teacher &) = delete;
    Teacher &operator=(const Teacher &) = delete;

    // Publishes the file's bytes and opens its lesson for the whole school, closing the one open before.
    void OpenLesson(const QByteArray &bytes)
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Тест.txt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QString error;
        const std::optional<ServedLessons::Replay> replay = ServedLessons::Read(path.toStdString(), &error);
        ASSERT_TRUE(replay) << error.toStdString();
        const std::optional<ServedLessons::Published> published
            = ServedLessons::Publish(m_db, *replay, QStringLiteral("Урок"), &error);
        ASSERT_TRUE(published) << error.toStdString();
        CloseLesson();
        ASSERT_TRUE(ServedLessons::Open(
            m_db, QString::number(published->number), std::nullopt, std::nullopt, std::nullopt, &error))
            << error.toStdString();
    }
    void CloseLesson()
    {
        QString error;
        EXPECT_TRUE(ServedLessons::Close(m_db, std::nullopt, &error)) << error.toStdString();
    }

private:
    static inline const QString Name = QStringLiteral("served-windows-teacher");
    QSqlDatabase m_db;
};

// What the windows show after a press: the test window's caption and options (bytes, and as drawn), and the
// results window once it is up.
std::vector<std::string> Screen()
{
    std::vector<std::string> lines;
    TRadioGroup *group = Form2->RadioGroup1;
    lines.push_back("caption " + group->Caption().Bytes() + " | " + group->ShownCaption().toStdString());
    for (int i = 0; i < group->Items->Count(); ++i)
        lines.push_back(
            "option " + group->Items->Strings(i).Bytes() + " | " + group->Button(i)->text().toStdString());
    if (Form3->isVisible()) {
        for (TLabel *label : {Form3->Label1, Form3->Label2, Form3->Label3, Form3->Label4})
            lines.push_back("results " + label->Caption().Bytes());
        lines.push_back("pie " + std::to_string(Form3->Pie1->Angles->StartAngle()) + " "
            + std::to_string(Form3->Pie1->Angles->EndAngle()));
    }
    return lines;
}

// The results window, once up, waits for the server's figures while they are on their way.
void AwaitResults()
{
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return !Form3->isVisible() || Win1251::ToDisplay(Form3->Label3->Caption) != Pending; }, 30000))
        << "the server's figures did not come";
}

class ServedWindowsTest : public HookedAppTest {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL));
    }
    void TearDown() override
    {
        HookedAppTest::TearDown();
        PostgresServer &server = SharedPostgres::server();
        if (!server.isRunning()) {
            QString error;
            EXPECT_TRUE(server.start(&error)) << error.toStdString();
        }
    }

    // The class PC as the administrator sets it up: the school's server as its journal, the test from there.
    void serveFromTheSchool()
    {
        m_settings.WriteMachine(QStringLiteral("url"),
            SharedPostgres::server().uriText(s_database, QStringLiteral("testmark_pc")));
        m_settings.WriteMachineSource(QStringLiteral("server"));
    }
    void start() { StartJournal(std::nullopt, places()); }
    // The windows as a new run of the program has them.
    void restartWindows()
    {
        CloseJournal();
        m_application.reset();
        AppTest::SetUp();
    }
    static void typeName()
    {
        Form1->Show();
        Form1->Edit1->Text = Ansi("Орлова Анна");
        Form1->Edit2->Text = Ansi("9Б");
    }
    // "ОК", then `presses` presses of ">>>", each choosing by the next draw among the options on display;
    // the windows after each.
    static std::vector<std::vector<std::string>> take(const std::vector<std::uint32_t> &draws, int presses)
    {
        typeName();
        Click(Form1->Button2);
        std::vector<std::vector<std::string>> screens {Screen()};
        for (int press = 0; press < presses; ++press) {
            const int options = Form2->RadioGroup1->Items->Count();
            Answer(
                static_cast<int>(draws[std::size_t(press) % draws.size()] % std::uint32_t(options + 1)) - 1);
            AwaitResults();
            screens.push_back(Screen());
        }
        return screens;
    }

    static inline QString s_database;
};

struct WindowsCase {
    const char *name;
    std::string text; // UTF-8, written in Windows-1251
    std::vector<std::uint32_t> draws = {}; // the presses' draws; none: drawn from the name
};

void PrintTo(const WindowsCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServedLikeTheFile : public ServedWindowsTest, public testing::WithParamInterface<WindowsCase> { };

// The same presses on the same file: the same windows, byte for byte, and the same error boxes.
TEST_P(ServedLikeTheFile, TheWindowsShowWhatTheFileInTheFolderShows)
{
    const QByteArray bytes = Bytes(GetParam().text);
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::hash<std::string>()(GetParam().name)));
    std::vector<std::uint32_t> draws = GetParam().draws;
    if (draws.empty()) {
        draws.resize(6);
        for (std::uint32_t &draw : draws)
            draw = random();
    }
    const int presses = 6;

    WriteTestFile(bytes);
    const std::vector<std::vector<std::string>> local = take(draws, presses);
    const std::vector<QString> localBoxes = m_boxes.Texts;
    m_boxes.Texts.clear();

    ASSERT_TRUE(QFile::remove(QString::fromUtf8(TestFileNames[0])));
    Teacher(s_database).OpenLesson(bytes);
    restartWindows();
    serveFromTheSchool();
    start();
    EXPECT_EQ(take(draws, presses), local);
    EXPECT_EQ(m_boxes.Texts, localBoxes);
}

// More options than the test window holds: past its limit only the correct one is shown, in the place after
// the others, and choosing that place is the right answer.
std::string WideBlock()
{
    std::string text = "&Много вариантов\n";
    for (int i = 0; i <= TRadioGroup::MaxItems + 2; ++i)
        text += "#1 нет\n";
    return text + "#5 да\n$\n&Второй\n#5 да\n$\n";
}

const WindowsCase WindowsFiles[] = {
    {"ThreeQuestions", threeQuestions},
    {"CutOffBlock", "&Первый\n#5 да\n$\n&Второй\n#1 нет\n#5 да\n"},
    {"BlockWithoutQuestionLine", "#5 x\n#1 y\n$\n&Вопрос\n#5 z\n$\n"},
    {"Mnemonics", "&Сколько &&будет &2+2?\n#1 &три\n#5 четыре&\n$\n"},
    {"NoQuestionLineAtAll", "#5 x\n$\n#1 y\n$\n"},
    {"EmptyFile", ""},
    // The kept place, then the one option of the second block.
    {"CorrectOptionPastTheLimit", WideBlock(), {TRadioGroup::MaxItems + 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Files, ServedLikeTheFile, testing::ValuesIn(WindowsFiles),
    [](const auto &info) { return std::string(info.param.name); });

// No test comes: the error box with the reason, as for a missing file; ">>>" says it again, and a later
// showing of the test window, once the cause is gone, starts the test.
struct NoTestCase {
    const char *name;
    const char *reason; // what the box's text says after its start
    bool serverAway; // else no lesson is open
};

void PrintTo(const NoTestCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServedNoTest : public ServedWindowsTest, public testing::WithParamInterface<NoTestCase> { };

TEST_P(ServedNoTest, TheErrorBoxSaysWhyAndALaterShowingStarts)
{
    Teacher teacher(s_database);
    teacher.OpenLesson(Bytes(threeQuestions));
    serveFromTheSchool();
    start();
    PostgresServer &server = SharedPostgres::server();
    if (GetParam().serverAway)
        ASSERT_TRUE(server.stop());
    else
        teacher.CloseLesson();
    typeName();
    Click(Form1->Button2);
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    const QString told = m_boxes.Texts[0];
    EXPECT_TRUE(told.startsWith(QStringLiteral("Не удалось получить тест с сервера школы: ")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(GetParam().reason))) << told.toStdString();
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0) << "nothing of an earlier test to choose";
    Click(Form2->Button1);
    EXPECT_EQ(m_boxes.Texts, std::vector<QString>({told, told}));
    EXPECT_FALSE(Form3->isVisible());

    if (GetParam().serverAway) {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
    } else {
        teacher.OpenLesson(Bytes(threeQuestions));
    }
    Form2->close();
    Click(Form1->Button2);
    EXPECT_EQ(m_boxes.Texts.size(), 2u);
    EXPECT_EQ(Shown(Form2->RadioGroup1->Caption), QStringLiteral("2 + 2 = ?"));
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 3);
}

const NoTestCase NoTests[] = {
    {"NoLessonOpen", "для этого компьютера урок не открыт.", false},
    {"ServerAway", "нет связи с сервером школы (", true},
};

INSTANTIATE_TEST_SUITE_P(Causes, ServedNoTest, testing::ValuesIn(NoTests),
    [](const auto &info) { return std::string(info.param.name); });

// Something happens before the last press of three (1 and 0 right, then a wrong 1: 66 per cent): the
// answers go on and the server's figures reach the results window.
struct DuringCase {
    const char *name;
    int before; // the press (1, 2, 3) before which it happens
    bool lessonCloses; // else the server goes away, back after that press
};

void PrintTo(const DuringCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServedDuringTheTest : public ServedWindowsTest, public testing::WithParamInterface<DuringCase> { };

TEST_P(ServedDuringTheTest, TheVerdictReachesTheResultsWindow)
{
    Teacher teacher(s_database);
    teacher.OpenLesson(Bytes(threeQuestions));
    serveFromTheSchool();
    start();
    typeName();
    Click(Form1->Button2);
    PostgresServer &server = SharedPostgres::server();
    const int choices[] = {1, 0, 1};
    for (int press = 1; press <= 3; ++press) {
        if (press == GetParam().before) {
            if (GetParam().lessonCloses)
                teacher.CloseLesson();
            else
                ASSERT_TRUE(server.stop());
        }
        Answer(choices[press - 1]);
        if (press == GetParam().before && !GetParam().lessonCloses) {
            if (press == 3) {
                // Away at the last press: the name and class lines, and the word that the server will count.
                EXPECT_EQ(Shown(Form3->Label1->Caption), Shown(StudentLine(Ansi("Орлова Анна"))));
                EXPECT_EQ(Shown(Form3->Label2->Caption), Shown(ClassLine(Ansi("9Б"))));
                EXPECT_EQ(Shown(Form3->Label3->Caption), Pending);
                EXPECT_EQ(Form3->Label4->Caption, AnsiString());
                EXPECT_EQ(Form3->Pie1->Angles->EndAngle, 0);
            }
            QString error;
            ASSERT_TRUE(server.start(&error)) << error.toStdString();
        }
    }
    ASSERT_TRUE(Form3->isVisible());
    AwaitResults();
    EXPECT_EQ(Form3->Label3->Caption, ScoreLine(66));
    EXPECT_EQ(Form3->Label4->Caption, GradeLine(3));
    EXPECT_EQ(Form3->Pie1->Angles->EndAngle, PieEndAngle(66));
    EXPECT_TRUE(m_boxes.Texts.empty());
}

const DuringCase During[] = {
    {"ServerAwayInTheMiddle", 2, false},
    {"ServerAwayAtTheLastPress", 3, false},
    {"LessonClosedInTheMiddle", 2, true},
};

INSTANTIATE_TEST_SUITE_P(Events, ServedDuringTheTest, testing::ValuesIn(During),
    [](const auto &info) { return std::string(info.param.name); });

// After a served lesson nothing the program wrote on the PC (its spools, settings, temporary files) holds the
// test's bytes, a question, an option or a "#5" line; the local journal recorded no attempt of its own.
TEST_F(ServedWindowsTest, NothingOfTheTestReachesThePcsDisk)
{
    const QString temporary = m_home.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const QByteArray bytes = Bytes(threeQuestions);
    Teacher(s_database).OpenLesson(bytes);
    serveFromTheSchool();
    start();
    typeName();
    Click(Form1->Button2);
    Answer(1);
    Answer(0);
    Answer(2);
    AwaitResults();
    EXPECT_EQ(Form3->Label3->Caption, ScoreLine(100));
    EXPECT_EQ(Form3->findChild<QLabel *>(QStringLiteral("JournalLine")), nullptr)
        << "the local journal heard of no attempt";
    CloseJournal();
    qputenv("TMPDIR", savedTemporary);

    std::vector<QByteArray> secrets {bytes};
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray piece = line.trimmed();
        if (piece.startsWith("#5"))
            secrets.push_back(piece);
        // The question's or the option's text, when long enough not to turn up by chance.
        const QByteArray text = piece.mid(piece.startsWith('&') ? 1 : 3);
        if (text.size() >= 4)
            secrets.push_back(text);
    }
    QStringList files = filesUnder(m_home.path()) + filesUnder(m_folder.Path());
    files
        += filesUnder(QFileInfo(m_settings.Places().machine.path).absolutePath() + QStringLiteral("/../.."));
    ASSERT_TRUE(files.contains(places().data + QStringLiteral("/served.sqlite")))
        << "the answers' spool is searched";
    for (const QString &path : files) {
        if (QFileInfo(path).isDir())
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray content = file.readAll();
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(content.contains(secret)) << path.toStdString() << " holds " << secret.toStdString();
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("spool-read"));
        db.setDatabaseName(places().data + QStringLiteral("/spool.sqlite"));
        QSqlQuery attempts(db);
        if (db.open() && attempts.exec(QStringLiteral("SELECT count(*) FROM attempts")) && attempts.next()) {
            EXPECT_EQ(attempts.value(0).toInt(), 0) << "no self-judged attempt of a served test";
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("spool-read"));
}

// A test left before its end (the test window closed, then shown again for a new attempt) keeps its answers:
// given while the server was away, they reach it through the next attempt's client, under the attempt they
// were given for.
TEST_F(ServedWindowsTest, ALeftTestsAnswersStillReachTheServer)
{
    Teacher(s_database).OpenLesson(Bytes(threeQuestions));
    serveFromTheSchool();
    start();
    Form1->Show();
    Form1->Edit1->Text = Ansi("Ушедший Ученик");
    Form1->Edit2->Text = Ansi("9Б");
    Click(Form1->Button2);
    PostgresServer &server = SharedPostgres::server();
    ASSERT_TRUE(server.stop());
    Answer(1);
    Answer(0);
    Form2->close();
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    Click(Form1->Button2);
    EXPECT_EQ(Shown(Form2->RadioGroup1->Caption), QStringLiteral("2 + 2 = ?"));
    EXPECT_TRUE(m_boxes.Texts.empty());

    QString answered;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            server.psql(
                QStringLiteral("SELECT string_agg(w.number || ':' || w.chosen, ' ' ORDER BY w.number) "
                               "FROM served_answers w JOIN served_attempts a ON a.id = w.attempt_id "
                               "WHERE a.student = 'Ушедший Ученик'"),
                &error, &answered, s_database);
            return answered.trimmed() == QStringLiteral("1:1 2:0");
        },
        30000))
        << answered.toStdString();
}

// The class PC's connections to the school's server, as the server lists them (their process ids).
QStringList PcConnections(const QString &database)
{
    QString error;
    QString pids;
    EXPECT_TRUE(SharedPostgres::server().psql(
        QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = 'testmark_pc' "
                       "AND datname = current_database() ORDER BY pid"),
        &error, &pids, database))
        << error.toStdString();
    return pids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The program starts long before "ОК", and the results stay up long before the next one: the PC is connected
// by then, so that "ОК" costs only the fetch; a lesson opened later and a server restarted meanwhile change
// nothing of what the student sees.
TEST_F(ServedWindowsTest, ThePcIsConnectedBeforeEachOk)
{
    Teacher(s_database).CloseLesson();
    serveFromTheSchool();
    start();
    PostgresServer &server = SharedPostgres::server();
    QString error;
    QStringList before;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QStringList connected;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                connected = PcConnections(s_database);
                return connected.size() == 1 && connected != before;
            },
            30000))
            << "connected before OK: " << connected.join(QLatin1Char(' ')).toStdString();
        before = connected;
        ASSERT_TRUE(server.stop());
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        if (attempt == 1)
            Teacher(s_database).OpenLesson(Bytes(threeQuestions));
        Form3->close();
        Form2->close();
        typeName();
        Click(Form1->Button2);
        ASSERT_TRUE(m_boxes.Texts.empty()) << m_boxes.Texts.front().toStdString();
        EXPECT_EQ(Shown(Form2->RadioGroup1->Caption), QStringLiteral("2 + 2 = ?"));
        for (const int choice : {1, 0, 1})
            Answer(choice);
        ASSERT_TRUE(Form3->isVisible());
        AwaitResults();
        EXPECT_EQ(Form3->Label3->Caption, ScoreLine(66));
    }
}

// Served mode needs the school's PostgreSQL server as the journal: without one the error box says so at
// start-up, and every showing of the test window says it again, as for a missing file.
struct JournalCase {
    const char *name;
    bool sqlite; // an "sqlite:" journal; else none
    const char *told; // how the reason ends
};

void PrintTo(const JournalCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServedWithoutServer : public ServedWindowsTest, public testing::WithParamInterface<JournalCase> { };

TEST_P(ServedWithoutServer, NoTestStartsAndEveryShowingSaysWhy)
{
    WriteTestFile(Bytes(threeQuestions)); // a file in the folder is not taken instead
    if (GetParam().sqlite)
        m_settings.WriteMachine(
            QStringLiteral("url"), QStringLiteral("sqlite:") + m_home.filePath("j.sqlite"));
    m_settings.WriteMachineSource(QStringLiteral("server"));
    start();
    ASSERT_EQ(m_boxes.Texts.size(), 1u) << "at start-up";
    const QString told = m_boxes.Texts[0];
    EXPECT_TRUE(told.contains(QStringLiteral("нужен журнал результатов на сервере PostgreSQL")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(GetParam().told))) << told.toStdString();
    typeName();
    Click(Form1->Button2);
    Click(Form2->Button1);
    EXPECT_EQ(m_boxes.Texts, std::vector<QString>({told, told, told}));
    EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    EXPECT_FALSE(Form3->isVisible());
}

const JournalCase Journals[] = {
    {"NoJournal", false, "журнал результатов не ведётся"},
    {"SqliteJournal", true, "журнал ведётся в файле SQLite"},
};

INSTANTIATE_TEST_SUITE_P(Journals, ServedWithoutServer, testing::ValuesIn(Journals),
    [](const auto &info) { return std::string(info.param.name); });

// A source the program does not know is told at start-up, and the test comes from the folder's file.
TEST_F(ServedWindowsTest, AnUnknownSourceIsToldAndTheFileIsTaken)
{
    WriteTestFile(Bytes("&Вопрос из папки\n#5 да\n$\n"));
    m_settings.WriteMachineSource(QStringLiteral("sever"));
    start();
    ASSERT_EQ(m_boxes.Texts.size(), 1u);
    EXPECT_TRUE(
        m_boxes.Texts[0].startsWith(QStringLiteral("Источник теста «sever» (") + m_settings.MachineShown()))
        << m_boxes.Texts[0].toStdString();
    typeName();
    Click(Form1->Button2);
    EXPECT_EQ(Shown(Form2->RadioGroup1->Caption), QStringLiteral("Вопрос из папки"));
    EXPECT_EQ(m_boxes.Texts.size(), 1u);
}

// A user's own source=file: on a locked machine it changes nothing, on an unlocked one it takes the file.
struct LockCase {
    const char *name;
    bool locked;
    const char *caption; // what the test window asks first
};

void PrintTo(const LockCase &c, std::ostream *out)
{
    *out << c.name;
}

class ServedLock : public ServedWindowsTest, public testing::WithParamInterface<LockCase> { };

TEST_P(ServedLock, TheUsersSourceCountsOnlyWithoutTheLock)
{
    WriteTestFile(Bytes("&Вопрос из папки\n#5 да\n$\n"));
    Teacher(s_database).OpenLesson(Bytes(threeQuestions));
    serveFromTheSchool();
    if (GetParam().locked)
        m_settings.WriteMachine(QStringLiteral("locked"), QStringLiteral("true"));
    m_settings.WriteUserSource(QStringLiteral("file"));
    start();
    typeName();
    Click(Form1->Button2);
    EXPECT_EQ(Shown(Form2->RadioGroup1->Caption), QString::fromUtf8(GetParam().caption));
    EXPECT_TRUE(m_boxes.Texts.empty()) << m_boxes.Texts.front().toStdString();
}

const LockCase Locks[] = {
    {"LockedMachine", true, "2 + 2 = ?"},
    {"UnlockedMachine", false, "Вопрос из папки"},
};

INSTANTIATE_TEST_SUITE_P(Locks, ServedLock, testing::ValuesIn(Locks),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
