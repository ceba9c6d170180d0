// A test file without the right to read it, made with POSIX file modes.
#include "AppFixture.h"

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
