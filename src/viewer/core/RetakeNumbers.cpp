/*
 * Works out which attempt each listed row is, and out of how many, within its group: one student,
 * class and test, with merged spellings and test versions counted as one. Number loads whole
 * groups, sorts them and walks them; NumberPage reaches the same figures from totals and narrow
 * lookups. Both recover texts the list cut, drop kept groups that lack a row, enter new groups in
 * the caller's map, and take those entries out again if a read fails. The map carries groups
 * between calls, so Forget has to drop a group whose attempts changed in a way a missing row does
 * not reveal.
 */
#include "viewer/core/RetakeNumbers.h"

#include "viewer/core/ClassFigures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

namespace RetakeNumbers {

using AttemptsQuery::Failure;
using AttemptsQuery::LastRulings;

// Time text decides first and the id breaks ties, so attempts with equal times still have one
// fixed order. The other fields take no part, which lets a probe made of just a time and an id
// find its attempt in a sorted vector.
bool GroupAttempt::operator<(const GroupAttempt &other) const
{
    return std::tie(orderTime, id) < std::tie(other.orderTime, other.id);
}

namespace {

// Lends the two attempts to ClassFigures::IsRestart as rows, so that lists and groups share one
// rule for a restart. Only the fields copied here reach that rule: whether and when the later
// attempt finished is not passed on, so callers may leave those empty in `next`.
bool IsRestart(const GroupAttempt &before, const GroupAttempt &next)
{
    AttemptRow stopped;
    stopped.startedAtText = before.startedAt;
    stopped.finishedAtText = before.finishedAt;
    stopped.finished = before.finished;
    stopped.host = before.host;
    AttemptRow again;
    again.startedAtText = next.startedAt;
    again.host = next.host;
    return ClassFigures::IsRestart(stopped, again);
}

// The rows of a JSON array bound as one value, each an array whose items take these names.
QString JsonRows(bool postgres, const QStringList &names, bool distinct)
{
    // The position in `names` is the position in each inner array, so the caller must append items
    // in the same order. For {"student", "cls"} PostgreSQL gets "e->>0 AS student, e->>1 AS cls"
    // and SQLite gets json_extract with '$[0]' and '$[1]'. Either way the text holds a single
    // placeholder for the whole array.
    QStringList items;
    for (int i = 0; i < names.size(); ++i)
        items << (postgres ? QStringLiteral("e->>%1 AS %2").arg(i).arg(names[i])
                           : QStringLiteral("json_extract(value, '$[%1]') AS %2").arg(i).arg(names[i]));
    return (distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT "))
        + items.join(QStringLiteral(", "))
        + (postgres ? QStringLiteral(" FROM json_array_elements(CAST(? AS json)) e")
                    : QStringLiteral(" FROM json_each(?)"));
}

// Runs the query with the rows it asks for, if any, bound as one JSON array.
bool Read(QSqlQuery &query, const QString &sql, const std::optional<QJsonArray> &wanted, QString *error)
{
    ReadAtOnce(query);
    query.prepare(sql);
    // The array travels as one text value, so the statement keeps one placeholder however many
    // rows are asked for. Without `wanted` nothing is bound, and the SQL must have no placeholder.
    if (wanted)
        query.addBindValue(QString::fromUtf8(QJsonDocument(*wanted).toJson(QJsonDocument::Compact)));
    if (query.exec())
        return true;
    if (error)
        *error = Failure(query);
    return false;
}

bool Ended(const QSqlQuery &query, QString *error)
{
    // next() returns false both at the end of the rows and when fetching breaks, so after a loop
    // only the error tells a complete result from a partial one.
    if (!query.lastError().isValid())
        return true;
    if (error)
        *error = Failure(query);
    return false;
}

// Whether the list cut this text of a row (AttemptsQuery::Bounded): only then may it differ from the stored
// one.
bool IsCut(const QString &text)
{
    // The length is counted in code points, not in QString's UTF-16 units: a character outside the
    // basic plane takes two units but counts once here. A short text that merely ends in an
    // ellipsis is not taken for a cut one.
    return text.endsWith(QChar(0x2026)) && text.toUcs4().size() > AttemptsQuery::TextLimit;
}

// The whole student and class, by id, of the rows whose name or class the list cut: the cut text matches no
// attempt of the journal, and two names alike up to the cut are two students. Other rows are not read.
bool WholeSpellings(const QSqlDatabase &db, const std::vector<AttemptRow> &rows,
    std::map<QString, JournalNames::Spelling> &whole, QString *error)
{
    // Each id is wrapped in an array of its own because JsonRows reads columns by position inside
    // an inner array. With nothing cut the list stays empty and no query is run.
    QJsonArray ids;
    for (const AttemptRow &row : rows)
        if (IsCut(row.student) || IsCut(row.className))
            ids.append(QJsonArray {row.id});
    if (ids.isEmpty())
        return true;
    QSqlQuery query(db);
    if (!Read(query,
            QStringLiteral("SELECT a.id, a.student, a.\"class\" FROM (%1) w JOIN attempts a ON a.id = w.id")
                .arg(JsonRows(IsPostgres(db.driverName()), {QStringLiteral("id")}, true)),
            ids, error))
        return false;
    while (query.next())
        whole[query.value(0).toString()] = {query.value(1).toString(), query.value(2).toString()};
    return Ended(query, error);
}

// A row's spelling as stored: the whole one where the list cut it.
JournalNames::Spelling SpellingOf(
    const AttemptRow &row, const std::map<QString, JournalNames::Spelling> &whole)
{
    // Only rows with a cut text were looked up, so a missing id normally means the row's own texts
    // are already whole. A cut row that the journal did not return also falls back to its texts as
    // listed.
    const auto found = whole.find(row.id);
    return found != whole.end() ? found->second : JournalNames::Spelling {row.student, row.className};
}

} // namespace

bool Number(const QSqlDatabase &db, const AttemptsQuery::Context &context, std::vector<AttemptRow> &rows,
    QString *error, Groups &groups)
{
    using Spelling = JournalNames::Spelling;
    using Attempt = GroupAttempt;
    using Key = Groups::key_type; // the group's spelling and the test
    std::map<QString, Spelling> whole;
    if (!WholeSpellings(db, rows, whole, error))
        return false;
    const auto groupOf = [&](const AttemptRow &row) {
        const Spelling spelling = SpellingOf(row, whole);
        // Without a table of names each spelling forms its own group; with one, all spellings of a
        // group lead to the same key.
        return context.names ? context.names->Group(spelling) : spelling;
    };
    const auto keyOf = [&](const AttemptRow &row) {
        return Key {groupOf(row), AttemptsQuery::PlacedTest(context, row.testSha256)};
    };
    // A kept group read before one of these rows was stored would number it wrongly: it is read again.
    for (const AttemptRow &row : rows) {
        // Only the order time and id of this probe matter, since the comparison reads nothing
        // else. The search relies on kept groups having been sorted before an earlier call
        // returned.
        const auto kept = groups.find(keyOf(row));
        if (kept != groups.end()
            && !std::binary_search(kept->second.begin(), kept->second.end(),
                Attempt {row.OrderTime(), row.id, false, true, {}, {}, {}}))
            groups.erase(kept);
    }
    std::vector<Key> added;
    QJsonArray wanted; // every spelling of the new groups, with the test
    for (const AttemptRow &row : rows) {
        const Key key = keyOf(row);
        // The entry is made empty here and filled after the query. Later rows of the same group
        // find it present and skip, so a page with ten rows of one student asks for that group
        // once.
        if (!groups.try_emplace(key).second)
            continue;
        added.push_back(key);
        const std::vector<Spelling> members
            = context.names ? context.names->Members(key.first) : std::vector<Spelling> {key.first};
        // Every spelling is paired with every hash of the test's versions. Two spellings and three
        // versions give six entries, all of which fall under the one key when the rows come back.
        for (const Spelling &member : members)
            for (const QString &hash : AttemptsQuery::PlacedHashes(context, key.second))
                wanted.append(QJsonArray {member.first, member.second, hash});
    }
    if (rows.empty())
        return true;
    const bool postgres = IsPostgres(db.driverName());
    QSqlQuery query(db);
    ReadAtOnce(query);
    // The cut texts lead to the rows along the journal's attempts_student index; the whole ones decide.
    query.prepare(
        QStringLiteral(
            "SELECT a.student, a.\"class\", a.test_sha256, %4, a.id, %1, a.finished, a.finished_at, a.host, "
            "a.started_at FROM (%3) w JOIN attempts a "
            "ON substr(a.student, 1, 201) = substr(w.student, 1, 201) "
            "AND substr(a.\"class\", 1, 201) = substr(w.cls, 1, 201) "
            "AND substr(a.test_sha256, 1, 65) = substr(w.test, 1, 65)%2 "
            "WHERE a.student = w.student AND a.\"class\" = w.cls AND a.test_sha256 = w.test")
            .arg(context.extras.voids ? QStringLiteral("v.void") : QStringLiteral("0"),
                context.extras.voids
                    ? QStringLiteral(" LEFT JOIN %1 v ON v.attempt_id = a.id").arg(LastRulings())
                    : QString(),
                postgres ? QStringLiteral("SELECT DISTINCT e->>0 AS student, e->>1 AS cls, e->>2 AS test "
                                          "FROM json_array_elements(CAST(? AS json)) e")
                         : QStringLiteral(
                             "SELECT DISTINCT json_extract(value, '$[0]') AS student, "
                             "json_extract(value, '$[1]') AS cls, json_extract(value, '$[2]') AS test "
                             "FROM json_each(?)"),
                JournalExtras::OrderTime(context.extras.evidence)));
    query.addBindValue(QString::fromUtf8(QJsonDocument(wanted).toJson(QJsonDocument::Compact)));
    // Entries made for this call must not outlive a failed read: a half-filled group that happens
    // to hold a later row would pass the check above as complete and give wrong places. Groups
    // kept from earlier calls stay.
    const auto forget = [&] {
        for (const Key &key : added)
            groups.erase(key);
        return false;
    };
    if (!wanted.isEmpty() && !query.exec()) {
        if (error)
            *error = Failure(query);
        return forget();
    }
    const std::set<Key> fresh(added.begin(), added.end());
    while (!wanted.isEmpty() && query.next()) {
        const Spelling spelling {query.value(0).toString(), query.value(1).toString()};
        const Key key {context.names ? context.names->Group(spelling) : spelling,
            AttemptsQuery::PlacedTest(context, query.value(2).toString())};
        // Rows go only to groups made in this call. Appending to a group kept from before would
        // list its attempts twice, and groups[key] would create an entry for a key nobody asked
        // for.
        if (fresh.count(key))
            groups[key].push_back({query.value(3).toString(), query.value(4).toString(),
                query.value(5).toInt() == 1, query.value(6).toInt() == 1, query.value(7).toString(),
                query.value(8).toString(), query.value(9).toString()});
    }
    if (query.lastError().isValid()) {
        if (error)
            *error = Failure(query);
        return forget();
    }
    for (const Key &key : added) {
        std::vector<Attempt> &attempts = groups[key];
        // Sorted here and not by the SQL, so the order is exactly that of operator<, whatever the
        // server's collation. The walk below and the search in later calls both depend on it.
        std::sort(attempts.begin(), attempts.end());
    }
    for (AttemptRow &row : rows) {
        const std::vector<Attempt> &attempts = groups[keyOf(row)];
        int total = 0;
        int number = 0;
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            const Attempt &attempt = attempts[i];
            if (attempt.voided)
                continue;
            // Voided attempts are stepped over, so one lying between a broken-off attempt and the
            // next real one does not hide the restart.
            std::size_t next = i + 1;
            while (next < attempts.size() && attempts[next].voided)
                ++next;
            const bool restarted = next < attempts.size() && IsRestart(attempt, attempts[next]);
            // A broken-off attempt that was restarted adds nothing to the total and borrows the
            // number of the one after it. For A broken off, B restarting it, then C: A gets 0 + 1
            // = 1, B raises the total to 1 and is also 1, C is 2, and the total is 2.
            if (!restarted)
                ++total;
            // The walk goes on past the row to finish the total, but the number stops changing
            // there: it keeps the value set by the last attempt not voided up to the row.
            if (std::tie(attempt.orderTime, attempt.id) <= std::tie(row.OrderTime(), row.id))
                number = restarted ? total + 1 : total;
        }
        // A voided row has no place and gets 0, while its total still counts the others. The lower
        // bound of 1 covers a group whose attempts are all voided, or one where the row itself was
        // not found.
        row.attemptTotal = std::max(1, total);
        row.attemptNumber = row.voided ? 0 : std::max(1, number);
    }
    return true;
}

namespace {

// The SQL of the places, for the journal's kind.
struct PlacesSql {
    bool postgres;
    QString time; // the order's time of the attempts "a" (JournalExtras::OrderTime)

