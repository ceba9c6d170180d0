/*
 * Reduces the journal's attempts to at most one counted attempt per student and test, and turns
 * these into the count of marks, the averages and the shares that a class report shows.
 * LoadAttempts reads the rows through the filter, Chosen groups them by student, class and test
 * and picks from each group, and Of tallies the marks; Load runs all three, while Count starts
 * from rows already in hand. The figures are then worked out from the tallies alone, with a dash
 * in place of a ratio when there are no students. A failed read comes back as an empty optional,
 * which differs from an empty result.
 */
#include "viewer/core/ClassFigures.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/FilteredQuery.h"
#include "viewer/core/NameKey.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

// A fraction as a decimal with a comma, rounded half up: `places` digits after the comma.
QString Decimal(qint64 numerator, qint64 denominator, int places)
{
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // Adding half of the divisor before the integer division does the rounding without floating
    // point: 1/8 to two places is (200 + 8) / 16 = 13, so "0,13". The remainder is padded with
    // zeros on the left, or 3.05 would read "3,5".
    const qint64 scaled = (2 * scale * numerator + denominator) / (2 * denominator);
    return QStringLiteral("%1,%2").arg(scaled / scale).arg(scaled % scale, places, 10, QLatin1Char('0'));
}

// The order of one student's attempts: by the server's time where it has one, then by id.
auto When(const AttemptRow &row)
{
    // std::tie holds references, not copies, so the result must be compared while `row` still
    // lives.
    return std::tie(row.OrderTime(), row.id);
}

// Whether `a` is counted in place of `b` for the same student.
bool Before(const AttemptRow &a, const AttemptRow &b, ClassFigures::Basis basis)
{
    // Only the best looks at the score; equal scores fall through to the later attempt, as for the
    // last. A missing mark or per cent counts as 0 and so loses to a stored one above it: mark 5
    // with 90 gives way to mark 5 with 95.
    if (basis == ClassFigures::Basis::Best) {
        const auto score = [](const AttemptRow &row) {
            return std::make_pair(row.mark.value_or(0), row.percent.value_or(0));
        };
        if (score(a) != score(b))
            return score(a) > score(b);
    }
    return When(a) > When(b);
}

} // namespace

using AttemptsQuery::OptionalInt;
using AttemptsQuery::UtcTime;

bool ClassFigures::IsRestart(const AttemptRow &before, const AttemptRow &next)
{
    if (before.finished || before.host != next.host)
        return false;
    // An attempt with no last write recorded is taken to have stopped when it started. Both
    // moments are the attempts' own times, not the server's, and if either cannot be read the pair
    // is not a restart.
    const QDateTime stopped
        = UtcTime(before.finishedAtText.isEmpty() ? before.startedAtText : before.finishedAtText);
    const QDateTime again = UtcTime(next.startedAtText);
    if (!stopped.isValid() || !again.isValid())
        return false;
    // Both ends are included: stopped at 10:00:00 and begun again at 10:10:00 gives 600 and is a
    // restart, one second more is not. A negative gap means the next one began before the last
    // write, so it did not follow from it.
    const qint64 gap = stopped.secsTo(again);
    return gap >= 0 && gap <= RestartSeconds;
}

