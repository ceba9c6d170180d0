// A test file without the right to read it, made with POSIX file modes, and one replaced while a test runs,
// which POSIX allows while the file is open and Windows does not.
#include "AppFixture.h"

#include <cstdio>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Root may read any file: the open is then made with the file system rights of an ordinary user, which
// Linux keeps per thread, so the rest of the process is not affected.
class UnprivilegedFileAccess {
public:
    UnprivilegedFileAccess()
        : m_active(::geteuid() == 0)
    {
        if (m_active)
            ::setfsuid(65534); // nobody
    }
    ~UnprivilegedFileAccess()
    {
        if (m_active)
            ::setfsuid(0);
    }
    bool Effective() const { return !m_active || ::setfsuid(static_cast<uid_t>(-1)) == 65534; }

private:
    bool m_active;
};

TEST_F(AppTest, ATestFileWithoutReadPermissionIsReported)
{
    WriteTestFile("&Q\n#5 a\n$\n");
    ASSERT_EQ(::chmod(TestFileNames[0], 0), 0);
    ASSERT_EQ(::chmod(m_folder.Path().toLocal8Bit().constData(), 0755), 0); // the folder itself is open
    Form2->RadioGroup1->Caption = "Before"_ansi;
    QString message;
    {
        UnprivilegedFileAccess user;
        ASSERT_TRUE(user.Effective());
        try {
            StartTest();
        } catch (const Exception &e) {
            message = Win1251::ToDisplay(e.Message);
        }
    }
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Не удалось открыть файл теста «Тест.txt» в папке «")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QString::fromUtf8("»: нет права на чтение"))) << message.toStdString();
    EXPECT_EQ(TestFile, nullptr);
    EXPECT_FALSE(LoadQuestion());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString());

    // Once the file can be read, the next test runs.
    ASSERT_EQ(::chmod(TestFileNames[0], 0644), 0);
    UnprivilegedFileAccess user;
    EXPECT_TRUE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), "Q"_ansi);
}

TEST_F(AppTest, TestFileReplacedWhileATestRuns)
{
    WriteTestFile("&Old one\n#5 a\n$\n&Old two\n#5 b\n$\n");
    ASSERT_TRUE(StartTest());
    WriteTestFile("&New\n#5 n\n$\n", "new.txt");
    ASSERT_EQ(std::rename("new.txt", TestFileNames[0]), 0); // over the open file
    JudgeAnswer();
    ASSERT_TRUE(LoadQuestion());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), "Old two"_ansi) << "the running test keeps its file";
    JudgeAnswer();
    EXPECT_FALSE(LoadQuestion());
    ASSERT_TRUE(StartTest());
    EXPECT_EQ(Form2->RadioGroup1->Caption(), "New"_ansi) << "the next test reads the new file";
}
