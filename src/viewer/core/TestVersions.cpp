/*
 * Works out which test files are versions of one test and tells the teacher where they differ. Of
 * goes by title and folder within the catalog, and GroupOf widens that with the teacher's joins,
 * which may bring in hashes that have no file here. Count then compares the files and words the
 * result through Line, while Marked numbers the names. Lists of files run newest first, and Marked
 * walks them backwards so that version 1 is the oldest.
 */
#include "viewer/core/TestVersions.h"

#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestJoins.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace TestVersions {

namespace {

// Only the last folder's name counts, so copies under two different parents still match when both
// lie in "7Б". The path is made absolute first, because a file read by its bare name carries no
// folder.
QString FolderName(const TestFileInfo &file)
{
    return QFileInfo(file.path).absoluteDir().dirName();
}

// The newest file first; files of one time in the order of their hashes.
bool Newer(const TestFileInfo *a, const TestFileInfo *b)
{
    return a->modified != b->modified ? a->modified > b->modified : a->sha256 < b->sha256;
}

// Options are compared in their order, so a question whose options were only shuffled counts as a
// different one.
bool Same(const TestFileInfo::Question &a, const TestFileInfo::Question &b)
{
    return a.text == b.text && a.options == b.options && a.correct == b.correct;
}

} // namespace

// Empty when the catalog lacks the file; otherwise the file itself is included, even if it is
// alone. The pointers lead into the catalog, which must outlive them.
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
    std::sort(versions.begin(), versions.end(), Newer);
    return versions;
}

// Questions are matched by position. If the second file changes question 3 of 10 and adds two at
// the end, the result is 3, 11, 12; a question inserted in the middle shifts those after it, and
// they are compared with new neighbours.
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

// Comparing with the first file alone is enough: if two others differ at a number, at least one of
// them differs from the first there.
std::vector<int> Differing(const std::vector<const TestFileInfo *> &versions)
{
    std::set<int> numbers;
    for (std::size_t i = 1; i < versions.size(); ++i) {
        for (const int number : Differing(*versions.front(), *versions[i]))
            numbers.insert(number);
    }
    return {numbers.begin(), numbers.end()};
}

// Joins and titles are followed in turn, so they chain: if a is joined to b, and b shares title
// and folder with c, then a's group holds all three. Without a catalog only the joins count.
Group GroupOf(const TestCatalog *catalog, const TestJoins &joins, const QString &sha256)
{
    std::set<QString> reached {sha256};
    QStringList next {sha256};
    while (!next.isEmpty()) {
        const QString at = next.takeLast();
        QStringList others = joins.Direct(at);
        if (catalog) {
            for (const TestFileInfo *file : Of(*catalog, at))
                others << file->sha256;
        }
        for (const QString &other : others) {
            if (reached.insert(other).second)
                next << other;
        }
    }
    Group group;
    // The test asked about stays first in `hashes`; the others follow in hash order, with or
    // without a file.
    group.hashes << sha256;
    for (const QString &hash : reached) {
        if (hash != sha256)
            group.hashes << hash;
        if (const TestFileInfo *file = catalog ? catalog->Find(hash) : nullptr)
            group.files.push_back(file);
    }
    std::sort(group.files.begin(), group.files.end(), Newer);
    return group;
}

// `withoutFile` is the number of versions that have no file here. Fewer than two versions in all
// give an empty line, as nothing was added together.
QString Line(
    const std::vector<const TestFileInfo *> &files, qsizetype withoutFile, const std::vector<int> &differing)
{
    if (static_cast<qsizetype>(files.size()) + withoutFile < 2)
        return {};
    QStringList dates;
    for (const TestFileInfo *file : files)
        dates << file->modified.date().toString(QStringLiteral("dd.MM.yyyy"));
    QString line = dates.isEmpty() ? QStringLiteral("Файл теста менялся: версии сложены")
                                   : QStringLiteral("Файл теста менялся: версии, изменённые %1, сложены")
                                         .arg(dates.join(QStringLiteral(", ")));
    if (files.size() > 1) {
        if (differing.empty()) {
            line += QStringLiteral("; вопросы в них одинаковы");
        } else {
            QStringList numbers;
            for (const int number : differing)
                numbers << QString::number(number);
            // Starts with a space, not a semicolon, because it continues the clause that ends in
            // "сложены".
            line += QStringLiteral(" там, где вопросы одинаковы; различаются вопросы %1: по ним не сложено")
                        .arg(numbers.join(QStringLiteral(", ")));
        }
    }
    if (withoutFile > 0)
        line
            += QStringLiteral("; версий без файла здесь: %1 — их вопросы не сравнить, они сложены по номерам")
                   .arg(withoutFile);
    return line;
}

// Takes `files` by value to sort its own copy, so the caller may pass them in whatever order.
// Three hashes with files for two give withoutFile = 1, and only those two files are compared.
Counted Count(std::vector<const TestFileInfo *> files, const QStringList &hashes)
{
    if (hashes.size() < 2)
        return {};
    std::sort(files.begin(), files.end(), Newer);
    Counted counted;
    if (files.size() > 1)
        counted.differing = Differing(files);
    qsizetype withoutFile = 0;
    for (const QString &hash : hashes) {
        withoutFile += std::none_of(
            files.begin(), files.end(), [&](const TestFileInfo *file) { return file->sha256 == hash; });
    }
    counted.line = Line(files, withoutFile, counted.differing);
    return counted;
}

// Expects group.files newest first, as GroupOf leaves them. Files dated 10.03 and 12.03 plus one
// hash without a file become versions 1, 2 and 3 of 3: a version without a file has no date to
// place it by, so it goes last. Names already marked would get a second mark.
TestNames Marked(TestNames names, const Group &group)
{
    if (group.hashes.size() < 2)
        return names;
    QStringList order;
    for (auto file = group.files.rbegin(); file != group.files.rend(); ++file)
        order << (*file)->sha256;
    QStringList withoutFile;
    for (const QString &hash : group.hashes) {
        if (!order.contains(hash))
            withoutFile << hash;
    }
    withoutFile.sort();
    order << withoutFile;
    for (qsizetype i = 0; i < order.size(); ++i)
        names.Set(order[i],
            QStringLiteral("%1 (версия %2 из %3)").arg(names.Of(order[i])).arg(i + 1).arg(order.size()));
    return names;
}

} // namespace TestVersions