std::vector<AttemptRow> ClassFigures::Chosen(const std::vector<AttemptRow> &attempts, Basis basis)
{
    // The student's keys and the test: the attempts of several tests give each test's own.
    std::map<std::tuple<QString, QString, QString>, std::vector<std::size_t>> ofStudent;
    // Each spelling's keys are made once: a class's attempts are a few spellings typed again and again.
    QHash<std::pair<QString, QString>, std::pair<QString, QString>> keys;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const AttemptRow &attempt = attempts[i];
        // For the first attempt the broken-off ones must stay in, since the restarts are traced
        // through them; whether the one found counts is asked at the end. Void ones go before the
        // sort, so the attempts on either side of one become neighbours.
        if (attempt.voided || (basis != Basis::First && !attempt.Counts()))
            continue;
        const std::pair<QString, QString> spelling {attempt.student, attempt.className};
        auto known = keys.constFind(spelling);
        if (known == keys.cend())
            known = keys.insert(
                spelling, {NameKey::OfName(attempt.student), NameKey::OfClass(attempt.className)});
        // Indexes are kept instead of rows, so that no row is copied until the choice is made. A
        // group comes into being with its first index, so none is empty below.
        ofStudent[{known->first, known->second, attempt.testSha256}].push_back(i);
    }
    std::vector<std::size_t> chosen;
    for (auto &[key, taken] : ofStudent) {
        if (basis != Basis::First) {
            // Before puts the preferred attempt first, so the smallest in its order is the one to
            // count.
            chosen.push_back(*std::min_element(taken.begin(), taken.end(),
                [&](std::size_t a, std::size_t b) { return Before(attempts[a], attempts[b], basis); }));
            continue;
        }
        std::sort(taken.begin(), taken.end(),
            [&](std::size_t a, std::size_t b) { return When(attempts[a]) < When(attempts[b]); });
        std::size_t first = 0;
        // Walks along a chain of restarts. Broken off at 10:02, begun again at 10:05 and broken
        // off at 10:06, then begun at 10:08: the third is the first attempt. Had it begun at
        // 10:20, the walk would stop at the second.
        while (first + 1 < taken.size() && IsRestart(attempts[taken[first]], attempts[taken[first + 1]]))
            ++first;
        // If the walk ends at a broken-off attempt, the student is left out; a later finished one
        // does not take its place.
        if (attempts[taken[first]].Counts())
            chosen.push_back(taken[first]);
    }
    // The map gave the groups in the order of their keys; sorting the indexes brings back the
    // order of the input.
    std::sort(chosen.begin(), chosen.end());
    std::vector<AttemptRow> rows;
    rows.reserve(chosen.size());
    for (const std::size_t i : chosen)
        rows.push_back(attempts[i]);
    return rows;
}

QStringList ClassFigures::Ids(const std::vector<AttemptRow> &attempts)
{
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(attempts.size()));
    for (const AttemptRow &attempt : attempts)
        ids << attempt.id;
    return ids;
}

ClassFigures ClassFigures::Of(const std::vector<AttemptRow> &chosen, Basis basis)
{
    ClassFigures figures;
    figures.basis = basis;
    for (const AttemptRow &attempt : chosen) {
        // Every row must hold a mark from 2 to 5: it is read without a test and used as an index,
        // mark 2 going to place 0 and mark 5 to place 3.
        ++figures.marks.counts[static_cast<std::size_t>(*attempt.mark - 2)];
        ++figures.students;
    }
    return figures;
}

ClassFigures ClassFigures::Count(const std::vector<AttemptRow> &attempts, Basis basis)
{
    return Of(Chosen(attempts, basis), basis);
}

std::optional<std::vector<AttemptRow>> ClassFigures::LoadAttempts(
    const QSqlDatabase &db, const JournalFilter &filter, bool countedOnly, QString *error)
{
    // The first attempt may be a broken-off one; the last and the best are of the finished only.
    // The marks of a later verdict by the test's key count in place of those first stored.
    const bool verdicts = JournalExtras::HasVerdicts(db);
    const QString mark = JournalExtras::Judged(verdicts, "mark");
    // The values below are read by position, and the placeholders do not follow that order: %2 and
    // %3 are columns 4 and 5, %1 is column 9. A journal without received_at gives NULL there,
    // which keeps test_sha256 at 10. The left join keeps the attempts that have no verdict.
    std::optional<QSqlQuery> query = RunFilteredQuery(db, filter,
        QStringLiteral("SELECT a.student, a.\"class\", a.started_at, a.id, %2, %3, a.finished, "
                       "a.finished_at, a.host, %1, a.test_sha256 FROM attempts a%4")
            .arg(JournalExtras::HasEvidence(db) ? QStringLiteral("a.received_at") : QStringLiteral("NULL"),
                mark, JournalExtras::Judged(verdicts, "percent"),
                verdicts ? QStringLiteral(" LEFT JOIN verdicts r ON r.attempt_id = a.id") : QString()),
        countedOnly ? QStringLiteral(" AND a.finished = 1 AND %1 BETWEEN 2 AND 5").arg(mark) : QString(),
        error);
    if (!query)
        return std::nullopt;
    std::vector<AttemptRow> attempts;
    while (query->next()) {
        AttemptRow row;
        row.student = query->value(0).toString();
        row.className = query->value(1).toString();
        row.startedAtText = query->value(2).toString();
        row.id = query->value(3).toString();
        row.finished = query->value(6).toInt() == 1;
        // A broken-off attempt gets neither mark nor per cent, whatever its row holds.
        if (row.finished) {
            row.mark = OptionalInt(query->value(4));
            row.percent = OptionalInt(query->value(5));
        }
        row.finishedAtText = query->value(7).toString();
        row.host = query->value(8).toString();
        row.receivedAtText = query->value(9).toString();
        // Attempts at any version of the chosen test are attempts at the one test: a retake at the edited
        // file is a retake.
        row.testSha256 = filter.otherVersions.isEmpty() ? query->value(10).toString() : filter.testSha256;
        attempts.push_back(std::move(row));
    }
    // next() returns false both at the end and on a failure. Without this test a connection lost
    // halfway would pass for a smaller class.
    if (query->lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(*query);
        return std::nullopt;
    }
    return attempts;
}

