// testmark-journal's commands of served lessons, the real executable against the real server set up with
// the shipped file: a test published and read back as the server keeps it, lessons opened and closed,
// rooms kept by the owner's role only.

#include "JournalBackend.h"
#include "TestFileOnDisk.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// What one run of the program left behind. Run takes carriage returns out of both texts, so
// expected strings can end lines with "\n" on every platform.
struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// Runs the real program on a PostgreSQL database set up before each test, then looks into the
// tables past the program. The tests expect tests and lessons to be numbered from 1, so they
// cannot share a database that already holds some.
class ServedCommandTest : public testing::Test {
protected:
    void SetUp() override { m_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL)); }
    // The command as a teacher (or, with `owner`, the administrator) types it.
    Outcome Run(QStringList arguments, bool owner = false)
    {
        // The journal is added here for every run, so callers pass only the command and its own
        // options. The role in the URI is the one difference between a teacher's run and the
        // owner's.
        arguments << QStringLiteral("--journal")
                  << SharedPostgres::server().uriText(m_database,
                         owner ? PostgresServer::superuser() : QStringLiteral("testmark_teacher"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The machine's own settings must not reach the program: its journal variable is removed
        // and the configuration folders point to a temporary one. The UTF-8 locale is for the
        // Cyrillic in arguments and output.
        environment.remove(QStringLiteral("TESTMARK_JOURNAL"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_home.path());
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESTMARK_JOURNAL_PATH), arguments);
        // An ASSERT cannot stand in a function that returns a value, so after a timeout the test
        // is marked failed and goes on.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r')),
            QString::fromUtf8(process.readAllStandardError()).remove(QLatin1Char('\r'))};
    }
    // Asks the database directly, so a check does not depend on what the program says of itself.
    // The answer is plain text: "|" between columns, "\n" after each row, and nothing for a null.
    QString Superuser(const QString &sql)
    {
        QString output;
        QString error;
        EXPECT_TRUE(SharedPostgres::server().psql(sql, &error, &output, m_database)) << error.toStdString();
        return output;
    }

    QString m_database;
    QTemporaryDir m_home;
};

// The reader's own blocks as the server keeps them: a question line's caption stays on the next block
// without one, the block cut off by the end, and after the end the display as the end left it.
TEST_F(ServedCommandTest, PublishingKeepsTheReplayOfTheReader)
{
    // The second block has no question line of its own and the last has no closing "$". Only the
    // "&" that starts a line marks a question; the one before "1/2" belongs to the caption.
    const TestFileOnDisk file(
        "Дроби, 5 класс\n&Сколько будет &1/2?\n#1 четверть\n#5 половина\n$\n#5 без вопроса\n"
        "#1 ещё\n$\n&Хвост\n#5 x\n");
    const Outcome published = Run({QStringLiteral("--publish"), file.Path()});
    EXPECT_EQ(published.code, 0) << published.err.toStdString();
    EXPECT_EQ(published.out, QStringLiteral("Опубликован тест 1\tДроби, 5 класс\n"));

    // Captions and options are kept as Windows-1251 bytes. Both sides are compared as hex, so no
    // conversion on the way can hide a difference.
    const auto hex
        = [](const char *utf8) { return QString::fromLatin1(TestFileOnDisk::Win1251Bytes(utf8).toHex()); };
    // The last two columns are the question lines read for the block and the index of the right
    // option, counted from 0. "половина" is second in its block, hence 1; "без вопроса" is first,
    // hence 0. The second block repeats the first caption but adds 0 question lines. The row after
    // the end keeps the last caption, has no options and so has -1 for the right one.
    EXPECT_EQ(
        Superuser(QStringLiteral("SELECT number, kind, encode(caption, 'hex'), (SELECT string_agg(encode(o, "
                                 "'hex'), ',') FROM unnest(options) o), question_lines, correct "
                                 "FROM published_blocks ORDER BY number")),
        QStringLiteral(
            "1|asked|%1|%2,%3|1|1\n2|asked|%1|%4,%5|0|0\n3|cut_off|%6|%7|1|0\n4|after_end|%6||0|-1\n")
            .arg(hex("Сколько будет &1/2?"), hex("четверть"), hex("половина"), hex("без вопроса"), hex("ещё"),
                hex("Хвост"), hex("x")));
    // The total is the sum over the blocks, 1 + 0 + 1 = 2. The file's bytes are compared inside
    // the server, which answers "t" when they are equal to the last byte.
    EXPECT_EQ(Superuser(QStringLiteral("SELECT question_lines, file_bytes = '\\x%1' FROM published_tests")
                            .arg(QString::fromLatin1(file.Bytes().toHex()))),
        QStringLiteral("2|t\n"));

    // The same bytes again are the same test, whatever the title.
    const Outcome again = Run(
        {QStringLiteral("--publish"), file.Path(), QStringLiteral("--title"), QStringLiteral("Другое")});
    // Publishing again is no error: the code is 0, and the number and title of the first time are
    // printed, not the new title.
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QStringLiteral("Тест уже опубликован: 1\tДроби, 5 класс\n"));
}

