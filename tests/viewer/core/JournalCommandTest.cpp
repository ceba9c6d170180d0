/*
 * Runs the built testmark-journal as a child process against journals made for each test, and
 * checks its exit code, its messages and the rows it prints or writes. In these cases 0 means the
 * work was done, 1 that nothing was found to work on, and 2 that the request was refused or
 * failed. The table covers one command per case on a small fixed lesson; the tests after it cover
 * hostile text, naming tests by their files, and storing keys on a server. Each child gets an
 * environment from JournalEnvironment, so the user's own settings cannot change a result.
 */
#include "JournalFixture.h"
#include "JournalProcess.h"
#include "TestFileOnDisk.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

// Lesson has the tables and three attempts, Empty the tables alone, Newer a schema version above
// the one the program reads, and NoTables a database that holds something else.
enum class Journal { Lesson, Empty, Newer, NoTables };

// One run of the program and what it must leave behind. The arguments are a template, because the
// table is built before any journal or temporary folder exists.
struct CommandCase {
    const char *name;
    Journal journal;
    QStringList arguments; // "JOURNAL" stands for the journal's URI, "OUT" for a file in a temporary folder
    int exitCode;
    // Zero still expects the header line. With -1 the test stops after the exit code and stderr,
    // which also suits the report, whose text is no table of attempts.
    int rows; // printed or written rows after the header; -1 when nothing is printed
    // Searched for within stderr, so the program may say more around it.
    const char *stderrHas;
    bool byVariable = false; // the journal named by TESTMARK_JOURNAL instead of --journal
};

void PrintTo(const CommandCase &c, std::ostream *out)
{
    *out << c.name;
}

class JournalCommandCase : public testing::TestWithParam<CommandCase> { };

// Brings a fresh journal to the state a case asks for. Only Lesson reaches the attempts at the
// end; the row counts in the table rest on exactly these three.
void Prepare(TestJournal &journal, Journal kind)
{
    // Must come before CreateSchema: with the journal's tables made, the program would find a
    // journal here.
    if (kind == Journal::NoTables) {
        journal.Exec("CREATE TABLE other (x INTEGER)");
        return;
    }
    journal.CreateSchema();
    // Raised after the schema is made, since the row to update has to exist first.
    if (kind == Journal::Newer)
        journal.Exec("UPDATE journal_meta SET schema_version = 3");
    if (kind != Journal::Lesson)
        return;
    // The first two attempts are one student's on 10 March, the third another's on 11 March. So
    // --since 11.03.2026 leaves 1 row, --until 10.03.2026 leaves 2, class 7Б leaves 2, and one
    // attempt a student leaves 2, or 1 within 7Б. The tab inside the name is there to test the
    // column count.
    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Иванов\tПётр", .className = "7Б"});
    journal.Add({.startedAt = "2026-03-10T09:30:00Z", .student = "Иванов\tПётр", .className = "7Б"});
    journal.Add({.startedAt = "2026-03-11T10:00:00Z", .student = "Сидоров Олег", .className = "7А"});
}

