#include "viewer/core/SaveNames.h"

#include "viewer/core/ShownText.h"

#include <QStringList>

namespace SaveNames {

namespace {

// Longest part taken from the journal, in characters: the whole name stays well inside every system's limit.
constexpr qsizetype PartLimit = 60;

QString Part(const QString &text)
{
    QString part = ShownText::OneLine(text).simplified();
    for (QChar &c : part) {
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    part = part.left(PartLimit).trimmed();
    // Windows drops a trailing dot of a name; it would end the name before the suffix.
    while (part.endsWith(QLatin1Char('.')))
        part.chop(1);
    return part;
}

} // namespace

QString Default(const QString &kind, const JournalFilter &filter, const QString &testName, QDate today,
    const QString &suffix)
{
    QStringList parts {kind};
    if (filter.className) {
        const QString className = Part(*filter.className);
        parts << (className.isEmpty() ? QStringLiteral("без класса") : className);
    }
    if (!filter.testSha256.isEmpty() && !Part(testName).isEmpty())
        parts << Part(testName);
    const QDate day = filter.from.isValid() && filter.from == filter.to ? filter.from : today;
    parts << day.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QLatin1Char(' ')) + QLatin1Char('.') + suffix;
}

} // namespace SaveNames
