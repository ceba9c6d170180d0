/*
 * Reads the names and classes of the journal's attempts and sorts their spellings into groups that
 * share a key. Load takes the path Read, then Build: Read fills m_counts with the attempts of each
 * spelling, and Build derives the groups, class lists, student list and aliases from it. Update
 * adds newer attempts to the same counts through ReadNewer and falls back to Load when the
 * journal's count disagrees. The lookups depend on what Build left, so counts changed by a read
 * show up in them only after the next Build.
 */
#include "viewer/core/JournalNames.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/NameKey.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <set>

namespace {

// The column that numbers the attempts in the order they were stored, empty when the journal has none: a
// server's journal from before seq.
QString OrderColumn(const QSqlDatabase &db)
{
    // SQLite numbers the rows of an ordinary table by itself, so nothing has to be probed there.
    if (!IsPostgres(db.driverName()))
        return QStringLiteral("rowid");
    // The condition is false for every row, so the server checks that the column exists without
    // returning an attempt. When the probe fails, the empty name makes each Update read everything
    // again.
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT seq FROM attempts WHERE 1 = 0")) ? QStringLiteral("seq")
                                                                              : QString();
}

} // namespace

std::optional<JournalNames> JournalNames::Load(const QSqlDatabase &db, QString *error)
{
    // The order column must be known before Read, which puts its name into the SQL. A failed read
    // returns none, so no half-filled object reaches the caller.
    JournalNames names;
    names.m_order = OrderColumn(db);
    if (!names.Read(db, error))
        return std::nullopt;
    names.Build();
    return names;
}

bool JournalNames::Update(const QSqlDatabase &db, QString *error)
{
    // Without an order column nothing tells new attempts from old ones. m_last is also empty after
    // an empty journal was read, and after an update that could not be completed.
    if (m_order.isEmpty() || !m_last) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names)
            return false;
        *this = std::move(*names);
        return true;
    }
    std::optional<qint64> total;
    const qint64 before = m_attempts;
    // Reading starts just below the oldest awaited number. With m_last 10 and a gap at 7 it starts
    // after 6, so 7 is seen if it has arrived since, while 8 to 10 come again and are passed over.
    const qint64 after = m_gaps.empty() ? *m_last : std::min(*m_last, m_gaps.begin()->first - 1);
    // A count that differs means an attempt below every number still awaited, or one removed; a read
    // broken off halfway leaves the names to be read whole next time.
    if (!ReadNewer(db, after, &total, error) || total != m_attempts) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names) {
            // ReadNewer may have added part of the rows to the counts. Clearing m_last sends the
            // next Update to Load, while the groups stay as the last Build made them.
            m_last.reset();
            return false;
        }
        *this = std::move(*names);
        return true;
    }
    // With no attempt added the counts are unchanged, and so are the groups built from them.
    if (m_attempts != before)
        Build();
    return true;
}

bool JournalNames::Read(const QSqlDatabase &db, QString *error)
{
    // One pass: the attempts of overlong names come as one group without a spelling.
    const QString fits = QStringLiteral("length(student) <= ? AND length(\"class\") <= ?");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The length test covers both columns at once: one overlong text makes both NULL, so the
    // attempt counts towards the total but gives no spelling.
    query.prepare(
        QStringLiteral("SELECT CASE WHEN %1 THEN student END, CASE WHEN %1 THEN \"class\" END, "
                       "COUNT(*), %2 FROM attempts GROUP BY 1, 2")
            .arg(fits, m_order.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("MAX(%1)").arg(m_order)));
    // The length condition stands in the statement twice with two placeholders each, hence four
    // values.
    for (int i = 0; i < 4; ++i)
        query.addBindValue(LongestName);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    while (query.next()) {
        const qint64 count = query.value(2).toLongLong();
        m_attempts += count;
        // The highest number is taken over every group, the overlong one too, or Update would read
        // those attempts again as new. Without an order column the value is NULL and m_last stays
        // empty.
        if (!query.value(3).isNull())
            m_last = std::max(m_last.value_or(query.value(3).toLongLong()), query.value(3).toLongLong());
        if (!query.value(0).isNull() && !query.value(1).isNull())
            m_counts[Spelling {query.value(0).toString(), query.value(1).toString()}] += count;
    }
    // next() also returns false when fetching fails, so only the error tells a broken read from
    // the end of the rows.
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    return true;
}