std::optional<std::vector<AttemptRow>> ClassFigures::LoadChosen(
    const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error)
{
    // The first attempt may be a broken-off one; the last and the best are of the finished only.
    const auto attempts = LoadAttempts(db, filter, basis != Basis::First, error);
    if (!attempts)
        return std::nullopt;
    return Chosen(*attempts, basis);
}

std::optional<ClassFigures> ClassFigures::Load(
    const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error)
{
    const std::optional<std::vector<AttemptRow>> chosen = LoadChosen(db, filter, basis, error);
    if (!chosen)
        return std::nullopt;
    return Of(*chosen, basis);
}

QString ClassFigures::Average() const
{
    if (students == 0)
        return QStringLiteral("—");
    qint64 sum = 0;
    for (int mark = 2; mark <= 5; ++mark)
        sum += static_cast<qint64>(mark) * marks.Of(mark);
    // Two fives, a four and a three: 17 / 4 gives "4,25". The test for no students above also
    // keeps Decimal from dividing by zero.
    return Decimal(sum, students, 2);
}

QString ClassFigures::Success() const
{
    if (students == 0)
        return QStringLiteral("—");
    // The factor 100 goes in before the division, so the rounding is done once, on the per cent:
    // 11 of 12 is 1100 / 12, shown as "91,7 %".
    return Decimal(100LL * (marks.Of(3) + marks.Of(4) + marks.Of(5)), students, 1) + QStringLiteral(" %");
}

QString ClassFigures::Quality() const
{
    if (students == 0)
        return QStringLiteral("—");
    return Decimal(100LL * (marks.Of(4) + marks.Of(5)), students, 1) + QStringLiteral(" %");
}

QString ClassFigures::BasisText(Basis basis)
{
    switch (basis) {
    case Basis::First:
        return QStringLiteral("по первой попытке");
    case Basis::Last:
        return QStringLiteral("по последней попытке");
    case Basis::Best:
        break;
    }
    return QStringLiteral("по лучшей попытке");
}

QString ClassFigures::Learning() const
{
    if (students == 0)
        return QStringLiteral("—");
    const qint64 weighted
        = 100LL * marks.Of(5) + 64LL * marks.Of(4) + 36LL * marks.Of(3) + 16LL * marks.Of(2);
    // Two fives, a four and a three weigh 200 + 64 + 36 = 300, over 4 students "75,0 %".
    return Decimal(weighted, students, 1) + QStringLiteral(" %");
}

std::vector<std::pair<QString, QString>> ClassFigures::Lines() const
{
    std::vector<std::pair<QString, QString>> lines;
    lines.emplace_back(QStringLiteral("Учеников"), QString::number(students));
    for (int mark = 5; mark >= 2; --mark)
        lines.emplace_back(QStringLiteral("«%1»").arg(mark), QString::number(marks.Of(mark)));
    lines.emplace_back(QStringLiteral("Средний балл"), Average());
    lines.emplace_back(QStringLiteral("Успеваемость"), Success());
    lines.emplace_back(QStringLiteral("Качество знаний"), Quality());
    lines.emplace_back(QStringLiteral("Степень обученности (СОУ)"), Learning());
    return lines;
}

QString ClassFigures::Sentence() const
{
    if (students == 0)
        return QStringLiteral("Завершённых попыток нет: оценок для итогов нет.");
    // Each single arg() fills the lowest marker left, so the calls must keep the order of the
    // numbers. The last four texts go in together, so that a per cent sign inside one is not
    // searched for markers.
    return QStringLiteral("Итоги %1 каждого ученика: учеников %2; «5» — %3, «4» — %4, «3» — %5, «2» — %6; "
                          "средний балл %7; успеваемость %8; качество знаний %9; СОУ %10.")
        .arg(BasisText())
        .arg(students)
        .arg(marks.Of(5))
        .arg(marks.Of(4))
        .arg(marks.Of(3))
        .arg(marks.Of(2))
        .arg(Average(), Success(), Quality(), Learning());
}