TEST_P(JournalCommandCase, EndsWithItsCodeAndSaysWhy)
{
    const CommandCase &c = GetParam();
    TestJournal journal;
    Prepare(journal, c.journal);
    QTemporaryDir folder;
    // Only a path: the file does not exist until the program writes it. Its Cyrillic name also
    // checks that such a path survives the command line.
    const QString out = folder.filePath(QStringLiteral("попытки.csv"));
    QStringList arguments;
    // Swaps the two placeholders for this run's journal and file; everything else is passed on as
    // written.
    for (const QString &argument : c.arguments)
        arguments << (argument == QLatin1String("JOURNAL") ? journal.UriText()
                : argument == QLatin1String("OUT")         ? out
                                                           : argument);

    // This takes TESTMARK_JOURNAL out, so a case that names the journal by variable has to put it
    // in afterwards. It also keeps NoJournalSet honest, as no settings of the user's can supply a
    // journal.
    QProcessEnvironment environment = JournalEnvironment(folder.path());
    // A POSIX zone three hours ahead of UTC, the sign being reversed there. With it fixed, the day
    // an attempt falls on does not depend on the machine: 09:00 UTC is 12:00 of the same day.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("MSK-3"));
    if (c.byVariable)
        environment.insert(QStringLiteral("TESTMARK_JOURNAL"), journal.UriText());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESTMARK_JOURNAL_PATH), arguments);
    // Fatal, because an exit code read from a process still running would mean nothing.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    const QString errors = QString::fromUtf8(process.readAllStandardError()).remove(QLatin1Char('\r'));
    EXPECT_EQ(process.exitCode(), c.exitCode) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.stderrHas))) << errors.toStdString();

    if (c.rows < 0)
        return;
    QStringList lines;
    // With --csv the rows are in the file and stdout carries only a summary; otherwise stdout is
    // the table itself.
    if (arguments.contains(out)) {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file must open with the UTF-8 byte order mark, by which spreadsheet programs
        // recognise the encoding. Its three bytes are cut off before the text is decoded.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Expected for zero rows too: an empty journal still gives a file with its header, though
        // the exit code is 1.
        EXPECT_TRUE(output.contains(QStringLiteral("Записано попыток: %1").arg(c.rows)))
            << output.toStdString();
    } else {
        // Skipping empty parts drops the piece after the last line break, which would otherwise
        // count as a row.
        lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.front(),
            QStringLiteral(
                "Дата и время\tУченик\tКласс\tТест\tВерно\tПроцент\tОценка\tИтог\tКомпьютер\tПопытка"));
        // Ten columns are parted by nine tabs. The tab in Иванов's name, printed as it is, would
        // make ten and shift every column after it.
        for (const QString &line : lines)
            EXPECT_EQ(line.count(QLatin1Char('\t')), 9) << line.toStdString(); // a tab in a name is a space
    }
    // One line more than the attempts, for the header.
    EXPECT_EQ(lines.size(), c.rows + 1);
}

