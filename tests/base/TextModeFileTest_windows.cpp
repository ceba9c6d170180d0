// The hazards of Windows itself: files held by other programs, folders and devices under a file's name,
// access control lists, and paths longer than the old limit of 260 characters.
#include "OpenCase.h"
#include "TempFolder.h"
#include "base/SystemError.h"
#include "base/TextModeFile.h"
#include "base/Win1251.h"

#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

#include <sddl.h> // after windows.h, which it needs

namespace {

namespace fs = std::filesystem;

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// A handle closed at the end of the scope.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    { }
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

std::string FirstLine(TextModeFile &file)
{
    char buffer[200];
    const int got = file.Gets(buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

class TextModeFileWindowsOpenFails : public testing::TestWithParam<OpenCase> { };

TEST_P(TextModeFileWindowsOpenFails, WithItsKindAndNothingOpen)
{
    ExpectOpenFails(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextModeFileWindowsOpenFails,
    testing::Values(OpenCase {"UnderAFile", [](const TempFolder &f) { return f.Write("file", "") / "t.txt"; },
                        FileFailure::PathNotFound},
        OpenCase {"MissingFolder", [](const TempFolder &f) { return f.Path() / "none" / "t.txt"; },
            FileFailure::PathNotFound},
        OpenCase {
            "NullDevice", [](const TempFolder &) { return fs::path(L"NUL"); }, FileFailure::NotRegularFile},
        OpenCase {"NameWithAQuestionMark", [](const TempFolder &f) { return f.Path() / "t?.txt"; },
            FileFailure::InvalidName}),
    [](const auto &info) { return info.param.name; });

// A program that opened the file without sharing it (some editors and archivers do): the test file is
// refused at once, with a reason a teacher understands, instead of waiting. Sharing is decided per open
// handle, so a handle of this process stands for the other program's.
TEST(TextModeFileWindows, AFileHeldExclusivelyIsRefusedAtOnceWithAClearReason)
{
    TempFolder folder;
    const fs::path path = folder.Write(reinterpret_cast<const char *>(u8"Тест.txt"), "&Q\r\n#5 a\r\n$\r\n");
    const Handle other(
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other.IsValid());
    TextModeFile file;
    const int error = file.Open(PathArgument(path));
    EXPECT_EQ(FailureKind(error), FileFailure::SharingViolation);
    EXPECT_FALSE(file.IsOpen());
    const QString reason = Win1251::ToDisplay(OpenFailureReason(error));
    EXPECT_TRUE(
        reason.startsWith(QString::fromUtf8("файл открыт в другой программе, и она не даёт его читать (")))
        << reason.toStdString();
}

// A teacher's editor that has the file open is not refused by a student's test that opens it, nor the
// test by it; saving the file or deleting it while the test reads it goes through.
TEST(TextModeFileWindows, AnEditorWorksOnTheFileWhileItIsRead)
{
    TempFolder folder;
    const fs::path path = folder.Write(reinterpret_cast<const char *>(u8"Тест.txt"), "&Old\r\n#5 a\r\n");
    const auto openedByTheEditor = [&path] {
        return ::CreateFileW(
            path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    TextModeFile file;
    {
        const Handle editor(openedByTheEditor()); // the editor first
        ASSERT_TRUE(editor.IsValid()) << ::GetLastError();
        ASSERT_EQ(file.Open(PathArgument(path)), 0);
        EXPECT_EQ(FirstLine(file), "&Old\n");
    }
    {
        const Handle editor(openedByTheEditor()); // the test first
        EXPECT_TRUE(editor.IsValid()) << ::GetLastError();
    }

    // Written in place while the test reads it, as Notepad saves. (Saving a new file under another name and
    // renaming it over this one is refused by Windows itself while any program holds the file open, whatever
    // it shares.)
    {
        const HANDLE editor = ::CreateFileW(
            path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING, 0, nullptr);
        const Handle closed(editor);
        ASSERT_TRUE(closed.IsValid()) << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(editor, "&New\r\n", 6, &written, nullptr));
    }
    TextModeFile next;
    ASSERT_EQ(next.Open(PathArgument(path)), 0);
    EXPECT_EQ(FirstLine(next), "&New\n");
    next.Close();
    // And deleted while it is read.
    EXPECT_TRUE(::DeleteFileW(path.c_str())) << ::GetLastError();
}

// An access control list that denies reading: refused as a file without the right to read it. Wine keeps
// such a list but does not enforce it on opening; there the case cannot be shown and is skipped.
TEST(TextModeFileWindows, AFileTheUserMayNotReadIsRefused)
{
    TempFolder folder;
    const fs::path path = folder.Write("t.txt", "&Q\r\n");
    PSECURITY_DESCRIPTOR denied = nullptr;
    // Everyone: reading denied, everything else allowed (so that the folder can still be removed).
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(D;;FR;;;WD)(A;;FA;;;WD)", SDDL_REVISION_1, &denied, nullptr));
    const bool set = ::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, denied);
    ::LocalFree(denied);
    ASSERT_TRUE(set) << ::GetLastError();
    TextModeFile file;
    const int error = file.Open(PathArgument(path));
    if (error == 0 && UnderWine())
        GTEST_SKIP() << "Wine does not enforce a file's access control list: the denied file opened";
    EXPECT_EQ(FailureKind(error), FileFailure::AccessDenied) << "error " << error;
    EXPECT_EQ(Win1251::ToDisplay(OpenFailureReason(error)), QString::fromUtf8("нет права на чтение"));
}

// A named pipe under a path is opened without waiting and refused, like a FIFO on POSIX.
TEST(TextModeFileWindows, ANamedPipeIsRefusedWithoutWaiting)
{
    const std::wstring name = L"\\\\.\\pipe\\testmark-" + std::to_wstring(::GetCurrentProcessId());
    const Handle server(::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(server.IsValid()) << ::GetLastError();
    TextModeFile file;
    EXPECT_EQ(
        FailureKind(file.Open(QString::fromStdWString(name).toStdString())), FileFailure::NotRegularFile);
    EXPECT_FALSE(file.IsOpen());
}

// Deep folders make full paths longer than 260 characters, which the system opens only in a special form.
TEST(TextModeFileWindows, APathLongerThan260CharactersOpens)
{
    TempFolder folder;
    std::wstring deep = L"\\\\?\\" + fs::absolute(folder.Path()).make_preferred().wstring();
    for (wchar_t letter = L'a'; letter <= L'f'; ++letter) {
        deep += L'\\' + std::wstring(50, letter);
        ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
    }
    const std::wstring file = deep + L"\\Тест.txt";
    {
        const HANDLE out = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        const Handle closed(out);
        ASSERT_TRUE(closed.IsValid()) << ::GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(out, "&Q\r\n", 4, &written, nullptr));
    }

    const std::wstring plain = file.substr(4); // C:\…\Тест.txt
    ASSERT_GT(plain.size(), 260u);
    for (const std::wstring &path : {plain, fs::path(plain).generic_wstring()}) {
        TextModeFile reader;
        ASSERT_EQ(reader.Open(QString::fromStdWString(path).toStdString()), 0) << path.size();
        EXPECT_EQ(FirstLine(reader), "&Q\n");
    }
}

} // namespace
