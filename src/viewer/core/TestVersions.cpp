#include "viewer/core/TestVersions.h"

#include "viewer/core/TestCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace TestVersions {

namespace {

QString FolderName(const TestFileInfo &file)
{
    return QFileInfo(file.path).absoluteDir().dirName();
}

bool Same(const TestFileInfo::Question &a, const TestFileInfo::Question &b)
{
    return a.text == b.text && a.options == b.options && a.correct == b.correct;
}

} // namespace

std::vector<const TestFileInfo *> Of(const TestCatalog &catalog, const QString &sha256)
{
    const TestFileInfo *file = catalog.Find(sha256);
    if (!file)
        return {};
    std::vector<const TestFileInfo *> versions {file};
    if (file->title.isEmpty())
        return versions; // only a title says that two files are one test
    for (const TestFileInfo *other : catalog.Files()) {
        if (other != file && other->title == file->title && FolderName(*other) == FolderName(*file))
            versions.push_back(other);
    }
    std::sort(versions.begin(), versions.end(), [](const TestFileInfo *a, const TestFileInfo *b) {
        return a->modified != b->modified ? a->modified > b->modified : a->sha256 < b->sha256;
    });
    return versions;
}

std::vector<int> Differing(const TestFileInfo &a, const TestFileInfo &b)
{
    std::vector<int> numbers;
    const std::size_t count = std::max(a.questions.size(), b.questions.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= a.questions.size() || i >= b.questions.size() || !Same(a.questions[i], b.questions[i]))
            numbers.push_back(static_cast<int>(i) + 1);
    }
    return numbers;
}

std::vector<int> Differing(const std::vector<const TestFileInfo *> &versions)
{
    std::set<int> numbers;
    for (std::size_t i = 1; i < versions.size(); ++i) {
        for (const int number : Differing(*versions.front(), *versions[i]))
            numbers.insert(number);
    }
    return {numbers.begin(), numbers.end()};
}

} // namespace TestVersions
