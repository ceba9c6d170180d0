/*
 * Runs the journal program as a child process to store a class list from a file, once against each
 * backend. The test creates the schema first, and the program gets the same journal by its URI.
 * What was stored is then read back through the test's own connection with ClassRoster::Load, so
 * the printed text and the database are checked separately.
 */
#include "viewer/core/ClassRoster.h"

#include "JournalFixture.h"
#include "JournalProcess.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// testmark-journal --roster as a whole process, into a journal of either kind.
class RosterCommand : public testing::TestWithParam<Backend> {
protected:
    // Runs the program; its exit code, with what it printed.
    int Run(const QStringList &arguments, QString *output, QString *errors)
    {
        return RunJournal(arguments, m_folder.path(), output, errors);
    }

    QString File(const QByteArray &bytes)
    {
        // The name is fixed, so a second call in one test overwrites the first file. Leaving the
        // function closes the file, which puts its bytes on disk before the program reads them.
        const QString path = m_folder.filePath(QStringLiteral("список.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_P(RosterCommand, StoresTheListOfAFileForThisSchoolYear)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    // A spreadsheet's table saved on a Russian Windows: Windows-1251, ";" between cells.
    const QString path = File("\xB9;\xD4\xC8\xCE\n1;\xD1\xE8\xE4\xEE\xF0\xEE\xE2 \xC8\xE2\xE0\xED\n"
                              "2;\xCF\xE5\xF2\xF0\xEE\xE2\xE0 \xC0\xED\xED\xE0\n");
    QString output, errors;
    // Three rows go in and two students come out: the heading row and the column of numbers are
    // not names.
    EXPECT_EQ(Run({"--roster", "7 А", path, "--journal", journal.UriText()}, &output, &errors), 0)
        << errors.toStdString();
    const int year = ClassRoster::SchoolYearOf(QDate::currentDate());
    EXPECT_EQ(output,
        QStringLiteral(
            "Список 7 А на %1 учебный год записан в журнал, учеников: 2\nСидоров Иван\nПетрова Анна\n")
            .arg(ClassRoster::SchoolYearText(year)));
    QString error;
    // Typed "7 А", printed "7А", looked up as "7а": the spellings must all lead to one list.
    const auto roster = ClassRoster::Load(journal.Database(), QStringLiteral("7а"), year, &error);
    ASSERT_TRUE(roster) << error.toStdString();
    EXPECT_EQ(roster->students, (QStringList {"Сидоров Иван", "Петрова Анна"}));
}

TEST_P(RosterCommand, SaysWhyNothingIsStored)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    QString output, errors;
    EXPECT_EQ(
        Run({"--roster", "7А", m_folder.filePath(QStringLiteral("нет.csv")), "--journal", journal.UriText()},
            &output, &errors),
        2);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("testmark-journal: Не удалось открыть файл")))
        << errors.toStdString();
    // Rows that hold nothing but numbers give no names, so this file is refused although it opens.
    EXPECT_EQ(Run({"--roster", "7А", File("1\n2\n"), "--journal", journal.UriText()}, &output, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("testmark-journal: В списке нет ни одного имени.\n")))
        << errors.toStdString();
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Backends, RosterCommand, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

} // namespace