// Each case is named after its first field, so the names must differ. Several cases check that
// input is taken loosely: "7б" for 7Б, "LAST" for last, a date in Russian or ISO order. The retake
// shows in the counts: three attempts in all, but two with --basis first, as one student has two
// of them.
INSTANTIATE_TEST_SUITE_P(Cases, JournalCommandCase,
    testing::Values(CommandCase {"Everything", Journal::Lesson, {"--list", "--journal", "JOURNAL"}, 0, 3, ""},
        CommandCase {"ByVariable", Journal::Lesson, {"--list"}, 0, 3, "", true},
        CommandCase {
            "OneClass", Journal::Lesson, {"--list", "--class", "7Б", "--journal", "JOURNAL"}, 0, 2, ""},
        // Classes are compared by their keys: "7б" finds the two attempts typed "7Б".
        CommandCase {"OneClassByItsKey", Journal::Lesson, {"--list", "--class", "7б", "--journal", "JOURNAL"},
            0, 2, ""},
        CommandCase {"SinceRussianDate", Journal::Lesson,
            {"--list", "--since", "11.03.2026", "--journal", "JOURNAL"}, 0, 1, ""},
        CommandCase {"SinceIsoDate", Journal::Lesson,
            {"--list", "--since", "2026-03-10", "--journal", "JOURNAL"}, 0, 3, ""},
        CommandCase {"UntilRussianDate", Journal::Lesson,
            {"--list", "--until", "10.03.2026", "--journal", "JOURNAL"}, 0, 2, ""},
        CommandCase {"OneTestByItsHash", Journal::Lesson,
            {"--list", "--test", "тест aaaa", "--journal", "JOURNAL"}, 0, 3, ""},
        CommandCase {"NoSuchTest", Journal::Lesson, {"--list", "--test", "Дроби", "--journal", "JOURNAL"}, 2,
            -1, "в журнале нет попыток теста «Дроби»"},
        // Иванов's retake is left out on either basis: one attempt a student.
        CommandCase {"FirstAttempts", Journal::Lesson, {"--list", "--basis", "first", "--journal", "JOURNAL"},
            0, 2, ""},
        CommandCase {"LastAttemptsOfOneClass", Journal::Lesson,
            {"--list", "--basis", "LAST", "--class", "7Б", "--journal", "JOURNAL"}, 0, 1, ""},
        CommandCase {"BadBasis", Journal::Lesson, {"--list", "--basis", "worst", "--journal", "JOURNAL"}, 2,
            -1, "попытка «worst» не понята; пишите first, last или best"},
        // The report prints the analysis of the one test the journal has (its text in WorkAnalysisTest).
        CommandCase {
            "Report", Journal::Lesson, {"--report", "--class", "7б", "--journal", "JOURNAL"}, 0, -1, ""},
        CommandCase {"ReportAgainstNoSuchTest", Journal::Lesson,
            {"--report", "--compare", "Дроби", "--journal", "JOURNAL"}, 2, -1,
            "в журнале нет попыток теста «Дроби»"},
        CommandCase {"ReportOfNothing", Journal::Empty, {"--report", "--journal", "JOURNAL"}, 1, -1,
            "попыток не найдено"},
        CommandCase {"Csv", Journal::Lesson,
            {"--list", "--class", "7Б", "--csv", "OUT", "--journal", "JOURNAL"}, 0, 2, ""},
        CommandCase {"NoSuchClass", Journal::Lesson, {"--list", "--class", "7В", "--journal", "JOURNAL"}, 1,
            0, "попыток не найдено"},
        CommandCase {"NothingSince", Journal::Lesson,
            {"--list", "--since", "2030-01-01", "--journal", "JOURNAL"}, 1, 0, "попыток не найдено"},
        CommandCase {
            "EmptyJournal", Journal::Empty, {"--list", "--journal", "JOURNAL"}, 1, 0, "попыток не найдено"},
        CommandCase {"EmptyJournalToCsv", Journal::Empty, {"--list", "--csv", "OUT", "--journal", "JOURNAL"},
            1, 0, "попыток не найдено"},
        CommandCase {"NoJournalSet", Journal::Lesson, {"--list"}, 2, -1, "Журнал не задан"},
        CommandCase {"NoSuchFile", Journal::Lesson,
            {"--list", "--journal", "sqlite:/nonexistent/journal.sqlite"}, 2, -1, "не найден"},
        CommandCase {"ServerUnreachable", Journal::Lesson,
            {"--list", "--journal", "postgresql://teacher@127.0.0.1:1/journal"}, 2, -1,
            "Не удалось подключиться к серверу журнала"},
        CommandCase {"NoTables", Journal::NoTables, {"--list", "--journal", "JOURNAL"}, 2, -1, "нет журнала"},
        CommandCase {
            "NewerJournal", Journal::Newer, {"--list", "--journal", "JOURNAL"}, 2, -1, "более новой версией"},
        CommandCase {"CsvNotWritable", Journal::Lesson,
            {"--list", "--csv", "/nonexistent/попытки.csv", "--journal", "JOURNAL"}, 2, -1,
            "не удалось записать файл"},
        CommandCase {"BadDate", Journal::Lesson, {"--list", "--since", "вчера", "--journal", "JOURNAL"}, 2,
            -1, "дата «вчера» не понята"},
        CommandCase {"UnknownArgument", Journal::Lesson, {"--list", "--all", "--journal", "JOURNAL"}, 2, -1,
            "неизвестный аргумент «--all»"},
        CommandCase {
            "ValueMissing", Journal::Lesson, {"--list", "--class"}, 2, -1, "после --class нужно значение"}),
    [](const testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

// Whatever a student typed, the text output holds no control character (C0, DEL or C1) to act on the
// terminal and no direction mark to turn the line around; the words stay apart.
TEST(JournalCommand, ListsHostileNamesAsPlainText)
{
    TestJournal journal;
    journal.CreateSchema();
    // The name mixes a direction override and mark, an escape and its one-character C1 form, and
    // the C1 line break U+0085; the class ends in a bell and DEL.
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = QString::fromUtf16(u"\u202EИванов\u001B[2J\u009B31m\u0085Пётр\u200F"),
        .className = QString::fromUtf16(u"7Б\u0007\u007F")});
    QTemporaryDir folder;
    QProcess process;
    process.setProcessEnvironment(JournalEnvironment(folder.path()));
    process.start(QStringLiteral(TESTMARK_JOURNAL_PATH), {"--list", "--journal", journal.UriText()});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header and one row: the U+0085 in the name must not have broken the row in two.
    ASSERT_EQ(lines.size(), 2) << output.toStdString();
    // Checked by Unicode category rather than against the characters typed above: Other_Control
    // takes in C0, DEL and C1, Other_Format the direction marks. The tab is let through because it
    // parts the columns.
    for (const QChar c : lines[1]) {
        EXPECT_FALSE(c.category() == QChar::Other_Control && c != u'\t')
            << "U+" << std::hex << static_cast<int>(c.unicode());
        EXPECT_NE(c.category(), QChar::Other_Format) << "U+" << std::hex << static_cast<int>(c.unicode());
    }
    const QStringList fields = lines[1].split(QLatin1Char('\t'));
    ASSERT_GE(fields.size(), 3);
    // The line break U+0085 becomes a space, so the two words stay apart, while the other marks
    // vanish without one. What followed the escapes, "[2J" and "31m", stays as harmless letters,
    // since only the control character before them gave them a meaning.
    EXPECT_EQ(fields[1], QStringLiteral("Иванов[2J31m Пётр"));
    EXPECT_EQ(fields[2], QStringLiteral("7Б"));
}

