/*
 * Maps test hashes to display names. Load fills the map from the journal, later calls of Set
 * overwrite its entries, and Of falls back to a short hash for a test without one.
 */
#include "viewer/core/TestNames.h"

#include "viewer/core/ShownText.h"
#include "viewer/core/TestFileInfo.h"

#include <QSqlQuery>

namespace {

// A title longer than this is cut where it is shown: the key's title holds up to 1,000 characters.
constexpr qsizetype LongestTitle = 200;

} // namespace

TestNames TestNames::Load(const QSqlDatabase &db)
{
    TestNames names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sha256, substr(title, 1, ?) FROM tests"));
    // One character over the limit is fetched so that Set can tell a cut title from one that just
    // fits.
    query.addBindValue(LongestTitle + 1);
    if (!query.exec())
        return names;
    while (query.next()) {
        const QString title = ShownText::OneLine(query.value(1).toString()).simplified();
        if (!title.isEmpty())
            names.Set(query.value(0).toString(), title);
    }
    return names;
}

void TestNames::Set(const QString &sha256, const QString &name)
{
    QString shown = name;
    // The ellipsis counts towards the limit: 201 characters become 199 and the ellipsis, 200 in
    // all.
    if (shown.size() > LongestTitle)
        shown = shown.left(LongestTitle - 1) + QStringLiteral("…");
    m_names[sha256] = shown;
}

QString TestNames::Of(const QString &sha256) const
{
    const auto found = m_names.find(sha256);
    return found == m_names.end() ? TestFileInfo::ShortHash(sha256) : found->second;
}
