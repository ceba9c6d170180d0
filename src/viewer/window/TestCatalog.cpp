/*
 * Reads test files through the program's own reader and keeps them in a map by the SHA-256 of
 * their bytes. AddFolder walks a folder, passes each file with a test's name to Read and stores
 * the result with Add; Find and Label look it up by hash. Read works through the shared Form2 and
 * CorrectIndex, so it disturbs a test in progress there and two reads must not overlap.
 */
#include "viewer/window/TestCatalog.h"

#include "app/Unit2.h"
#include "base/Exception.h"
#include "base/FilePath.h"
#include "base/Mnemonic.h"
#include "base/RegularFile.h"
#include "base/TestFileNames.h"
#include "base/Win1251.h"
#include "journal/TestFileHash.h"

#include <QFile>
#include <algorithm>
#include <filesystem>

namespace {

// Question texts in a list are cut to this many characters.
constexpr qsizetype LabelLength = 60;

} // namespace

std::optional<TestFileInfo> TestCatalog::Read(const std::string &path)
{
    // Opened by its bytes (a name in Windows-1251 bytes does not survive the trip through QString), only if
    // it is a regular file, and without waiting on anything else.
    RegularFile opened;
    int descriptor = -1;
    if (opened.Open(path) != 0 || opened.ReleaseDescriptor(descriptor) != 0)
        return std::nullopt;
    QFile file;
    // AutoCloseHandle makes the QFile close the descriptor on every way out below.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return std::nullopt; // never for a descriptor open for reading
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const QString sha256 = TestFileSha256(file);
    if (sha256.isEmpty())
        return std::nullopt;

    TestFileInfo info;
    info.path = FilePathToText(path);
    info.modified = modified;
    info.sha256 = sha256;
    try {
        // Each question is copied out of Form2 before LoadQuestion puts the next one in its place.
        for (bool more = StartTestFrom(path); more; more = LoadQuestion()) {
            TestFileInfo::Question question;
            question.text = Mnemonic::Parse(Win1251::ToDisplay(Form2->RadioGroup1->Caption())).shown;
            const TStrings &items = *Form2->RadioGroup1->Items;
            for (int i = 0; i < items.Count(); ++i)
                question.options << Win1251::ToDisplay(items.Strings(i));
            question.correct = CorrectIndex;
            info.questions.push_back(std::move(question));
        }
    } catch (const Exception &) {
        // An exception at a later question drops the whole file, including the questions already
        // collected.
        return std::nullopt;
    }
    return info;
}

void TestCatalog::Add(TestFileInfo info)
{
    // Copied before info is moved from. A file with the same bytes replaces the earlier entry, so
    // the path and date are those of the copy added last.
    const QString key = info.sha256;
    m_tests[key] = std::move(info);
}

// Counts files read, not entries: two identical copies give 2 but share one entry.
int TestCatalog::AddFolder(const QString &folder)
{
    int added = 0;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    // With the error code the walk does not throw on a file system error but ends there, and the
    // count so far is returned; a folder that does not exist gives 0.
    for (auto entry = std::filesystem::recursive_directory_iterator(
             FilePathToSystem(FilePathFromText(folder)), options, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = FilePathFromSystem(entry->path().filename());
        if (std::find(TestFileNames.begin(), TestFileNames.end(), name) == TestFileNames.end())
            continue;
        if (std::optional<TestFileInfo> info = Read(FilePathFromSystem(entry->path()))) {
            Add(std::move(*info));
            ++added;
        }
    }
    return added;
}

// The pointer goes into the map: adding other tests leaves it valid, while adding the same hash
// again overwrites what it points to.
const TestFileInfo *TestCatalog::Find(const QString &sha256) const
{
    const auto found = m_tests.find(sha256);
    return found == m_tests.end() ? nullptr : &found->second;
}

QString TestCatalog::Label(const QString &sha256) const
{
    const TestFileInfo *info = Find(sha256);
    if (!info)
        return TestFileInfo::ShortHash(sha256);
    QString first = info->FirstQuestion().simplified();
    // The ellipsis counts towards the limit: 61 characters become 59 and "…", while 60 stay whole.
    if (first.size() > LabelLength)
        first = first.left(LabelLength - 1) + QStringLiteral("…");
    return QStringLiteral("«%1» (файл от %2)")
        .arg(first, info->modified.toString(QStringLiteral("dd.MM.yyyy")));
}
