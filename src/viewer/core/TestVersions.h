#pragma once

#include "viewer/core/TestFileInfo.h"
#include "viewer/core/TestNames.h"

#include <QString>
#include <QStringList>
#include <vector>

class TestCatalog;
class TestJoins;

// A test whose file was edited between lessons has two hashes in the journal. The files at hand that have
// the same title and lie in folders of the same name are versions of one test, and so are those a teacher
// joined (TestJoins): they are counted together where their questions agree.
namespace TestVersions {

// The versions of the test `sha256` among the files at hand, the newest file first; only itself (or none,
// without its file) when it has no other.
std::vector<const TestFileInfo *> Of(const TestCatalog &catalog, const QString &sha256);
// The numbers (1-based) of the questions that differ between two versions: in text, options or the correct
// option, or asked in one only.
std::vector<int> Differing(const TestFileInfo &a, const TestFileInfo &b);
// The question numbers that differ between any two of the versions, in order.
std::vector<int> Differing(const std::vector<const TestFileInfo *> &versions);

// A test with every version of it.
struct Group {
    QStringList hashes; // the test's own first, then the others in order
    std::vector<const TestFileInfo *> files; // those at hand, the newest first
    QStringList Others() const { return hashes.mid(1); }
};
// The versions of the test `sha256`: the files at hand of its title and folder (Of) and the tests a
// teacher joined to it, and theirs in turn. catalog may be null.
Group GroupOf(const TestCatalog *catalog, const TestJoins &joins, const QString &sha256);
// What a page says of versions counted together: the files' dates, the versions whose file is not at hand,
// and the questions that differ (not added up). Empty for a test of one version.
QString Line(
    const std::vector<const TestFileInfo *> &files, qsizetype withoutFile, const std::vector<int> &differing);
// What a page says of the versions `hashes` counted together, whose files at hand are `files`: the
// questions that differ between those files, which are not added up, and the Line. Nothing for one version.
struct Counted {
    std::vector<int> differing;
    QString line;
};
Counted Count(std::vector<const TestFileInfo *> files, const QStringList &hashes);
// The tests' names with each version of the group marked "(версия 1 из 2)", the oldest file first and those
// without a file after it, for a list that shows the versions together. As they were for one version.
TestNames Marked(TestNames names, const Group &group);

} // namespace TestVersions
