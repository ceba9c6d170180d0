#include "viewer/core/TestCatalog.h"

#include "viewer/core/TestVersions.h"

#include "base/FilePath.h"
#include "base/Mnemonic.h"
#include "base/RegularFile.h"
#include "base/TestFileNames.h"
#include "base/TextModeFile.h"
#include "base/Win1251.h"
#include "journal/ServerRows.h"
#include "journal/TestFileHash.h"
#include "reader/QuestionRecorder.h"
#include "reader/TestReader.h"
#include "viewer/core/ShownText.h"

#include <QFile>
#include <QSqlQuery>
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
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return std::nullopt; // never for a descriptor open for reading
    // A file opened by its descriptor gives its time in UTC: the teacher reads the date of the school's day.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    const QString sha256 = TestFileSha256(file);
    if (sha256.isEmpty())
        return std::nullopt;

    TestFileInfo info;
    info.path = FilePathToText(path);
    info.modified = modified;
    info.sha256 = sha256;
    // The file's heading: its first line that holds something, when that is no question, option or end.
    bool looked = false;
    ReaderObserver = [&info, &looked](const ReaderPiece &piece) {
        if (looked || piece.blank)
            return;
        looked = true;
        if (piece.kind == ReaderPiece::Ignored)
            info.title = ShownText::OneLine(
                Win1251::ToDisplay(AnsiString(piece.trimmed.data(), piece.trimmed.size())))
                             .simplified();
    };
    const struct StopObserving {
        ~StopObserving() { ReaderObserver = nullptr; }
    } stop;
    auto test = std::make_unique<TextModeFile>();
    if (test->Open(path) != 0)
        return std::nullopt;
    const QuestionRecorder::Ending ending
        = QuestionRecorder::Read(std::move(test), [&info](const QuestionRecorder::Block &block) {
              TestFileInfo::Question question;
              question.text = Mnemonic::Parse(Win1251::ToDisplay(block.caption)).shown;
              for (const AnsiString &option : block.options)
                  question.options << Win1251::ToDisplay(option);
              question.correct = block.correct;
              info.questions.push_back(std::move(question));
          });
    info.questionLines = ending.questionLines;
    return info;
}

TestKey TestCatalog::KeyOf(const TestFileInfo &info)
{
    TestKey key;
    key.sha256 = info.sha256;
    key.title = info.Name().left(1000);
    key.questionCount = info.questionLines;
    for (const TestFileInfo::Question &question : info.questions)
        key.correctOptions << question.correct;
    return key;
}

void TestCatalog::Add(TestFileInfo info)
{
    const QString key = info.sha256;
    m_tests[key] = std::move(info);
}

int TestCatalog::AddCurrentFolder()
{
    int added = 0;
    for (const char *name : TestFileNames) {
        if (std::optional<TestFileInfo> info = Read(name)) {
            Add(std::move(*info));
            ++added;
        }
    }
    return added;
}

int TestCatalog::AddFolder(const QString &folder)
{
    int added = 0;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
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

const TestFileInfo *TestCatalog::Find(const QString &sha256) const
{
    const auto found = m_tests.find(sha256);
    return found == m_tests.end() ? nullptr : &found->second;
}

std::vector<const TestFileInfo *> TestCatalog::Files() const
{
    std::vector<const TestFileInfo *> files;
    for (const auto &[sha256, info] : m_tests)
        files.push_back(&info);
    return files;
}

TestNames TestCatalog::Names() const
{
    TestNames names = m_journalNames;
    for (const auto &[sha256, info] : m_tests)
        names.Set(sha256, info.Name());
    return names;
}

QString TestCatalog::Label(const QString &sha256) const
{
    const TestFileInfo *info = Find(sha256);
    if (!info)
        return m_journalNames.Knows(sha256) ? QStringLiteral("«%1»").arg(m_journalNames.Of(sha256))
                                            : TestFileInfo::ShortHash(sha256);
    QString name = info->Name().simplified();
    if (name.size() > LabelLength)
        name = name.left(LabelLength - 1) + QStringLiteral("…");
    // The file's change date, which may fall after the lesson: said so, not as the test's date.
    const QString changed = info->modified.toString(QStringLiteral("dd.MM.yyyy"));
    // An edited test's files are told apart, the oldest being the first version.
    const std::vector<const TestFileInfo *> versions = TestVersions::Of(*this, sha256);
    if (versions.size() > 1) {
        const auto at = std::find(versions.begin(), versions.end(), info);
        return QStringLiteral("«%1» (файл изменён %2, версия %3 из %4)")
            .arg(name, changed)
            .arg(versions.end() - at)
            .arg(versions.size());
    }
    return QStringLiteral("«%1» (файл изменён %2)").arg(name, changed);
}

bool TestCatalog::MayStoreKeys(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT CASE WHEN to_regclass('tests') IS NULL THEN false "
                                     "ELSE has_any_column_privilege('tests', 'INSERT') END"))
        && query.next() && query.value(0).toBool();
}

int TestCatalog::StoreKeys(QSqlDatabase &db, const QString &journal, QString *error)
{
    std::set<QString> &stored = m_stored[journal];
    bool due = false;
    for (const auto &[sha256, info] : m_tests)
        due = due || !stored.count(sha256);
    if (!due)
        return 0;
    // Only the school's server judges attempts by the key, so only there is it stored: a journal file stays
    // as the PCs wrote it, the viewer only reads it. A role may add keys when it may insert into the table;
    // a journal before version 2 has none.
    if (!MayStoreKeys(db))
        return 0;
    int added = 0;
    for (const auto &[sha256, info] : m_tests) {
        if (stored.count(sha256))
            continue;
        QString reason;
        if (!ServerRows::StoreTestKey(db, KeyOf(info), &reason)) {
            // A journal file that this account may only read takes no key either.
            if (reason.contains(QLatin1String("readonly")) || reason.contains(QLatin1String("read-only")))
                return added;
            if (error)
                *error = QStringLiteral("Ключ теста «%1» не сохранён в журнале: %2").arg(info.Name(), reason);
        } else {
            ++added;
        }
        stored.insert(sha256);
    }
    return added;
}
