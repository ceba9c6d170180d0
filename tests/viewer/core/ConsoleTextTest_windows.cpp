// The GUI programs' texts at a command prompt: a console of the test's own stands for the prompt's, the
// programs start as its children as a prompt starts them, and what they wrote is read back from the
// console's screen, which holds characters, not bytes: a text written as bytes in another code page would
// show there as other letters.
#include "ConsoleText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <windows.h>

namespace {

// What the program is handed for its standard output and standard error.
enum class Handles {
    None, // what a command prompt gives a GUI program it starts: no standard handles at all
    Console, // the console's own handles (Wine's command prompt passes them on)
    OutputToFile, // standard output redirected into a file, standard error without a handle
};

struct Start {
    const char *name;
    Handles handles;
    bool utf8Asked = false; // TESTMARK_UTF8 set for the program
};

void PrintTo(const Start &start, std::ostream *out)
{
    *out << start.name;
}

// This process's own console for one test; afterwards none, and the standard handles as they were.
class OwnConsole {
public:
    OwnConsole()
    {
        for (int i = 0; i < 3; ++i)
            m_saved[i] = ::GetStdHandle(Standard[i]);
        ::FreeConsole();
        if (!::AllocConsole())
            return;
        SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        m_screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
            &inherited, OPEN_EXISTING, 0, nullptr);
        // Wide enough that no line of the texts wraps.
        ::SetConsoleScreenBufferSize(m_screen, COORD {250, 300});
        // A Russian command prompt's.
        ::SetConsoleOutputCP(866);
    }
    ~OwnConsole()
    {
        if (m_screen != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_screen);
        ::FreeConsole();
        for (int i = 0; i < 3; ++i)
            ::SetStdHandle(Standard[i], m_saved[i]);
    }
    OwnConsole(const OwnConsole &) = delete;
    OwnConsole &operator=(const OwnConsole &) = delete;

    HANDLE Screen() const { return m_screen; }

    // The lines written so far, without the spaces that fill them to the screen's width.
    QString Text() const
    {
        CONSOLE_SCREEN_BUFFER_INFO info {};
        if (!::GetConsoleScreenBufferInfo(m_screen, &info))
            return {};
        QStringList lines;
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD read = 0;
            ::ReadConsoleOutputCharacterW(m_screen, row.data(), info.dwSize.X, COORD {0, y}, &read);
            QString line = QString::fromWCharArray(row.data(), static_cast<qsizetype>(read));
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            lines << line;
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    static constexpr DWORD Standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE m_saved[3] {};
    HANDLE m_screen = INVALID_HANDLE_VALUE;
};

QString InCodePage(const QByteArray &bytes, UINT page)
{
    const int size = ::MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return QString::fromStdWString(text);
}

std::wstring Quoted(const QString &argument)
{
    return L"\"" + argument.toStdWString() + L"\"";
}

// The program run to its end, as a command prompt starts it: its exit code, or -1 when it did not start or
// did not end.
int RunProgram(const QString &program, const QStringList &arguments, STARTUPINFOW &startup, bool inherit)
{
    std::wstring line = Quoted(QDir::toNativeSeparators(program));
    for (const QString &argument : arguments)
        line += L" " + Quoted(argument);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(
            nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
        return -1;
    }
    ::CloseHandle(process.hThread);
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end";
        ::TerminateProcess(process.hProcess, 99);
        ::CloseHandle(process.hProcess);
        return -1;
    }
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

class ConsoleText : public testing::TestWithParam<std::tuple<TextCase, Start>> { };

TEST_P(ConsoleText, ReachesTheConsoleOfThePromptAsItsLetters)
{
    const auto &[c, start] = GetParam();
    ListedJournal journal;
    QTemporaryDir folder;
    OwnConsole console;
    ASSERT_NE(console.Screen(), INVALID_HANDLE_VALUE) << "no console: " << ::GetLastError();

    STARTUPINFOW startup {};
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE file = INVALID_HANDLE_VALUE;
    const QString filePath = folder.filePath(QStringLiteral("вывод.txt"));
    if (start.handles == Handles::Console) {
        startup.hStdOutput = console.Screen();
        startup.hStdError = console.Screen();
    } else if (start.handles == Handles::OutputToFile) {
        SECURITY_ATTRIBUTES inherited {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        file = ::CreateFileW(QDir::toNativeSeparators(filePath).toStdWString().c_str(), GENERIC_WRITE,
            FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
        startup.hStdOutput = file;
    }
    if (start.utf8Asked)
        ::SetEnvironmentVariableW(L"TESTMARK_UTF8", L"1");
    const int exitCode
        = RunProgram(*c.program, journal.Arguments(c.arguments), startup, start.handles != Handles::None);
    ::SetEnvironmentVariableW(L"TESTMARK_UTF8", nullptr);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);

    const QString screen = console.Text();
    EXPECT_EQ(exitCode, c.exitCode) << screen.toStdString();
    const QString text = QString::fromUtf8(c.text);
    if (start.handles == Handles::OutputToFile && c.where == Said::Output) {
        // The redirection is kept: into the file in the console's code page, which the prompt's type and more
        // read it in (or as UTF-8, when asked), nothing on the console.
        QFile written(filePath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_TRUE(InCodePage(bytes, start.utf8Asked ? CP_UTF8 : 866).contains(text))
            << bytes.toHex().toStdString();
        EXPECT_FALSE(screen.contains(text)) << screen.toStdString();
    } else {
        EXPECT_TRUE(screen.contains(text)) << screen.toStdString();
    }
}

const Start starts[] = {
    {"NoHandles", Handles::None},
    {"ConsoleHandles", Handles::Console},
    {"OutputToFile", Handles::OutputToFile},
    {"OutputToFileAsUtf8", Handles::OutputToFile, true},
};

INSTANTIATE_TEST_SUITE_P(Texts, ConsoleText,
    testing::Combine(testing::ValuesIn(textCases), testing::ValuesIn(starts)), [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Started from Explorer or the Start menu the program finds no console to join, and ends as it would at a
// prompt, with no one to tell.
TEST(ConsoleTextWithoutConsole, EndsAsAtAPrompt)
{
    ListedJournal journal;
    ::FreeConsole();
    STARTUPINFOW startup {};
    startup.dwFlags = STARTF_USESTDHANDLES;
    EXPECT_EQ(
        RunProgram(journalPath, journal.Arguments({"--list", "--journal", "JOURNAL"}), startup, false), 0);
    EXPECT_EQ(RunProgram(journalPath, {"--list", "--all"}, startup, false), 2);
    EXPECT_EQ(RunProgram(testmarkPath, {"--help"}, startup, false), 0);
}

} // namespace