    // The texts compared as they are, whatever the server's collation, as GroupAttempt compares them.
    QString Bytes() const { return postgres ? QStringLiteral(" COLLATE \"C\"") : QString(); }
    // The attempts "a" of the spelling and test of the row "w": the cut texts lead along the journal's
    // indexes, the whole ones decide.
    static QString OfMember()
    {
        return QStringLiteral("substr(a.student, 1, 201) = substr(w.student, 1, 201) "
                              "AND substr(a.\"class\", 1, 201) = substr(w.cls, 1, 201) "
                              "AND substr(a.test_sha256, 1, 65) = substr(w.test, 1, 65) "
                              "AND a.student = w.student AND a.\"class\" = w.cls AND a.test_sha256 = w.test");
    }
    // The attempts "a" after the time and id of the row "w": the cut time seeks along attempts_group_time,
    // so that only those after it are looked at.
    QString After() const
    {
        // The cut comparison uses >= because times alike in their first 65 characters may still
        // differ later; the second part then decides exactly. At equal times the larger id comes
        // after, as in GroupAttempt's order, so the row itself is never counted.
        return QStringLiteral("substr(%1, 1, 65)%2 >= substr(w.t, 1, 65) AND (%1%2 > w.t OR (%1%2 = w.t AND "
                              "a.id%2 > w.id))")
            .arg(time, Bytes());
    }
    // Leading with the cut time does not change the order, since texts that differ in their
    // beginnings sort the same way whole. Time, then id, matches operator<.
    QString InOrder() const { return QStringLiteral("substr(%1, 1, 65)%2, %1%2, a.id%2").arg(time, Bytes()); }
    QString Points() const
    {
        // The names follow the order in which NumberPage fills its point arrays: index, student,
        // class, test, time, id. The two must change together.
        return JsonRows(postgres,
            {QStringLiteral("k"), QStringLiteral("student"), QStringLiteral("cls"), QStringLiteral("test"),
                QStringLiteral("t"), QStringLiteral("id")},
            false);
    }
    QString Members() const
    {
        // Repeated entries are dropped by DISTINCT, because each copy would join the same attempts
        // again and inflate the counts.
        return JsonRows(
            postgres, {QStringLiteral("student"), QStringLiteral("cls"), QStringLiteral("test")}, true);
    }
};

template <typename Kept>
void ForgetSpellings(
    Kept &kept, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names)
{
    std::set<JournalNames::Spelling> touched;
    for (const JournalNames::Spelling &spelling : spellings) {
        if (!names) {
            touched.insert(spelling);
            continue;
        }
        // All members are marked, not just the spelling that names the group now. A group kept
        // under another member, as when the table of names has since changed, is thereby dropped
        // too.
        for (const JournalNames::Spelling &member : names->Members(names->Group(spelling)))
            touched.insert(member);
    }
    // erase() hands back the next iterator, so the loop must not advance the one it has just
    // erased. Only the spelling half of the key is looked at, which drops the group under every
    // test.
    for (auto group = kept.begin(); group != kept.end();)
        group = touched.count(group->first.first) ? kept.erase(group) : std::next(group);
}

// The longest text attempt_counts keeps as typed.
constexpr int CountedLength = 1000;

} // namespace

bool NumberPage(const QSqlDatabase &db, const AttemptsQuery::Context &context, std::vector<AttemptRow> &rows,
    QString *error, Places &places)
{
    using Spelling = JournalNames::Spelling;
    using Key = Places::key_type;
    using Member = std::tuple<QString, QString, QString>; // a spelling at a test
    // A key's test is the one its versions are placed as (AttemptsQuery::PlacedTest); a row read back from
    // the journal names its own file.
    const auto groupOf = [&context](const Spelling &spelling, const QString &sha256) {
        return Key {context.names ? context.names->Group(spelling) : spelling,
            AttemptsQuery::PlacedTest(context, sha256)};
    };
    std::map<QString, Spelling> whole;
    if (!WholeSpellings(db, rows, whole, error))
        return false;
    const auto keyOf = [&](const AttemptRow &row) { return groupOf(SpellingOf(row, whole), row.testSha256); };
    const auto membersOf = [&context](const Key &key) {
        return context.names ? context.names->Members(key.first) : std::vector<Spelling> {key.first};
    };
    // A kept group read before one of these rows was stored would place it wrongly: it is read again.
    for (const AttemptRow &row : rows) {
        const auto kept = places.find(keyOf(row));
        // `upTo` holds just the rows given in the call that read the group. So a row from another
        // page of the same group also causes a new read, although nothing in the journal changed.
        if (kept != places.end() && !kept->second.upTo.count(row.id))
            places.erase(kept);
    }
    std::set<Key> added;
    QJsonArray kept; // the spellings of the new groups whose attempts attempt_counts keeps
    QJsonArray counted; // those it does not: counted here
    QJsonArray members; // all of them
    QJsonArray points; // each row of a new group with each spelling of it
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AttemptRow &row = rows[i];
        const Key key = keyOf(row);
        const bool fresh = places.try_emplace(key).second;
        if (fresh)
            added.insert(key);
        // Groups kept from earlier calls need no queries. In a new group every row goes on to add
        // its points, while the spellings are added only by the first row, for which `fresh` is
        // true.
        if (!added.count(key))
            continue;
        for (const Spelling &member : membersOf(key)) {
            for (const QString &hash : AttemptsQuery::PlacedHashes(context, key.second)) {
                const QJsonArray spelling {member.first, member.second, hash};
                if (fresh) {
                    members.append(spelling);
                    // attempt_counts is used only if the journal has it and all three texts fit
                    // the length it keeps as typed. One longer text sends that spelling to the
                    // counting query, so each spelling goes to exactly one of the two lists.
                    const bool short_ = member.first.size() <= CountedLength
                        && member.second.size() <= CountedLength && hash.size() <= CountedLength;
                    (context.extras.counts && short_ ? kept : counted).append(spelling);
                }
                // The row's index travels with each point and comes back as `k`, which ties a
                // count to its row. A group of two spellings and one hash gives two points with
                // the same index.
                points.append(QJsonArray {
                    static_cast<qint64>(i), member.first, member.second, hash, row.OrderTime(), row.id});
            }
        }
    }
    const auto forget = [&] {
        // An entry left without its totals would be taken for a read group later, so a failure
        // removes what this call added.
        for (const Key &key : added)
            places.erase(key);
        return false;
    };
    if (!added.empty()) {
        const PlacesSql sql {IsPostgres(db.driverName()), JournalExtras::OrderTime(context.extras.evidence)};
        // The reads agree with each other: one snapshot of the journal.
        QSqlDatabase connection = db;
        // Without one snapshot an attempt stored between two reads could be in the total but not
        // among those after a row, and shift the places. If no transaction can be begun, the reads
        // go on without it.
        const bool snapshot = connection.transaction();
        // PostgreSQL's default level gives each statement a snapshot of its own, so the level is
        // raised. It accepts this only before the transaction's first query.
        if (snapshot && sql.postgres)
            QSqlQuery(connection)
                .exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        // Once the transaction is open, every early return has to go through here: it ends the
        // transaction and then clears the new groups. Returning through `forget` alone would leave
        // it open on the shared connection.
        const auto fail = [&] {
            if (snapshot)
                connection.rollback();
            return forget();
        };
        QSqlQuery query(db);
        // How many attempts each spelling has at the test: kept by the journal, or counted.
        std::map<Member, qint64> all;
        const auto readTotals = [&](const QString &text, const QJsonArray &wanted) {
            if (wanted.isEmpty())
                return true;
            if (!Read(query, text, wanted, error))
                return false;
            // A spelling without attempts yields no row and stays out of the map; the sum further
            // down takes it as 0.
            while (query.next())
                all[Member {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()}]
                    += query.value(3).toLongLong();
            return Ended(query, error);
        };
        if (!readTotals(QStringLiteral(
                            "SELECT w.student, w.cls, w.test, c.attempts FROM (%1) w JOIN attempt_counts c "
                            "ON c.student = w.student AND c.\"class\" = w.cls AND c.test_sha256 = w.test "
                            "AND c.overlong = 0")
                            .arg(sql.Members()),
                kept)
            || !readTotals(
                QStringLiteral("SELECT w.student, w.cls, w.test, COUNT(*) FROM (%1) w JOIN attempts a ON "
                               "%2 GROUP BY w.student, w.cls, w.test")
                    .arg(sql.Members(), PlacesSql::OfMember()),
                counted))
            return fail();
        // How many come after each row: on the first screen, newest first, none or a few.
        std::vector<qint64> after(rows.size());
        // Grouping by `k` adds up what follows the row under all spellings and versions of its
        // group. Voided attempts are counted here as well and are allowed for when `upTo` is
        // worked out.
        if (!Read(query,
                QStringLiteral("SELECT w.k, COUNT(*) FROM (%1) w JOIN attempts a ON %2 AND %3 GROUP BY w.k")
                    .arg(sql.Points(), PlacesSql::OfMember(), sql.After()),
                points, error))
            return fail();
        while (query.next()) {
            // On PostgreSQL `k` comes back as text, since ->> yields text; toLongLong() reads that
            // as well as a number. A row with nothing after it returns no line and keeps 0.
            const auto i = static_cast<std::size_t>(query.value(0).toLongLong());
            if (i < after.size())
                after[i] += query.value(1).toLongLong();
        }
        if (!Ended(query, error))
            return fail();
        // The voided attempts of the new groups: the teachers' rulings are few.
        std::map<Key, std::vector<GroupAttempt>> voided;
        std::set<QString> voidedIds;
        if (context.extras.voids) {
            if (!Read(query,
                    QStringLiteral("SELECT a.student, a.\"class\", a.test_sha256, %1, a.id FROM %2 v "
                                   "JOIN attempts a ON a.id = v.attempt_id WHERE v.void = 1")
                        .arg(sql.time, AttemptsQuery::LastRulings()),
                    std::nullopt, error))
                return fail();
            while (query.next()) {
                const Key key = groupOf(
                    {query.value(0).toString(), query.value(1).toString()}, query.value(2).toString());
                // The query asks for voided attempts of the whole journal, so those outside the
                // new groups are dropped here.
                if (!added.count(key))
                    continue;
                voided[key].push_back(
                    {query.value(3).toString(), query.value(4).toString(), true, true, {}, {}, {}});
                voidedIds.insert(query.value(4).toString());
            }
            if (!Ended(query, error))
                return fail();
            // The search by upper_bound below needs each list in order.
            for (auto &entry : voided)
                std::sort(entry.second.begin(), entry.second.end());
        }
        // The broken-off attempts of the new groups, which a restart may follow: few in any journal.
        std::vector<std::pair<Key, GroupAttempt>> stopped;
        if (!Read(query,
                QStringLiteral(
                    "SELECT a.student, a.\"class\", a.test_sha256, %1, a.id, a.finished_at, a.host, "
                    "a.started_at FROM (%2) w JOIN attempts a ON %3 AND a.finished = 0")
                    .arg(sql.time, sql.Members(), PlacesSql::OfMember()),
                members, error))
            return fail();
        while (query.next()) {
            const Key key
                = groupOf({query.value(0).toString(), query.value(1).toString()}, query.value(2).toString());
            // A voided attempt holds no place it could give up, so it is left out here, just as
            // Number skips it before looking for a restart.
            if (added.count(key) && !voidedIds.count(query.value(4).toString()))
                stopped.push_back({key,
                    {query.value(3).toString(), query.value(4).toString(), false, false,
                        query.value(5).toString(), query.value(6).toString(), query.value(7).toString()}});
        }
        if (!Ended(query, error))
            return fail();
        // The attempt after each of them in its group, under whichever spelling it came.
        QJsonArray next;
        for (std::size_t j = 0; j < stopped.size(); ++j) {
            const auto &[key, attempt] = stopped[j];
            // One point goes out for each spelling and version, because the following attempt may
            // have been typed differently from the broken-off one.
            for (const Spelling &member : membersOf(key))
                for (const QString &hash : AttemptsQuery::PlacedHashes(context, key.second))
                    next.append(QJsonArray {static_cast<qint64>(j), member.first, member.second, hash,
                        attempt.orderTime, attempt.id});
        }
        std::vector<std::optional<GroupAttempt>> following(stopped.size());
        if (!next.isEmpty()) {
            // The inner query picks the first attempt not voided after the point, for one spelling
            // at a time. Where there is none, `next` is null and the join drops the line, leaving
            // `following` empty for it.
            if (!Read(query,
                    QStringLiteral(
                        "SELECT s.k, %1, a.id, a.host, a.started_at FROM (SELECT w.k, (SELECT a.id "
                        "FROM attempts a WHERE %2 AND %3 AND %4 ORDER BY %5 LIMIT 1) AS next "
                        "FROM (%6) w) s JOIN attempts a ON a.id = s.next")
                        .arg(sql.time, PlacesSql::OfMember(), sql.After(),
                            AttemptsQuery::NotVoid(context.extras), sql.InOrder(), sql.Points()),
                    next, error))
                return fail();
            while (query.next()) {
                const auto j = static_cast<std::size_t>(query.value(0).toLongLong());
                GroupAttempt candidate {query.value(1).toString(), query.value(2).toString(), false, true, {},
                    query.value(3).toString(), query.value(4).toString()};
                // Each spelling offers its own earliest follower, and the earliest of those is the
                // group's next attempt. If one spelling offers 10:05 and another 10:02, the second
                // is kept.
                if (j < following.size() && (!following[j] || candidate < *following[j]))
                    following[j] = std::move(candidate);
            }
            if (!Ended(query, error))
                return fail();
        }
        // Nothing was written, so a rollback is enough to end the snapshot. The rest works on what
        // is already in memory.
        if (snapshot)
            connection.rollback();
        for (std::size_t j = 0; j < stopped.size(); ++j) {
            if (following[j] && IsRestart(stopped[j].second, *following[j]))
                places[stopped[j].first].restarted.push_back(stopped[j].second);
        }
        for (const Key &key : added) {
            GroupPlaces &group = places[key];
            std::sort(group.restarted.begin(), group.restarted.end());
            qint64 total = 0;
            for (const Spelling &member : membersOf(key))
                for (const QString &hash : AttemptsQuery::PlacedHashes(context, key.second)) {
                    const auto found = all.find(Member {member.first, member.second, hash});
                    total += found == all.end() ? 0 : found->second;
                }
            // The totals include voided attempts, so those are taken off: 5 in all with 1 voided
            // leaves 4.
            group.unvoided = total - static_cast<qint64>(voided[key].size());
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Key key = keyOf(rows[i]);
            if (!added.count(key))
                continue;
            GroupPlaces &group = places[key];
            const std::vector<GroupAttempt> &voids = voided[key];
            const GroupAttempt self {rows[i].OrderTime(), rows[i].id, false, true, {}, {}, {}};
            const auto voidsUpTo
                = std::distance(voids.begin(), std::upper_bound(voids.begin(), voids.end(), self));
            // The first two terms restore the full total; taking off what comes after the row,
            // then the voided ones up to it, leaves the attempts that count. With 5 attempts, the
            // second voided, the third row gets 4 + 1 - 2 - 1 = 2.
            group.upTo[rows[i].id]
                = group.unvoided + static_cast<qint64>(voids.size()) - after[i] - voidsUpTo;
        }
    }
    for (AttemptRow &row : rows) {
        const GroupPlaces &group = places[keyOf(row)];
        const std::vector<GroupAttempt> &restarted = group.restarted;
        const GroupAttempt self {row.OrderTime(), row.id, false, true, {}, {}, {}};
        // upper_bound stops just past the row, so if the row is itself a restarted attempt it is
        // the element right before that point.
        const auto before = std::upper_bound(restarted.begin(), restarted.end(), self);
        const bool again = before != restarted.begin() && std::prev(before)->id == row.id;
        const auto upTo = group.upTo.find(row.id);
        // Restarted attempts up to the row are taken off, and one is given back if the row is
        // among them, since it shares the number of its successor. For A restarted by B, then C: A
        // is 1 - 1 + 1 = 1, B is 2 - 1 = 1, C is 3 - 1 = 2, as in Number.
        const qint64 number = (upTo == group.upTo.end() ? 0 : upTo->second)
            - std::distance(restarted.begin(), before) + (again ? 1 : 0);
        row.attemptTotal
            = static_cast<int>(std::max<qint64>(1, group.unvoided - static_cast<qint64>(restarted.size())));
        row.attemptNumber = row.voided ? 0 : static_cast<int>(std::max<qint64>(1, number));
    }
    return true;
}

void Forget(Groups &groups, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names)
{
    ForgetSpellings(groups, spellings, names);
}

void Forget(Places &places, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names)
{
    ForgetSpellings(places, spellings, names);
}

} // namespace RetakeNumbers
