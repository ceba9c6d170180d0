/*
 * Reads test files into TestFileInfo values and finds them again by the SHA-256 of their bytes, so
 * a result that stores only the hash can be shown with its test's text. Read makes one such value,
 * Add and AddFolder store them, and Find and Label look them up. Reading goes through the shared
 * Form2, which must exist and whose current question is replaced.
 */
#include "TestCatalog.h"

#include "app/Unit2.h"
#include "toolkit/Exception.h"
#include "toolkit/Mnemonic.h"
#include "toolkit/Win1251.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Question texts in a list are cut to this many characters.
constexpr qsizetype LabelLength = 60;

} // namespace

std::optional<TestFileInfo> TestCatalog::Read(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;

    TestFileInfo info;
    info.path = path;
    info.modified = QFileInfo(path).lastModified();
    info.sha256 = QString::fromLatin1(hash.result().toHex());
    try {
        // Each successful step leaves one question in Form2, and its text and options must be
        // copied before LoadQuestion replaces them.
        for (bool more = StartTestFrom(QFile::encodeName(path).toStdString()); more; more = LoadQuestion()) {
            TestFileInfo::Question question;
            question.text = Mnemonic::Parse(Win1251::ToDisplay(Form2->RadioGroup1->Caption())).shown;
            const TStrings &items = *Form2->RadioGroup1->Items;
            for (int i = 0; i < items.Count(); ++i)
                question.options << Win1251::ToDisplay(items.Strings(i));
            info.questions.push_back(std::move(question));
        }
    } catch (const Exception &) {
        // An error in any question discards the whole file, including the questions already read.
        return std::nullopt;
    }
    return info;
}

void TestCatalog::Add(TestFileInfo info)
{
    const QString key = info.sha256;
    // A file with the same bytes replaces the earlier entry, whatever its path.
    m_tests[key] = std::move(info);
}

int TestCatalog::AddFolder(const QString &folder)
{
    const QStringList names
        = {QFile::decodeName(TestFileNames[0]), QFile::decodeName(QByteArray(TestFileNames[1]))};
    int added = 0;
    QDirIterator files(folder, names, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (std::optional<TestFileInfo> info = Read(files.next())) {
            Add(std::move(*info));
            // Counts files read, not entries: two identical copies add 2 here but leave one test
            // in the catalog.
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

QString TestCatalog::ShortHash(const QString &sha256)
{
    return QStringLiteral("тест %1").arg(sha256.left(8));
}

QString TestCatalog::Label(const QString &sha256) const
{
    const TestFileInfo *info = Find(sha256);
    if (!info)
        return ShortHash(sha256);
    QString first = info->FirstQuestion().simplified();
    // A longer text keeps 59 characters and gets the ellipsis as its 60th.
    if (first.size() > LabelLength)
        first = first.left(LabelLength - 1) + QStringLiteral("…");
    // Both values go into one arg call, so a "%2" inside the question's text is not taken for a
    // placeholder.
    return QStringLiteral("«%1» (файл от %2)")
        .arg(first, info->modified.toString(QStringLiteral("dd.MM.yyyy")));
}
