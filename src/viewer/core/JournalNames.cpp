#include "viewer/core/JournalNames.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/NameKey.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

std::optional<JournalNames> JournalNames::Load(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT student, \"class\", COUNT(*) FROM attempts "
                       "WHERE length(student) <= ? AND length(\"class\") <= ? GROUP BY student, \"class\""));
    query.addBindValue(LongestName);
    query.addBindValue(LongestName);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    JournalNames names;
    std::map<Key, std::vector<std::pair<qint64, Spelling>>> groups;
    std::map<QString, QString> classKeys; // spelling to key
    std::map<QString, std::map<QString, qint64>> classes; // key to spellings and their attempts
    std::map<QString, QString> students; // spelling to key
    while (query.next()) {
        Spelling spelling {query.value(0).toString(), query.value(1).toString()};
        const qint64 count = query.value(2).toLongLong();
        auto student = students.find(spelling.first);
        if (student == students.end())
            student = students.emplace(spelling.first, NameKey::OfName(spelling.first)).first;
        auto classKey = classKeys.find(spelling.second);
        if (classKey == classKeys.end())
            classKey = classKeys.emplace(spelling.second, NameKey::OfClass(spelling.second)).first;
        classes[classKey->second][spelling.second] += count;
        const Key key {student->second, classKey->second};
        names.m_keys.emplace(spelling, key);
        groups[key].emplace_back(count, std::move(spelling));
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return std::nullopt;
    }
    const auto mostUsedFirst = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    for (auto &[key, members] : groups) {
        std::sort(members.begin(), members.end(), mostUsedFirst);
        std::vector<Spelling> &spellings = names.m_groups[key];
        for (auto &[count, spelling] : members) {
            if (!spellings.empty())
                names.m_aliases.push_back({spelling, spellings.front()});
            spellings.push_back(std::move(spelling));
        }
    }
    for (auto &[key, spellings] : classes) {
        std::vector<std::pair<qint64, QString>> ordered;
        for (auto &[spelling, count] : spellings)
            ordered.emplace_back(count, spelling);
        std::sort(ordered.begin(), ordered.end(), mostUsedFirst);
        QStringList &list = names.m_classes[key];
        for (auto &[count, spelling] : ordered)
            list << spelling;
    }
    for (auto &[spelling, key] : students)
        names.m_students.emplace_back(key, spelling);
    return names;
}

QStringList JournalNames::ClassSpellings(const QString &className) const
{
    const auto found = m_classes.find(NameKey::OfClass(className));
    QStringList spellings = found == m_classes.end() ? QStringList() : found->second;
    if (!spellings.contains(className))
        spellings << className;
    return spellings;
}

QStringList JournalNames::StudentsHolding(const QString &part) const
{
    const QString key = NameKey::OfName(part);
    QStringList spellings;
    for (const auto &[studentKey, spelling] : m_students) {
        if (studentKey.contains(key))
            spellings << spelling;
    }
    return spellings;
}

QStringList JournalNames::Classes() const
{
    QStringList classes;
    for (const auto &[key, spellings] : m_classes)
        classes << spellings.front();
    std::sort(classes.begin(), classes.end());
    return classes;
}

JournalNames::Spelling JournalNames::Group(const Spelling &spelling) const
{
    const auto key = m_keys.find(spelling);
    if (key == m_keys.end())
        return spelling;
    return m_groups.at(key->second).front();
}

std::vector<JournalNames::Spelling> JournalNames::Members(const Spelling &spelling) const
{
    const auto key = m_keys.find(spelling);
    if (key == m_keys.end())
        return {spelling};
    return m_groups.at(key->second);
}

JournalFilter JournalNames::Resolve(const JournalFilter &filter) const
{
    JournalFilter resolved = filter;
    if (filter.className)
        resolved.classSpellings = ClassSpellings(*filter.className);
    if (!NameKey::OfName(filter.nameSearch).isEmpty())
        resolved.students = StudentsHolding(filter.nameSearch);
    return resolved;
}

std::optional<JournalFilter> JournalNames::Resolve(
    const QSqlDatabase &db, const JournalFilter &filter, QString *error)
{
    if (!filter.className && NameKey::OfName(filter.nameSearch).isEmpty())
        return filter;
    const std::optional<JournalNames> names = Load(db, error);
    if (!names)
        return std::nullopt;
    return names->Resolve(filter);
}
