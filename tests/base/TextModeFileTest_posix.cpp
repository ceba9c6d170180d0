// Files that only POSIX has: FIFOs, devices behind links, links themselves, and file modes.
#include "OpenCase.h"
#include "TempFolder.h"
#include "base/SystemError.h"
#include "base/TextModeFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TextModeFilePosixOpenFails : public testing::TestWithParam<OpenCase> { };

TEST_P(TextModeFilePosixOpenFails, WithItsKindAndNothingOpen)
{
    ExpectOpenFails(GetParam());
}

// The kind must be found without reading or waiting, and links are judged by what they point to.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeFilePosixOpenFails,
    testing::Values(OpenCase {"UnderAFile", [](const TempFolder &f) { return f.Write("file", "") / "t.txt"; },
                        FileFailure::NotAFolderInPath},
        OpenCase {"FifoWithoutWriter",
            [](const TempFolder &f) {
                // A plain blocking open for reading would wait here for a writer, and the test
                // would hang.
                const fs::path fifo = f.Path() / "fifo";
                ::mkfifo(fifo.c_str(), 0600);
                return fifo;
            },
            FileFailure::NotRegularFile},
        OpenCase {"LinkToDevZero",
            [](const TempFolder &f) {
                // The link leads to a device that never runs out of bytes, so it has to be refused
                // at opening.
                const fs::path link = f.Path() / "zero";
                fs::create_symlink("/dev/zero", link);
                return link;
            },
            FileFailure::NotRegularFile},
        OpenCase {"DanglingLink",
            [](const TempFolder &f) {
                // The link itself exists; its missing target decides the result.
                const fs::path link = f.Path() / "dangling";
                fs::create_symlink(f.Path() / "nowhere", link);
                return link;
            },
            FileFailure::NotFound}),
    [](const auto &info) { return info.param.name; });

TEST(TextModeFile, UnreadableFileFails)
{
    // File modes do not stop root, so the open would succeed and the test would fail for no fault
    // of the reader.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    TempFolder folder;
    const fs::path path = folder.Write("t.txt", "&Q\n");
    // Removing the file later needs rights on the folder, not on the file, so the cleanup still
    // works.
    fs::permissions(path, fs::perms::none);
    TextModeFile file;
    EXPECT_EQ(FailureKind(file.Open(path.string())), FileFailure::AccessDenied);
    EXPECT_FALSE(file.IsOpen());
}

TEST(TextModeFile, FollowsALinkToARegularFile)
{
    TempFolder folder;
    const fs::path link = folder.Path() / "link.txt";
    fs::create_symlink(folder.Write("t.txt", "&Q\r\n"), link);
    TextModeFile file;
    ASSERT_EQ(file.Open(link), 0);
    char buffer[200];
    // Four bytes in the target, three delivered: the CR is dropped.
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "&Q\n");
}

} // namespace
