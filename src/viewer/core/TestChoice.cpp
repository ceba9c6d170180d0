/*
 * Turns what the teacher typed into the hash of one test, looking only at tests that have rows in
 * attempts. Resolve reads the distinct hashes, tries each against the typed text as a hash start,
 * as a name and as a file's path, and collects the matches. Several matches still give an answer
 * when TestVersions counts them all as versions of one test; otherwise the caller gets none and a
 * reason.
 */
#include "viewer/core/TestChoice.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/NameKey.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestVersions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <set>

namespace TestChoice {

namespace {

// A name as the teacher may type it: the key of a student's name (case, spaces, «ё»).
QString Key(const QString &text)
{
    return NameKey::OfName(text);
}

// `key` must already have gone through Key, since the file's side is compared in that form.
bool NamesFile(const TestFileInfo &file, const QString &key)
{
    const QString path = QFileInfo(file.path).filePath();
    if (Key(QFileInfo(path).fileName()) == key)
        return true;
    // A path with its folders, as "7Б/Тест.txt": the end of the file's path.
    const QString whole = Key(path);
    // The character before the match must be a slash: "б/тест.txt" ends "7б/тест.txt" but follows
    // a "7", so it is refused. Equal lengths are accepted first, as the index would then be -1.
    return key.contains(QLatin1Char('/')) && whole.endsWith(key)
        && (whole.size() == key.size() || whole.at(whole.size() - key.size() - 1) == QLatin1Char('/'));
}

} // namespace

std::optional<QString> Resolve(const QSqlDatabase &db, const QString &name, const TestNames &names,
    const TestCatalog *catalog, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT DISTINCT test_sha256 FROM attempts"))) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    std::set<QString> tests;
    while (query.next())
        tests.insert(query.value(0).toString());

    const QString key = Key(name);
    // "тест 1a2b3c4d" leaves "1a2b3c4d" in the second group. A title such as "2024" fits the
    // pattern too, so the name is still compared below.
    static const QRegularExpression HashStart(QStringLiteral("^(тест )?([0-9a-f]{4,64})$"));
    const QRegularExpressionMatch hash = HashStart.match(name.simplified().toLower());
    std::set<QString> found;
    for (const QString &sha256 : tests) {
        const TestFileInfo *file = catalog ? catalog->Find(sha256) : nullptr;
        if ((hash.hasMatch() && sha256.startsWith(hash.captured(2), Qt::CaseInsensitive))
            || Key(names.Of(sha256)) == key || (file && NamesFile(*file, key)))
            found.insert(sha256);
    }
    if (found.size() == 1)
        return *found.begin();
    // Versions of one test go by its name together: the newest file stands for them.
    if (catalog && !found.empty()) {
        // If the first match has no file here, the list is empty and the check below fails, so
        // front() is never called on an empty list.
        const std::vector<const TestFileInfo *> versions = TestVersions::Of(*catalog, *found.begin());
        const bool all = std::all_of(found.begin(), found.end(), [&](const QString &sha256) {
            return std::any_of(versions.begin(), versions.end(),
                [&](const TestFileInfo *version) { return version->sha256 == sha256; });
        });
        if (all)
            return versions.front()->sha256;
    }
    if (error) {
        if (found.empty()) {
            *error = QStringLiteral("в журнале нет попыток теста «%1»").arg(name);
        } else {
            QStringList which;
            for (const QString &sha256 : found)
                which << QStringLiteral("«%1» (%2)").arg(names.Of(sha256), TestFileInfo::ShortHash(sha256));
            *error = QStringLiteral("тестов «%1» несколько: %2; укажите начало хеша")
                         .arg(name, which.join(QStringLiteral(", ")));
        }
    }
    return std::nullopt;
}

} // namespace TestChoice
