#pragma once

#include "viewer/core/TestFileInfo.h"

#include <QString>
#include <map>
#include <optional>
#include <string>

// The test files at hand, found by the hash the journal keeps of each attempt's file. The journal stores
// no question text, so a question reads as text only when its file is here; otherwise it has a number.
class TestCatalog {
public:
    // Reads the file with the program's reader on the (hidden) test window Form2, which must exist; the
    // test state is left as a finished test leaves it. None when the file cannot be read.
    // The path is bytes, as the file system keeps them: a name in Windows-1251 from a Windows archive is
    // no valid UTF-8 and would not survive a QString.
    static std::optional<TestFileInfo> Read(const std::string &path);

    void Add(TestFileInfo info);
    // Adds every test file (under either spelling of its name) in the folder and the folders below it.
    // Returns how many were added.
    int AddFolder(const QString &folder);
    const TestFileInfo *Find(const QString &sha256) const;

    // "«first question…» (файл от 10.03.2026)" when the file is here, else "тест 1a2b3c4d".
    QString Label(const QString &sha256) const;

private:
    std::map<QString, TestFileInfo> m_tests;
};