bool JournalNames::ReadNewer(
    const QSqlDatabase &db, qint64 after, std::optional<qint64> *total, QString *error)
{
    // Overlong names are counted, not read; the last row carries the journal's count (one snapshot).
    const QString fits = QStringLiteral("length(student) <= ? AND length(\"class\") <= ?");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT 0, %1, CASE WHEN %2 THEN student END, CASE WHEN %2 THEN \"class\" END "
                       "FROM attempts WHERE %1 > ? "
                       "UNION ALL SELECT 1, COUNT(*), NULL, NULL FROM attempts")
            .arg(m_order, fits));
    for (int i = 0; i < 2; ++i) {
        query.addBindValue(LongestName);
        query.addBindValue(LongestName);
    }
    // The placeholder for the number comes after the four of the length conditions, so it must be
    // bound last.
    query.addBindValue(after);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    // The old highest number stays fixed through the loop, since the query promises no order of
    // rows: whether a row is new must not depend on the rows before it.
    const qint64 last = m_last.value_or(after);
    qint64 highest = last;
    std::set<qint64> read;
    while (query.next()) {
        if (query.value(0).toInt() == 1) {
            *total = query.value(1).toLongLong();
            continue;
        }
        const qint64 number = query.value(1).toLongLong();
        // A number up to the old highest counts only if it was awaited; erase both checks this and
        // stops the waiting, so no attempt is added twice.
        if (number <= last && m_gaps.erase(number) == 0)
            continue; // counted before
        read.insert(number);
        highest = std::max(highest, number);
        ++m_attempts;
        if (!query.value(2).isNull() && !query.value(3).isNull())
            ++m_counts[Spelling {query.value(2).toString(), query.value(3).toString()}];
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    // The numbers skipped now may belong to attempts still being written; a number never used (a refused
    // attempt) stops being awaited after a minute. A jump too wide to note is left to the count.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 AwaitedMs = 60000;
    constexpr qint64 MostAwaited = 10000;
    for (auto gap = m_gaps.begin(); gap != m_gaps.end();)
        gap = now - gap->second > AwaitedMs ? m_gaps.erase(gap) : std::next(gap);
    // With the old highest at 10 and 11 and 14 read, 12 and 13 become awaited. The highest itself
    // was read and needs no check.
    if (highest - last <= MostAwaited) {
        for (qint64 number = last + 1; number < highest; ++number) {
            if (!read.count(number))
                m_gaps.emplace(number, now);
        }
    }
    m_last = highest;
    return true;
}

void JournalNames::Build()
{
    std::map<Key, std::vector<std::pair<qint64, Spelling>>> groups;
    std::map<QString, QString> classKeys; // spelling to key
    std::map<QString, std::map<QString, qint64>> classes; // key to spellings and their attempts
    std::map<QString, QString> students; // spelling to key
    for (const auto &[spelling, count] : m_counts) {
        // A key depends only on its spelling, so m_keys is kept from one Build to the next and
        // only new spellings are normalized. The two local maps spare the work again for a student
        // seen in several classes or a class with many students.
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
            // Spellings known from before must enter these maps too, because m_students is rebuilt
            // from them in full.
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
    // Equal counts are settled by the text, so the spelling that stands for a group does not
    // depend on the order of reading.
    const auto mostUsedFirst = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    for (auto &[key, members] : groups) {
        std::sort(members.begin(), members.end(), mostUsedFirst);
        std::vector<Spelling> &spellings = m_groups[key];
        // With 5 attempts under "Сидоров Иван" and 2 under "сидоров иван", the first comes first
        // and stands for the group; the second becomes an alias of it. The alias is copied before
        // the spelling is moved away.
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
    // A class the journal does not know, or one too long to be grouped, is still compared as
    // typed, so the list is never empty.
    if (!spellings.contains(className))
        spellings << className;
    return spellings;
}

QStringList JournalNames::StudentsHolding(const QString &part) const
{
    // The part goes through the same key as the names, so case, repeated spaces and Latin
    // look-alikes in it do not matter.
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
    // The order is that of the characters, not of the numbers: "10А" comes before "7Б".
    std::sort(classes.begin(), classes.end());
    return classes;
}

JournalNames::Spelling JournalNames::Group(const Spelling &spelling) const
{
    const auto key = m_keys.find(spelling);
    if (key == m_keys.end())
        return spelling;
    // Build gives every spelling in m_keys a group with at least one member, so at() and front()
    // find something.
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
    // A part of nothing but spaces has an empty key and would match every student; leaving the
    // list unset means no narrowing by name.
    if (!NameKey::OfName(filter.nameSearch).isEmpty())
        resolved.students = StudentsHolding(filter.nameSearch);
    return resolved;
}

std::optional<JournalFilter> JournalNames::Resolve(
    const QSqlDatabase &db, const JournalFilter &filter, QString *error)
{
    // Neither condition needs spellings, so the pass over the journal is saved.
    if (!filter.className && NameKey::OfName(filter.nameSearch).isEmpty())
        return filter;
    const std::optional<JournalNames> names = Load(db, error);
    if (!names)
        return std::nullopt;
    return names->Resolve(filter);
}
