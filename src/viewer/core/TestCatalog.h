#pragma once

#include "journal/TestKey.h"
#include "viewer/core/TestFileInfo.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The test files at hand, found by the hash the journal keeps of each attempt's file. The journal stores
// no question text, so a question reads as text only when its file is here; otherwise it has a number. A
// test's name comes from its file, else from the title the journal keeps with the test's key.
class TestCatalog {
public:
    // Reads the file with the program's reader on a recorder of its blocks; the reader's test is left as a
    // finished test leaves it. None when the file cannot be read.
    // The path is bytes, as the file system keeps them: a name in Windows-1251 from a Windows archive is
    // no valid UTF-8 and would not survive a QString.
    static std::optional<TestFileInfo> Read(const std::string &path);
    // What the school's server needs to judge attempts at the test by itself.
    static TestKey KeyOf(const TestFileInfo &info);

    void Add(TestFileInfo info);
    // Adds the current folder's test file under each spelling of its name: an attempt may have been made
    // from either, though the program takes the first that is there. Returns how many were added.
    int AddCurrentFolder();
    // Adds every test file (under either spelling of its name) in the folder and the folders below it.
    // Returns how many were added.
    int AddFolder(const QString &folder);
    const TestFileInfo *Find(const QString &sha256) const;
    // Every file read, in the order of their hashes.
    std::vector<const TestFileInfo *> Files() const;

    // The titles the journal keeps, for the tests whose file is not here.
    void SetJournalNames(const TestNames &names) { m_journalNames = names; }
    // Every test's name: the file's where it is here, else the journal's.
    TestNames Names() const;
    // "«title» (файл изменён 10.03.2026)", with the file's change date, when the file is here (with ", версия
    // 2 из 2" for one of an edited test's files, TestVersions), "«title»" when the journal names it, else
    // "тест 1a2b3c4d".
    QString Label(const QString &sha256) const;

    // Stores the key and title of every file read into the school's server's table tests, once per journal,
    // so that the server judges attempts by the key and every teacher sees the test's name. Does nothing
    // where the connection may not add keys (a role other than the teachers', a journal without the table)
    // and on a journal file, which the viewer only reads. Returns how many keys it stored; a refusal of the
    // server goes to `error`.
    int StoreKeys(QSqlDatabase &db, const QString &journal, QString *error);
    // Whether keys may be stored through this connection: the school's server, a role that may add them.
    static bool MayStoreKeys(const QSqlDatabase &db);

private:
    std::map<QString, TestFileInfo> m_tests;
    TestNames m_journalNames;
    std::map<QString, std::set<QString>> m_stored; // journal to the tests stored there
};
