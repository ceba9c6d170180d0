#pragma once

#include "TempFolder.h"
#include "base/SystemError.h"
#include "base/TextModeFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

// Something that cannot be opened as a test file, made in a fresh folder, and the kind of failure it gives.
struct OpenCase {
    const char *name;
    std::filesystem::path (*make)(const TempFolder &folder);
    FileFailure failure;
};

inline void PrintTo(const OpenCase &c, std::ostream *out)
{
    *out << c.name;
}

// Opening it fails at once with its kind of failure, and leaves nothing open of what was open before: a
// failed open reads like an empty file.
inline void ExpectOpenFails(const OpenCase &c)
{
    TempFolder folder;
    TextModeFile file;
    ASSERT_EQ(file.Open(PathArgument(folder.Write("before.txt", "&Q\n"))), 0);
    const std::filesystem::path path = c.make(folder);
    const int error = file.Open(PathArgument(path));
    EXPECT_EQ(FailureKind(error), c.failure) << "error " << error;
    EXPECT_FALSE(file.IsOpen());
    char buffer[200];
    EXPECT_FALSE(file.Eof());
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_TRUE(file.Eof());
}
