#include "viewer/core/JournalNames.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/NameKey.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// The column that numbers the attempts in the order they were stored, empty when the journal has none: a
// server's journal from before seq.
QString OrderColumn(const QSqlDatabase &db)
{
    if (!IsPostgres(db.driverName()))
        return QStringLiteral("rowid");
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT seq FROM attempts WHERE 1 = 0")) ? QStringLiteral("seq")
                                                                              : QString();
}

} // namespace

std::optional<JournalNames> JournalNames::Load(const QSqlDatabase &db, QString *error)
{
    JournalNames names;
    names.m_order = OrderColumn(db);
    std::optional<qint64> total;
    if (!names.Read(db, std::nullopt, &total, error))
        return std::nullopt;
    names.Build();
    return names;
}

bool JournalNames::Update(const QSqlDatabase &db, QString *error)
{
    if (m_order.isEmpty() || !m_last) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names)
            return false;
        *this = std::move(*names);
        return true;
    }
    JournalNames updated = *this;
    std::optional<qint64> total;
    if (!updated.Read(db, m_last, &total, error))
        return false;
    if (total != updated.m_attempts) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names)
            return false;
        *this = std::move(*names);
        return true;
    }
    if (updated.m_attempts != m_attempts)
        updated.Build();
    *this = std::move(updated);
    return true;
}

bool JournalNames::Read(
    const QSqlDatabase &db, std::optional<qint64> after, std::optional<qint64> *total, QString *error)
{
    // Three kinds of rows in one statement (one snapshot on the server): a spelling and its attempts (0),
    // the attempts of overlong names (1), and the journal's count (2).
    const bool ordered = !m_order.isEmpty();
    const QString newer = after ? QStringLiteral(" AND %1 > ?").arg(m_order) : QString();
    const QString last = ordered ? QStringLiteral("MAX(%1)").arg(m_order) : QStringLiteral("NULL");
    const QString fits = QStringLiteral("length(student) <= ? AND length(\"class\") <= ?");
    QString sql
        = QStringLiteral("SELECT 0, student, \"class\", COUNT(*), %1 FROM attempts WHERE %2%3 "
                         "GROUP BY student, \"class\" "
                         "UNION ALL SELECT 1, NULL, NULL, COUNT(*), %1 FROM attempts WHERE NOT (%2)%3")
              .arg(last, fits, newer);
    if (ordered)
        sql += QStringLiteral(" UNION ALL SELECT 2, NULL, NULL, COUNT(*), NULL FROM attempts");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (int part = 0; part < 2; ++part) {
        query.addBindValue(LongestName);
        query.addBindValue(LongestName);
        if (after)
            query.addBindValue(*after);
    }
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    const auto noteLast = [this](const QVariant &value) {
        if (!value.isNull())
            m_last = std::max(m_last.value_or(value.toLongLong()), value.toLongLong());
    };
    while (query.next()) {
        const int kind = query.value(0).toInt();
        const qint64 count = query.value(3).toLongLong();
        if (kind == 2) {
            *total = count;
            continue;
        }
        m_attempts += count;
        noteLast(query.value(4));
        if (kind == 0)
            m_counts[Spelling {query.value(1).toString(), query.value(2).toString()}] += count;
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    return true;
}

void JournalNames::Build()
{
    std::map<Key, std::vector<std::pair<qint64, Spelling>>> groups;
    std::map<QString, QString> classKeys; // spelling to key
    std::map<QString, std::map<QString, qint64>> classes; // key to spellings and their attempts
    std::map<QString, QString> students; // spelling to key
    for (const auto &[spelling, count] : m_counts) {
        auto known = m_keys.find(spelling);
        if (known == m_keys.end()) {
            auto student = students.find(spelling.first);
            if (student == students.end())
                student = students.emplace(spelling.first, NameKey::OfName(spelling.first)).first;
            auto classKey = classKeys.find(spelling.second);
            if (classKey == classKeys.end())
                classKey = classKeys.emplace(spelling.second, NameKey::OfClass(spelling.second)).first;
            known = m_keys.emplace(spelling, Key {student->second, classKey->second}).first;
        } else {
            students.emplace(spelling.first, known->second.first);
            classKeys.emplace(spelling.second, known->second.second);
        }
        const Key &key = known->second;
        classes[key.second][spelling.second] += count;
        groups[key].emplace_back(count, spelling);
    }
    m_groups.clear();
    m_classes.clear();
    m_students.clear();
    m_aliases.clear();
    const auto mostUsedFirst = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    for (auto &[key, members] : groups) {
        std::sort(members.begin(), members.end(), mostUsedFirst);
        std::vector<Spelling> &spellings = m_groups[key];
        for (auto &[count, spelling] : members) {
            if (!spellings.empty())
                m_aliases.push_back({spelling, spellings.front()});
            spellings.push_back(std::move(spelling));
        }
    }
    for (auto &[key, spellings] : classes) {
        std::vector<std::pair<qint64, QString>> ordered;
        for (auto &[spelling, count] : spellings)
            ordered.emplace_back(count, spelling);
        std::sort(ordered.begin(), ordered.end(), mostUsedFirst);
        QStringList &list = m_classes[key];
        for (auto &[count, spelling] : ordered)
            list << spelling;
    }
    for (auto &[spelling, key] : students)
        m_students.emplace_back(key, spelling);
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
