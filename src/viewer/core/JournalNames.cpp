/*
 * Reads the spellings of students and classes with their attempts, groups those whose keys agree,
 * and answers which spellings belong together. Load reads the whole journal; Update reads on from
 * the last number, or from the lowest one still awaited, and falls back to Load when its count and
 * the journal's disagree. Both hand what they read to Build, which keeps the groups, leaders,
 * classes and aliases that the const methods look up. Resolve uses these to widen a typed filter
 * into lists of exact spellings for SQL.
 */
#include "viewer/core/JournalNames.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalExtras.h"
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
    // The order column and the kept counts must be known before Read, which chooses its statement
    // by them.
    names.m_order = OrderColumn(db);
    names.m_kept = JournalExtras::KeepsCounts(db);
    if (!names.Read(db, error))
        return std::nullopt;
    names.Build(names.m_counts);
    return names;
}

bool JournalNames::Update(const QSqlDatabase &db, QString *error)
{
    // An empty journal has no highest number, so m_last stays unset and the next Update reads
    // everything again. Load returns a new object, which also clears m_brought.
    if (m_order.isEmpty() || !m_last) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names)
            return false;
        *this = std::move(*names);
        return true;
    }
    std::optional<qint64> total;
    std::map<Spelling, qint64> added;
    // The query takes numbers above `after`, hence the minus one. With m_last at 20 and 15 and 18
    // awaited, it reads from 15 on, and ReadNewer passes over 16, 17, 19 and 20 as counted before.
    const qint64 after = m_gaps.empty() ? *m_last : std::min(*m_last, m_gaps.begin()->first - 1);
    // A count that differs means an attempt below every number still awaited, or one removed; a read
    // broken off halfway leaves the names to be read whole next time.
    if (!ReadNewer(db, after, &total, &added, error) || total != m_attempts) {
        std::optional<JournalNames> names = Load(db, error);
        if (!names) {
            // ReadNewer may have changed the counts before it failed or disagreed. Without m_last
            // the next Update loads the journal whole instead of adding to them; the groups
            // meanwhile stay as last built.
            m_last.reset();
            return false;
        }
        *this = std::move(*names);
        return true;
    }
    // Only the new attempts go in, because the class counts already hold the earlier ones.
    Build(added);
    // The list is started afresh even when nothing came: an empty list means no new spelling was
    // read, no list means that everything was read again.
    m_brought.emplace();
    for (const auto &[spelling, count] : added)
        m_brought->push_back(spelling);
    return true;
}

