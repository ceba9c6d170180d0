#include "viewer/core/RetakeNumbers.h"

#include "viewer/core/ClassFigures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

namespace RetakeNumbers {

using AttemptsQuery::Failure;
using AttemptsQuery::LastRulings;

bool GroupAttempt::operator<(const GroupAttempt &other) const
{
    return std::tie(orderTime, id) < std::tie(other.orderTime, other.id);
}

namespace {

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

} // namespace

bool Number(const QSqlDatabase &db, const AttemptsQuery::Context &context, std::vector<AttemptRow> &rows,
    QString *error, Groups &groups)
{
    using Spelling = JournalNames::Spelling;
    using Attempt = GroupAttempt;
    using Key = Groups::key_type; // the group's spelling and the test
    const auto groupOf = [&context](const AttemptRow &row) {
        const Spelling spelling {row.student, row.className};
        return context.names ? context.names->Group(spelling) : spelling;
    };
    // A kept group read before one of these rows was stored would number it wrongly: it is read again.
    for (const AttemptRow &row : rows) {
        const auto kept = groups.find(Key {groupOf(row), row.testSha256});
        if (kept != groups.end()
            && !std::binary_search(kept->second.begin(), kept->second.end(),
                Attempt {row.OrderTime(), row.id, false, true, {}, {}, {}}))
            groups.erase(kept);
    }
    std::vector<Key> added;
    QJsonArray wanted; // every spelling of the new groups, with the test
    for (const AttemptRow &row : rows) {
        const Spelling group = groupOf(row);
        if (!groups.try_emplace(Key {group, row.testSha256}).second)
            continue;
        added.push_back(Key {group, row.testSha256});
        const std::vector<Spelling> members
            = context.names ? context.names->Members(group) : std::vector<Spelling> {group};
        for (const Spelling &member : members)
            wanted.append(QJsonArray {member.first, member.second, row.testSha256});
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
        const Key key {context.names ? context.names->Group(spelling) : spelling, query.value(2).toString()};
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
        std::sort(attempts.begin(), attempts.end());
    }
    for (AttemptRow &row : rows) {
        const std::vector<Attempt> &attempts = groups[Key {groupOf(row), row.testSha256}];
        int total = 0;
        int number = 0;
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            const Attempt &attempt = attempts[i];
            if (attempt.voided)
                continue;
            std::size_t next = i + 1;
            while (next < attempts.size() && attempts[next].voided)
                ++next;
            const bool restarted = next < attempts.size() && IsRestart(attempt, attempts[next]);
            if (!restarted)
                ++total;
            if (std::tie(attempt.orderTime, attempt.id) <= std::tie(row.OrderTime(), row.id))
                number = restarted ? total + 1 : total;
        }
        row.attemptTotal = std::max(1, total);
        row.attemptNumber = row.voided ? 0 : std::max(1, number);
    }
    return true;
}

void Forget(Groups &groups, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names)
{
    std::set<JournalNames::Spelling> touched;
    for (const JournalNames::Spelling &spelling : spellings) {
        if (!names) {
            touched.insert(spelling);
            continue;
        }
        for (const JournalNames::Spelling &member : names->Members(names->Group(spelling)))
            touched.insert(member);
    }
    for (auto group = groups.begin(); group != groups.end();)
        group = touched.count(group->first.first) ? groups.erase(group) : std::next(group);
}

} // namespace RetakeNumbers