// With --tests, or in the test's folder, the list names a test by its file, as the window does; elsewhere
// by the journal alone.
TEST(JournalCommand, NamesTestsByTheFilesOfTheFoldersGiven)
{
    // The first line is the title the list is expected to show.
    const TestFileOnDisk test("Контрольная: дроби\n&Сколько будет 1/2 + 1/2?\n#5 1\n#1 2\n$\n");
    TestJournal journal;
    journal.CreateSchema();
    // The journal knows a test by the SHA-256 of its file's bytes, not by a name. The hash is
    // taken from the bytes on disk, so the program, hashing the same file, arrives at the same
    // value.
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7Б",
        .test
        = QString::fromLatin1(QCryptographicHash::hash(test.Bytes(), QCryptographicHash::Sha256).toHex())});
    QTemporaryDir folder; // the current folder, without a test file
    const QProcessEnvironment environment = JournalEnvironment(folder.path());
    // Captured by reference below, so assigning to it later moves the runs that follow into
    // another folder.
    QString folderOfRun = folder.path();
    // Runs the list with extra arguments and returns the fourth column, the test's name. Anything
    // but a header and one row gives an empty string, which then fails the caller's comparison.
    const auto testColumn = [&](const QStringList &more) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folderOfRun);
        process.start(QStringLiteral(TESTMARK_JOURNAL_PATH),
            QStringList {"--list", "--journal", journal.UriText()} + more);
        // Not fatal, since the lambda has to return a value.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                      .remove(QLatin1Char('\r'))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.size() == 2 ? lines[1].split(QLatin1Char('\t')).value(3) : QString();
    };
    EXPECT_EQ(testColumn({"--tests", test.Folder()}), QStringLiteral("Контрольная: дроби"));
    // Neither --tests nor the current folder offers the file here. The fallback name's wording is
    // left open: it must only exist and not be the title.
    const QString unnamed = testColumn({});
    EXPECT_FALSE(unnamed.isEmpty());
    EXPECT_NE(unnamed, QStringLiteral("Контрольная: дроби"));
    // In the test's own folder its file names it, and --test takes its title or its file's name.
    folderOfRun = test.Folder();
    // The same call as the one that found no title, run from the test's folder: the current folder
    // alone makes the difference.
    EXPECT_EQ(testColumn({}), QStringLiteral("Контрольная: дроби"));
    // Lower case and a doubled space still match the title, so titles are compared loosely, as the
    // file name in the next check is.
    EXPECT_EQ(testColumn({"--test", "контрольная:  Дроби"}), QStringLiteral("Контрольная: дроби"));
    EXPECT_EQ(testColumn({"--test", "тест.txt"}), QStringLiteral("Контрольная: дроби"));
}

