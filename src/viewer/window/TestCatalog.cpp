#include "viewer/window/TestCatalog.h"

#include "app/Unit2.h"
#include "base/Exception.h"
#include "base/Mnemonic.h"
#include "base/Win1251.h"
#include "journal/TestFileHash.h"

#include <QFile>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Question texts in a list are cut to this many characters.
constexpr qsizetype LabelLength = 60;

} // namespace

std::optional<TestFileInfo> TestCatalog::Read(const std::string &path)
{
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Opened by its bytes: a name in Windows-1251 bytes does not survive the trip through QString.
    QFile file;
    std::FILE *stream = std::fopen(path.c_str(), "rb");
    if (!stream || !file.open(stream, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (stream)
            std::fclose(stream);
        return std::nullopt;
    }
    const QString sha256 = TestFileSha256(file);
    if (sha256.isEmpty())
        return std::nullopt;

    TestFileInfo info;
    info.path = QFile::decodeName(QByteArray::fromStdString(path));
    info.modified = QDateTime::fromSecsSinceEpoch(status.st_mtime);
    info.sha256 = sha256;
    try {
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
        return std::nullopt;
    }
    return info;
}

void TestCatalog::Add(TestFileInfo info)
{
    const QString key = info.sha256;
    m_tests[key] = std::move(info);
}

int TestCatalog::AddFolder(const QString &folder)
{
    int added = 0;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto entry = std::filesystem::recursive_directory_iterator(
             QFile::encodeName(folder).toStdString(), options, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (name != TestFileNames[0] && name != TestFileNames[1])
            continue;
        if (std::optional<TestFileInfo> info = Read(entry->path().native())) {
            Add(std::move(*info));
            ++added;
        }
    }
    return added;
}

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
    if (first.size() > LabelLength)
        first = first.left(LabelLength - 1) + QStringLiteral("…");
    return QStringLiteral("«%1» (файл от %2)")
        .arg(first, info->modified.toString(QStringLiteral("dd.MM.yyyy")));
}
