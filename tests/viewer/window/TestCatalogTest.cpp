/*
 * Checks how test files are read into questions and gathered in a catalog that labels them by
 * hash. Each case writes real files to a temporary folder, since reading goes by path and the hash
 * is taken over the bytes on disk.
 */
#include "ViewerFixture.h"

#include <cstdio>

namespace {

// An ampersand opens a question, #5 marks the right option, #1 a wrong one, and a dollar sign ends
// the question. The first question ends its lines with CRLF and the second with LF, so both must
// be read.
const char *const Sample = "&Столица Франции?\r\n#1 Лондон\r\n#5 Париж\r\n#1 Рим\r\n$\r\n"
                           "&Сколько будет 2 && 2?\n#1 3\n#5 4\n$\n";

TEST(TestCatalog, ReadsTheQuestionsAsTheStudentsSawThem)
{
    ReaderWindow reader;
    TestFileOnDisk file(Sample);
    const std::optional<TestFileInfo> info = TestCatalog::Read(QFile::encodeName(file.Path()).toStdString());
    ASSERT_TRUE(info);
    // The SHA-256 of the file's Windows-1251 bytes, as sha256sum gives it.
    EXPECT_EQ(
        info->sha256, QStringLiteral("1f4aefb2300302cfbaf1970a4725e807fc92e121dac96ae930968f539d98947b"));
    ASSERT_EQ(info->questions.size(), 2u);
    EXPECT_EQ(info->questions[0].text, QStringLiteral("Столица Франции?"));
    EXPECT_EQ(info->questions[0].options, (QStringList {"Лондон", "Париж", "Рим"}));
    // Options count from zero: Париж, marked #5, is the second of three, hence 1.
    EXPECT_EQ(info->questions[0].correct, 1);
    EXPECT_EQ(info->questions[1].text, QStringLiteral("Сколько будет 2 & 2?")); // "&&" shows one "&"
    EXPECT_EQ(info->questions[1].options, (QStringList {"3", "4"}));

    TestCatalog catalog;
    catalog.Add(*info);
    // A known test is labelled by its first question and its file's date, which is today because
    // the file was just written. An unknown hash gives its first eight characters.
    EXPECT_EQ(catalog.Label(info->sha256),
        QStringLiteral("«Столица Франции?» (файл от %1)").arg(QDate::currentDate().toString("dd.MM.yyyy")));
    EXPECT_EQ(catalog.Label(QStringLiteral("0123456789abcdef")), QStringLiteral("тест 01234567"));
}

TEST(TestCatalog, FindsTestFilesInFoldersBelowUnderEitherName)
{
    ReaderWindow reader;
    TestFileOnDisk first(Sample);
    QDir(first.Folder()).mkpath(QStringLiteral("7Б"));
    // The Windows-1251 spelling of the name is no UTF-8: the file is made with its name as bytes.
    const std::string second
        = QFile::encodeName(first.Folder() + QStringLiteral("/7Б/")).toStdString() + TestFileNames[1];
    std::FILE *file = std::fopen(second.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const QByteArray bytes = TestFileOnDisk::Win1251Bytes("&Другой вопрос\n#5 да\n$\n");
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fclose(file);

    TestCatalog catalog;
    // One file lies in the folder itself and one in its subfolder.
    EXPECT_EQ(catalog.AddFolder(first.Folder()), 2);
}

TEST(TestCatalog, AFileThatCannotBeReadIsNoTest)
{
    ReaderWindow reader;
    QTemporaryDir folder;
    EXPECT_FALSE(
        TestCatalog::Read(QFile::encodeName(folder.filePath(QStringLiteral("нет.txt"))).toStdString()));
    EXPECT_FALSE(TestCatalog::Read(QFile::encodeName(folder.path()).toStdString())); // a folder
}

} // namespace