// Before the lesson the administrator stores the keys of a folder's tests on the school's server: an
// attempt that came already is judged by its key at once. A journal file takes no key, and a folder
// without a test file is said so.
TEST(JournalCommand, StoresTheKeysOfAFoldersTests)
{
    // The right answer is the second option, Париж, which has index 1 when counted from zero.
    TestFileOnDisk file("&Столица Франции?\n#1 Лондон\n#5 Париж\n$\n");
    const QString sha256
        = QString::fromLatin1(QCryptographicHash::hash(file.Bytes(), QCryptographicHash::Sha256).toHex());
    // Has to be a server, as a journal file refuses keys; the pc journal below shows that refusal.
    TestJournal server(Backend::Postgresql);
    server.CreateSchema();
    // The attempt claims full marks with option 0 as both chosen and correct. The file's key says
    // 1, so judging by the key must overturn the claim.
    server.Add({.id = "early",
        .startedAt = "2026-03-10T09:00:00Z",
        .student = "Орлов Иван",
        .test = sha256,
        .questionCount = 1,
        .correctCount = 1,
        .percent = 100,
        .mark = 5,
        .chosen = {0},
        .correct = {0}});
    TestJournal pc(Backend::Sqlite, QStringLiteral("pc"));
    pc.CreateSchema();
    // Used twice: as the folder without a test file, and as the place where settings are looked
    // for.
    QTemporaryDir empty;
    struct Run {
        const char *name;
        QString folder;
        QString journal;
        int exitCode;
        const char *says;
    };
    // The order matters: Again repeats Server to show that storing a key twice still reports one
    // and fails nothing. The last two runs must leave what is stored untouched, as the query after
    // the loop sees the state after all four.
    const Run runs[] = {
        {"Server", file.Folder(), server.UriText(), 0, "ключи на сервере журнала: 1"},
        {"Again", file.Folder(), server.UriText(), 0, "ключи на сервере журнала: 1"},
        {"JournalFile", file.Folder(), pc.UriText(), 2, "ключи тестов хранит только сервер журнала"},
        {"NoTestFile", empty.path(), server.UriText(), 1, "нет файлов «Тест.txt»"},
    };
    for (const Run &run : runs) {
        // The runs share their assertions, so a failure needs the run's name to be told apart.
        SCOPED_TRACE(run.name);
        QProcess process;
        process.setProcessEnvironment(JournalEnvironment(empty.path()));
        process.start(
            QStringLiteral(TESTMARK_JOURNAL_PATH), {"--keys", run.folder, "--journal", run.journal});
        ASSERT_TRUE(process.waitForFinished(30000));
        // Both streams are joined, so the check does not depend on which one a message goes to.
        const QString said
            = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), run.exitCode) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(run.says))) << said.toStdString();
    }
    // Joins the two tables without a condition, so the rows number tests times verdicts. Exactly
    // one row therefore proves one test and one verdict, with no duplicate from the second run.
    QSqlQuery stored(server.Database());
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT t.correct_options, v.mark FROM tests t, verdicts v")))
        << stored.lastError().text().toStdString();
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toString(), QStringLiteral("1"));
    // The attempt came with mark 5; judged by the stored key its one answer is wrong, and the
    // verdict is 2.
    EXPECT_EQ(stored.value(1).toInt(), 2);
    EXPECT_FALSE(stored.next());
}

} // namespace