bool JournalNames::Read(const QSqlDatabase &db, QString *error)
{
    // One pass: the attempts of overlong names come as one group without a spelling.
    const QString fits = QStringLiteral("length(student) <= ? AND length(\"class\") <= ?");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString last = m_order.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("MAX(%1)").arg(m_order);
    if (m_kept) {
        // The kept counts hold every spelling once per test; the highest number in the same snapshot.
        query.prepare(QStringLiteral(
            "SELECT CASE WHEN overlong & 3 = 0 THEN student END, "
            "CASE WHEN overlong & 3 = 0 THEN \"class\" END, CAST(SUM(attempts) AS bigint), NULL "
            "FROM attempt_counts GROUP BY 1, 2 "
            "UNION ALL SELECT NULL, NULL, 0, %1 FROM attempts")
                          .arg(last));
    } else {
        query.prepare(QStringLiteral("SELECT CASE WHEN %1 THEN student END, CASE WHEN %1 THEN \"class\" END, "
                                     "COUNT(*), %2 FROM attempts GROUP BY 1, 2")
                          .arg(fits, last));
        // The condition holds two lengths and stands twice in the statement, which makes four
        // placeholders.
        for (int i = 0; i < 4; ++i)
            query.addBindValue(LongestName);
    }
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    while (query.next()) {
        const qint64 count = query.value(2).toLongLong();
        // Groups without a spelling count here too; otherwise the total would fall short of the
        // journal's and Update would reload each time.
        m_attempts += count;
        // Each group brings the highest number of its own attempts, so the highest over all rows
        // is kept.
        if (!query.value(3).isNull())
            m_last = std::max(m_last.value_or(query.value(3).toLongLong()), query.value(3).toLongLong());
        if (!query.value(0).isNull() && !query.value(1).isNull())
            m_counts[Spelling {query.value(0).toString(), query.value(1).toString()}] += count;
    }
    // next() returns false at the end and on an error alike; only lastError tells a complete read
    // from a broken one.
    if (query.lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    return true;
}

bool JournalNames::ReadNewer(const QSqlDatabase &db, qint64 after, std::optional<qint64> *total,
    std::map<Spelling, qint64> *added, QString *error)
{
    // Overlong names are counted, not read; the last row carries the journal's count (one snapshot).
    const QString fits = QStringLiteral("length(student) <= ? AND length(\"class\") <= ?");
    QSqlQuery query(db);
    ReadAtOnce(query);
    query.prepare(
        QStringLiteral("SELECT 0, %1, CASE WHEN %2 THEN student END, CASE WHEN %2 THEN \"class\" END "
                       "FROM attempts WHERE %1 > ? "
                       "UNION ALL SELECT 1, %3, NULL, NULL FROM %4")
            .arg(m_order, fits,
                m_kept ? QStringLiteral("CAST(COALESCE(SUM(attempts), 0) AS bigint)")
                       : QStringLiteral("COUNT(*)"),
                m_kept ? QStringLiteral("attempt_counts") : QStringLiteral("attempts")));
    // Values are bound by position: two lengths for the student's CASE, two for the class's, then
    // the number of the WHERE.
    for (int i = 0; i < 2; ++i) {
        query.addBindValue(LongestName);
        query.addBindValue(LongestName);
    }
    query.addBindValue(after);
    if (!query.exec()) {
        if (error)
            *error = AttemptsQuery::Failure(query);
        return false;
    }
    // The old highest number is held fixed through the loop, so that rows are judged against the
    // state before this read, in whatever order they arrive.
    const qint64 last = m_last.value_or(after);
    qint64 highest = last;
    std::set<qint64> read;
    while (query.next()) {
        // The row with the journal's count is known by its leading 1, so it need not come last.
        if (query.value(0).toInt() == 1) {
            *total = query.value(1).toLongLong();
            continue;
        }
        const qint64 number = query.value(1).toLongLong();
        // erase both asks whether the number was awaited and stops awaiting it. With `last` at 20
        // and 15 awaited, row 15 is counted now, row 16 is skipped and row 21 is new.
        if (number <= last && m_gaps.erase(number) == 0)
            continue; // counted before
        read.insert(number);
        highest = std::max(highest, number);
        ++m_attempts;
        if (!query.value(2).isNull() && !query.value(3).isNull()) {
            const Spelling spelling {query.value(2).toString(), query.value(3).toString()};
            ++m_counts[spelling];
            ++(*added)[spelling];
        }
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
    // With `last` at 20 and only 21 and 24 read, 22 and 23 are noted as awaited and m_last becomes
    // 24.
    if (highest - last <= MostAwaited) {
        for (qint64 number = last + 1; number < highest; ++number) {
            if (!read.count(number))
                m_gaps.emplace(number, now);
        }
    }
    m_last = highest;
    return true;
}

// m_counts must already include `added`, since groups are ordered by it. Class counts are added up
// here, so handing in the same attempts twice would count them double.
void JournalNames::Build(const std::map<Spelling, qint64> &added)
{
    if (added.empty())
        return;
    // The first build puts everything in order; a later one only what the new spellings touch.
    const bool whole = m_groups.empty();
    std::set<Key> touchedGroups;
    std::set<QString> touchedClasses;
    for (const auto &[spelling, count] : added) {
        auto known = m_keys.find(spelling);
        // A new spelling gets its keys once and joins its group once; the keys of a student or
        // class already seen in another pair are reused.
        if (known == m_keys.end()) {
            auto student = m_students.find(spelling.first);
            if (student == m_students.end())
                student = m_students.emplace(spelling.first, NameKey::OfName(spelling.first)).first;
            auto classKey = m_classKeys.find(spelling.second);
            if (classKey == m_classKeys.end())
                classKey = m_classKeys.emplace(spelling.second, NameKey::OfClass(spelling.second)).first;
            known = m_keys.insert(spelling, Key {student->second, classKey->second});
            m_groups[*known].push_back(spelling);
        }
        const Key &key = *known;
        m_classCounts[key.second][spelling.second] += count;
        if (!whole) {
            touchedGroups.insert(key);
            touchedClasses.insert(key.second);
        }
    }
    // Equal counts are settled by the text, so the leader does not depend on the order of reading:
    // "5B" and "5b" with 7 attempts each put "5B" first.
    const auto mostUsedFirst = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    const auto orderGroup = [&](std::vector<Spelling> &spellings) {
        if (spellings.size() == 1) { // most students type their name one way
            m_leaders.insert(spellings.front(), spellings.front());
            return;
        }
        std::vector<std::pair<qint64, Spelling>> members;
        for (Spelling &spelling : spellings)
            members.emplace_back(m_counts[spelling], std::move(spelling));
        std::sort(members.begin(), members.end(), mostUsedFirst);
        spellings.clear();
        for (auto &[count, spelling] : members)
            spellings.push_back(std::move(spelling));
        // Every member is pointed at the leader again, because new attempts can change it: a
        // spelling behind by 2 to 3 leads once it has 4.
        for (const Spelling &spelling : spellings)
            m_leaders.insert(spelling, spellings.front());
    };
    const auto orderClass = [&](const QString &key, const std::map<QString, qint64> &spellings) {
        std::vector<std::pair<qint64, QString>> ordered;
        for (const auto &[spelling, count] : spellings)
            ordered.emplace_back(count, spelling);
        std::sort(ordered.begin(), ordered.end(), mostUsedFirst);
        QStringList &list = m_classes[key];
        list.clear();
        for (auto &[count, spelling] : ordered)
            list << spelling;
    };
    if (whole) {
        for (auto &[key, spellings] : m_groups)
            orderGroup(spellings);
        for (const auto &[key, spellings] : m_classCounts)
            orderClass(key, spellings);
    } else {
        for (const Key &key : touchedGroups)
            orderGroup(m_groups[key]);
        for (const QString &key : touchedClasses)
            orderClass(key, m_classCounts[key]);
    }
    // Aliases are made anew from all groups, as a changed leader changes the aliases of its whole
    // group. The first member is passed over, so a group of three gives two and a single spelling
    // none.
    m_aliases.clear();
    for (const auto &[key, spellings] : m_groups) {
        for (std::size_t member = 1; member < spellings.size(); ++member)
            m_aliases.push_back({spellings[member], spellings.front()});
    }
}

QStringList JournalNames::ClassSpellings(const QString &className) const
{
    const auto found = m_classes.find(NameKey::OfClass(className));
    QStringList spellings = found == m_classes.end() ? QStringList() : found->second;
    // A class the journal does not hold in this exact form is still searched as typed, so the list
    // is never empty.
    if (!spellings.contains(className))
        spellings << className;
    return spellings;
}

QStringList JournalNames::StudentsHolding(const QString &part) const
{
    const QString key = NameKey::OfName(part);
    QStringList spellings;
    for (const auto &[spelling, studentKey] : m_students) {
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
    // The order is that of the characters, not of numbers: "10A" comes before "9A".
    std::sort(classes.begin(), classes.end());
    return classes;
}

JournalNames::Spelling JournalNames::Group(const Spelling &spelling) const
{
    return m_leaders.value(spelling, spelling);
}

std::vector<JournalNames::Spelling> JournalNames::Members(const Spelling &spelling) const
{
    const auto key = m_keys.constFind(spelling);
    if (key == m_keys.cend())
        return {spelling};
    // Build enters a spelling into m_keys and m_groups together, so a key found here has its
    // group.
    return m_groups.at(*key);
}

JournalFilter JournalNames::Resolve(const JournalFilter &filter) const
{
    JournalFilter resolved = filter;
    if (filter.className)
        resolved.classSpellings = ClassSpellings(*filter.className);
    // Every name contains an empty key; `students` is left unset then, rather than filled with all
    // names.
    if (!NameKey::OfName(filter.nameSearch).isEmpty())
        resolved.students = StudentsHolding(filter.nameSearch);
    return resolved;
}

std::optional<JournalFilter> JournalNames::Resolve(
    const QSqlDatabase &db, const JournalFilter &filter, QString *error)
{
    // A class set to the empty text still counts as named and is resolved; only a filter with
    // neither part skips the read.
    if (!filter.className && NameKey::OfName(filter.nameSearch).isEmpty())
        return filter;
    const std::optional<JournalNames> names = Load(db, error);
    if (!names)
        return std::nullopt;
    return names->Resolve(filter);
}