// One lesson's life in order, each step resting on the rows left by those before it: the numbers 1
// and 2 and the counts of open lessons hold only in this sequence.
TEST_F(ServedCommandTest, ALessonFromPublishingToClosing)
{
    const TestFileOnDisk file("&Вопрос\n#5 да\n#1 нет\n$\n");
    // Nothing published yet gives code 1, as closing does below when no lesson is open; refusals
    // and bad input give 2.
    EXPECT_EQ(Run({QStringLiteral("--published")}).code, 1);
    EXPECT_EQ(
        Run({QStringLiteral("--publish"), file.Path(), QStringLiteral("--title"), QStringLiteral("Проверка")})
            .out,
        QStringLiteral("Опубликован тест 1\tПроверка\n"));
    const Outcome listed = Run({QStringLiteral("--published")});
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    // Only the start is compared, because the time of publishing that follows changes with each
    // run.
    EXPECT_TRUE(listed.out.startsWith(
        QStringLiteral("Номер\tНазвание\tВопросов\tОпубликован\tSHA-256\n1\tПроверка\t1\t")))
        << listed.out.toStdString();

    const Outcome opened = Run({QStringLiteral("--open"), QStringLiteral("Проверка"),
        QStringLiteral("--class"), QStringLiteral("7Б"), QStringLiteral("--minutes"), QStringLiteral("45")});
    EXPECT_EQ(opened.code, 0) << opened.err.toStdString();
    EXPECT_EQ(opened.out, QStringLiteral("Открыт урок 1\n"));
    // The difference of the two times is checked, not the times themselves, so the result is
    // exactly the 45 minutes asked for whatever the clock says.
    EXPECT_EQ(Superuser(QStringLiteral("SELECT \"class\", ends_at - opened_at FROM lessons")),
        QStringLiteral("7Б|00:45:00\n"));
    // Lesson 1 was opened for 7Б but without a room, and that is enough to take the whole school:
    // a second lesson without a room is refused. The test is named by its number here and by its
    // title above; both are accepted.
    const Outcome twice = Run({QStringLiteral("--open"), QStringLiteral("1")});
    EXPECT_EQ(twice.code, 2);
    EXPECT_TRUE(twice.err.contains(QStringLiteral("урок для всей школы уже открыт")))
        << twice.err.toStdString();
    const Outcome unknown = Run({QStringLiteral("--open"), QStringLiteral("Нет такого")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("тест «Нет такого» не опубликован")))
        << unknown.err.toStdString();

    // Rooms are the owner's.
    const QStringList room = {QStringLiteral("--room"), QStringLiteral("Кабинет 12"),
        QStringLiteral("--addresses"), QStringLiteral("192.168.1.0/24,10.0.5.17")};
    EXPECT_EQ(Run(room).code, 2);
    // The same arguments that failed for the teacher succeed for the owner, so it was the role
    // that was refused and not the addresses.
    const Outcome made = Run(room, true);
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    // A single address is stored as a range of one, "/32".
    EXPECT_EQ(Superuser(QStringLiteral("SELECT name, addresses FROM rooms")),
        QStringLiteral("Кабинет 12|{192.168.1.0/24,10.0.5.17/32}\n"));
    const Outcome badRange = Run({QStringLiteral("--room"), QStringLiteral("13"),
                                     QStringLiteral("--addresses"), QStringLiteral("192.168.1.300")},
        true);
    EXPECT_EQ(badRange.code, 2);
    EXPECT_TRUE(badRange.err.contains(QStringLiteral("192.168.1.300"))) << badRange.err.toStdString();

    // A lesson in a room may run beside the whole school's. It gets number 2, so the refused
    // attempts above used up no number.
    EXPECT_EQ(Run({QStringLiteral("--open"), QStringLiteral("1"), QStringLiteral("--room"),
                      QStringLiteral("Кабинет 12")})
                  .out,
        QStringLiteral("Открыт урок 2\n"));
    // Naming the room closes its lesson alone; a second try finds nothing left there.
    EXPECT_EQ(
        Run({QStringLiteral("--close"), QStringLiteral("Кабинет 12")}).out, QStringLiteral("Урок закрыт\n"));
    const Outcome nothing = Run({QStringLiteral("--close"), QStringLiteral("Кабинет 12")});
    EXPECT_EQ(nothing.code, 1);
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("открытого урока нет"))) << nothing.err.toStdString();
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM lessons WHERE closed_at IS NULL")),
        QStringLiteral("1\n"))
        << "the whole school's lesson stays open";
    // Without a room the command reaches the school's lesson, and the count of open ones falls
    // from 1 to 0.
    EXPECT_EQ(Run({QStringLiteral("--close")}).code, 0);
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM lessons WHERE closed_at IS NULL")),
        QStringLiteral("0\n"));
}

TEST_F(ServedCommandTest, WhatCannotBePublishedIsSaid)
{
    const Outcome missing = Run({QStringLiteral("--publish"), m_home.filePath(QStringLiteral("нет.txt"))});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("не удалось прочитать файл теста")))
        << missing.err.toStdString();

    const TestFileOnDisk file("&Вопрос\n#5 да\n$\n");
    // Started by hand because Run would add the server's journal to the arguments. Publishing into
    // an SQLite journal must end with code 2.
    QProcess process;
    process.start(QStringLiteral(TESTMARK_JOURNAL_PATH),
        {QStringLiteral("--publish"), file.Path(), QStringLiteral("--journal"),
            QStringLiteral("sqlite:") + m_home.filePath(QStringLiteral("journal.sqlite"))});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
}

} // namespace
