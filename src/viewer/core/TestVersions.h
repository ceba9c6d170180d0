#pragma once

#include "viewer/core/TestFileInfo.h"

#include <QString>
#include <vector>

class TestCatalog;

// A test whose file was edited between lessons has two hashes in the journal. The files at hand that have
// the same title and lie in folders of the same name are versions of one test: they are counted together
// where their questions agree.
namespace TestVersions {

// The versions of the test `sha256` among the files at hand, the newest file first; only itself (or none,
// without its file) when it has no other.
std::vector<const TestFileInfo *> Of(const TestCatalog &catalog, const QString &sha256);
// The numbers (1-based) of the questions that differ between two versions: in text, options or the correct
// option, or asked in one only.
std::vector<int> Differing(const TestFileInfo &a, const TestFileInfo &b);
// The question numbers that differ between any two of the versions, in order.
std::vector<int> Differing(const std::vector<const TestFileInfo *> &versions);

} // namespace TestVersions
