#include "viewer/core/TestCatalog.h"
#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "base/FilePath.h"
#include "base/TestFileNames.h"

#include <QSqlQuery>
#include <cstdio>
#include <fstream>

namespace {

const char *const Sample = "&Столица Франции?\r\n#1 Лондон\r\n#5 Париж\r\n#1 Рим\r\n$\r\n"
                           "&Сколько будет 2 && 2?\n#1 3\n#5 4\n$\n";

TEST(TestCatalog, ReadsTheQuestionsAsTheStudentsSawThem)
{
    TestFileOnDisk file(Sample);
    const std::optional<TestFileInfo> info = TestCatalog::Read(FilePathFromText(file.Path()));
    ASSERT_TRUE(info);
    // The SHA-256 of the file's Windows-1251 bytes, as sha256sum gives it.
    EXPECT_EQ(
        info->sha256, QStringLiteral("1f4aefb2300302cfbaf1970a4725e807fc92e121dac96ae930968f539d98947b"));
    ASSERT_EQ(info->questions.size(), 2u);
    EXPECT_EQ(info->questions[0].text, QStringLiteral("Столица Франции?"));
    EXPECT_EQ(info->questions[0].options, (QStringList {"Лондон", "Париж", "Рим"}));
    EXPECT_EQ(info->questions[0].correct, 1);
    EXPECT_EQ(info->questions[1].text, QStringLiteral("Сколько будет 2 & 2?")); // "&&" shows one "&"
    EXPECT_EQ(info->questions[1].options, (QStringList {"3", "4"}));

    TestCatalog catalog;
    catalog.Add(*info);
    // Without a title line the test is named by its file and folder, not by its first question.
    EXPECT_EQ(catalog.Label(info->sha256),
        QStringLiteral("«Тест.txt, папка %1» (файл изменён %2)")
            .arg(QDir(file.Folder()).dirName(), QDate::currentDate().toString("dd.MM.yyyy")));
    EXPECT_EQ(catalog.Label(QStringLiteral("0123456789abcdef")), QStringLiteral("тест 01234567"));
}

TEST(TestCatalog, FindsTestFilesInFoldersBelowUnderEachName)
{
    TestFileOnDisk first(Sample);
    // On Linux the Windows-1251 spelling of the name is no UTF-8: each file is made by its name as the base
    // takes paths.
    const QByteArray bytes = TestFileOnDisk::Win1251Bytes("&Другой вопрос\n#5 да\n$\n");
    int index = 0;
    for (const char *name : TestFileNames) {
        const QString folder = QStringLiteral("7Б-%1").arg(++index);
        QDir(first.Folder()).mkpath(folder);
        std::ofstream file(
            FilePathToSystem(
                FilePathFromText(first.Folder() + QLatin1Char('/') + folder + QLatin1Char('/')) + name),
            std::ios::binary);
        file.write(bytes.data(), bytes.size());
        ASSERT_TRUE(file.good()) << name;
    }

    TestCatalog catalog;
    EXPECT_EQ(catalog.AddFolder(first.Folder()), 1 + static_cast<int>(TestFileNames.size()));
}

TEST(TestCatalog, AFileThatCannotBeReadIsNoTest)
{
    QTemporaryDir folder;
    EXPECT_FALSE(TestCatalog::Read(FilePathFromText(folder.filePath(QStringLiteral("нет.txt")))));
    EXPECT_FALSE(TestCatalog::Read(FilePathFromText(folder.path()))); // a folder
}

// A heading before the first question names the test. The viewer reads a journal file and never writes
// into it: the test's key goes only to the school's server (below).
TEST(TestCatalog, NamesATestByItsTitleAndLeavesAJournalFileAsItWas)
{
    TestFileOnDisk file("Контрольная: дроби, 5 класс\n&Сколько будет 1/2 + 1/2?\n#5 1\n#1 2\n$\n"
                        "&Больше ли 1/3, чем 1/4?\n#5 да\n#1 нет\n$\n");
    const std::optional<TestFileInfo> info = TestCatalog::Read(FilePathFromText(file.Path()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name(), QStringLiteral("Контрольная: дроби, 5 класс"));
    EXPECT_EQ(info->questionLines, 2);
    TestCatalog catalog;
    catalog.Add(*info);
    EXPECT_EQ(catalog.Names().Of(info->sha256), QStringLiteral("Контрольная: дроби, 5 класс"));

    TestJournal journal;
    journal.CreateSchema();
    QSqlDatabase db = journal.Database();
    QString error;
    EXPECT_EQ(catalog.StoreKeys(db, journal.UriText(), &error), 0);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QSqlQuery stored(db);
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT COUNT(*) FROM tests")) && stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 0);
}

// On the school's server the teachers' role stores the keys; the class PCs' role may not, and the viewer
// then stores none and says nothing.
TEST(TestCatalog, StoresKeysOnTheServerWithTheTeachersRoleOnly)
{
    TestFileOnDisk file("&Сколько будет 2 + 2?\n#1 3\n#5 4\n$\n");
    const std::optional<TestFileInfo> info = TestCatalog::Read(FilePathFromText(file.Path()));
    ASSERT_TRUE(info);
    TestCatalog catalog;
    catalog.Add(*info);
    TestJournal journal(Backend::Postgresql);
    QString error;
    ASSERT_TRUE(
        SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, journal.DatabaseName()))
        << error.toStdString();

    const auto storedBy = [&](const char *role) {
        const QString connection = QString::fromLatin1(role);
        int stored = -1;
        {
            QSqlDatabase db = OpenJournalDatabase(
                SharedPostgres::server().uri(journal.DatabaseName(), connection), connection, &error);
            EXPECT_TRUE(db.isOpen()) << error.toStdString();
            error.clear();
            stored = catalog.StoreKeys(db, connection, &error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        QSqlDatabase::removeDatabase(connection);
        return stored;
    };
    EXPECT_EQ(storedBy("testmark_pc"), 0);
    EXPECT_EQ(storedBy("testmark_teacher"), 1);
    QSqlQuery stored(journal.Database());
    ASSERT_TRUE(stored.exec(QStringLiteral("SELECT title, question_count, correct_options FROM tests")));
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(2).toString(), QStringLiteral("1"));
    EXPECT_EQ(TestNames::Load(journal.Database()).Of(info->sha256), stored.value(0).toString());
    EXPECT_EQ(
        stored.value(0).toString(), QStringLiteral("Тест.txt, папка %1").arg(QDir(file.Folder()).dirName()));
    EXPECT_EQ(stored.value(1).toInt(), 1);
}

} // namespace
