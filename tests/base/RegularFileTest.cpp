#include "base/RegularFile.h"
#include "TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

// The checker's way of reading a file once for two purposes: one reader goes through a duplicate from the
// start, while the other reads the original at offsets of its own choosing.
TEST(RegularFile, ReadsAtOffsetsLeaveADuplicateUndisturbed)
{
    TempFolder folder;
    std::string content;
    for (int i = 0; i < 100; ++i)
        content += "line " + std::to_string(i) + "\n";
    RegularFile original;
    ASSERT_EQ(original.Open(PathArgument(folder.Write("t.txt", content))), 0);
    RegularFile copy;
    ASSERT_EQ(original.Duplicate(copy), 0);
    ASSERT_TRUE(copy.IsOpen());

    std::string sequential;
    char buffer[13];
    int error = 0;
    for (std::int64_t offset = 0;; offset += 5) {
        char at[3];
        const std::ptrdiff_t got
            = original.ReadAt(offset % static_cast<std::int64_t>(content.size()), at, sizeof at, error);
        ASSERT_GT(got, 0);
        EXPECT_EQ(std::string(at, static_cast<std::size_t>(got)),
            content.substr(static_cast<std::size_t>(offset) % content.size(), static_cast<std::size_t>(got)));
        const std::ptrdiff_t read = copy.Read(buffer, sizeof buffer, error);
        ASSERT_GE(read, 0);
        if (read == 0)
            break;
        sequential.append(buffer, static_cast<std::size_t>(read));
    }
    EXPECT_EQ(sequential, content);
    EXPECT_EQ(original.ReadAt(static_cast<std::int64_t>(content.size()), buffer, sizeof buffer, error), 0);
}

// Handed over as a C library descriptor, the open file reads through Qt like any other.
TEST(RegularFile, GivesADescriptorThatQtReads)
{
    TempFolder folder;
    RegularFile file;
    ASSERT_EQ(file.Open(PathArgument(folder.Write("t.txt", "&Q\r\n#5 a\r\n"))), 0);
    int descriptor = -1;
    ASSERT_EQ(file.ReleaseDescriptor(descriptor), 0);
    EXPECT_FALSE(file.IsOpen());
    QFile qt;
    ASSERT_TRUE(qt.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(qt.readAll(), QByteArray("&Q\r\n#5 a\r\n"));
}

// A closed file neither reads nor hands anything over.
TEST(RegularFile, ClosedReadsNothing)
{
    RegularFile file;
    char buffer[4];
    int error = 0;
    EXPECT_EQ(file.Read(buffer, sizeof buffer, error), -1);
    EXPECT_NE(error, 0);
    RegularFile copy;
    EXPECT_NE(file.Duplicate(copy), 0);
    int descriptor = 0;
    EXPECT_NE(file.ReleaseDescriptor(descriptor), 0);
    EXPECT_EQ(descriptor, -1);
}

} // namespace
