/*
 * Judges questions by comparing how each was answered with the same student's right answers to the
 * rest of the test. Load reads the filtered attempts, lets ClassFigures::Chosen pick those that
 * count and hands their answers to Of, which pairs them up per question, computes the correlation
 * and the group shares, and sets the verdict. Line and Lines then turn verdicts into text. Of
 * itself touches no database.
 */
#include "viewer/core/QuestionPower.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/FilteredQuery.h"
#include "viewer/core/QuestionStats.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

struct Pair {
    bool right;
    int rest; // right answers to the other questions
};

// Pearson's correlation of the right answers with the rest; 0 when either does not vary.
double Correlation(const std::vector<Pair> &pairs)
{
    // Not zero: Of leaves out questions with fewer than FewestStudents pairs before it calls this.
    const double n = static_cast<double>(pairs.size());
    double sumX = 0, sumY = 0;
    for (const Pair &pair : pairs) {
        sumX += pair.right ? 1 : 0;
        sumY += pair.rest;
    }
    const double meanX = sumX / n, meanY = sumY / n;
    double xy = 0, xx = 0, yy = 0;
    for (const Pair &pair : pairs) {
        const double x = (pair.right ? 1 : 0) - meanX, y = pair.rest - meanY;
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    // When everybody is right, each x is 1 - 1 = 0 and so is xx; dividing by it would give NaN,
    // which no comparison in Of would catch.
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The shares right above and below the median of the rest; a student at the median is in neither.
std::pair<double, double> GroupShares(const std::vector<Pair> &pairs)
{
    std::vector<int> rests;
    for (const Pair &pair : pairs)
        rests.push_back(pair.rest);
    std::sort(rests.begin(), rests.end());
    const std::size_t half = rests.size() / 2;
    // Dividing by 2.0 keeps the half: rests 3, 4, 5, 9 give 4.5, so 4 is weak and 5 is strong. The
    // even case reads rests[half - 1] and needs a list that is not empty.
    const double median = rests.size() % 2 ? rests[half] : (rests[half - 1] + rests[half]) / 2.0;
    int strong = 0, strongRight = 0, weak = 0, weakRight = 0;
    for (const Pair &pair : pairs) {
        if (pair.rest > median) {
            ++strong;
            strongRight += pair.right ? 1 : 0;
        } else if (pair.rest < median) {
            ++weak;
            weakRight += pair.right ? 1 : 0;
        }
    }
    // Both groups are empty when all the rests are equal; their shares are then 0 instead of a
    // division by zero.
    const auto share
        = [](int part, int whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; };
    return {share(strongRight, strong), share(weakRight, weak)};
}

} // namespace

std::vector<QuestionPower> QuestionPower::Of(const std::vector<Answers> &attempts)
{
    std::vector<int> totals;
    std::map<int, std::vector<Pair>> byQuestion;
    for (const Answers &answers : attempts) {
        int total = 0;
        for (const auto &[number, right] : answers)
            total += right ? 1 : 0;
        // The question's own answer is taken out of the total, or it would correlate with itself.
        // With 7 right in all, a question answered right is paired with 6 and one answered wrong
        // with 7.
        for (const auto &[number, right] : answers)
            byQuestion[number].push_back({right, total - (right ? 1 : 0)});
    }
    std::vector<QuestionPower> powers;
    for (const auto &[number, pairs] : byQuestion) {
        if (static_cast<int>(pairs.size()) < FewestStudents)
            continue;
        QuestionPower power;
        power.number = number;
        power.students = static_cast<int>(pairs.size());
        power.right = static_cast<int>(
            std::count_if(pairs.begin(), pairs.end(), [](const Pair &p) { return p.right; }));
        power.correlation = Correlation(pairs);
        std::tie(power.strongShare, power.weakShare) = GroupShares(pairs);
        // Both signs must agree before the key is doubted. A correlation of -0.1 with equal shares
        // falls through to Weak, and so does a flat question, whose correlation is 0.
        if (power.correlation < 0 && power.weakShare > power.strongShare)
            power.verdict = Verdict::CheckKey;
        else if (power.correlation < WeakBelow)
            power.verdict = Verdict::Weak;
        powers.push_back(power);
    }
    return powers;
}

std::optional<std::vector<QuestionPower>> QuestionPower::Load(
    const QSqlDatabase &db, const JournalFilter &filter, ClassFigures::Basis basis, QString *error)
{
    // The same join as the questions' figures: from the filtered attempts to their answers.
    const QString join = IsPostgres(db.driverName())
        ? QStringLiteral("attempts a JOIN answers n ON n.attempt_id = a.id")
        : QStringLiteral("attempts a CROSS JOIN answers n ON n.attempt_id = a.id");
    // The order by attempt id keeps the rows of an attempt together, which the loop below relies
    // on. Only finished attempts with a mark from 2 to 5 are read.
    std::optional<QSqlQuery> query = RunFilteredQuery(db, filter,
        QStringLiteral("SELECT a.student, a.\"class\", a.started_at, a.id, a.mark, a.percent, n.number, "
                       "n.\"right\" FROM ")
            + join,
        QStringLiteral(" AND a.finished = 1 AND a.mark BETWEEN 2 AND 5 ORDER BY a.id, n.number"), error);
    if (!query)
        return std::nullopt;
    std::vector<AttemptRow> attempts;
    std::map<QString, Answers> answers;
    while (query->next()) {
        const QString id = query->value(3).toString();
        // A new id starts a new attempt; further rows with the same id only add to its answers.
        if (attempts.empty() || attempts.back().id != id) {
            AttemptRow row;
            row.student = query->value(0).toString();
            row.className = query->value(1).toString();
            row.startedAtText = query->value(2).toString();
            row.id = id;
            row.mark = query->value(4).toInt();
            row.percent
                = query->value(5).isNull() ? std::nullopt : std::optional<int>(query->value(5).toInt());
            row.finished = true;
            attempts.push_back(std::move(row));
        }
        answers[id][query->value(6).toInt()] = query->value(7).toInt() == 1;
    }
    // next() returns false both at the end of the rows and on a failure, so only the error tells a
    // full result from one cut short.
    if (query->lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(*query);
        return std::nullopt;
    }
    // The answers are looked up by id because Chosen returns attempts, which carry no answers.
    std::vector<Answers> chosen;
    for (const AttemptRow &attempt : ClassFigures::Chosen(attempts, basis))
        chosen.push_back(answers[attempt.id]);
    return Of(chosen);
}

QString QuestionPower::Line() const
{
    const QString strong = QuestionStats::ShareText(strongShare), weak = QuestionStats::ShareText(weakShare);
    switch (verdict) {
    case Verdict::Fine:
        return {};
    case Verdict::CheckKey:
        // The weak come first in this sentence and the strong first in the last one, so the
        // arguments swap places.
        return QStringLiteral("Вопрос %1: слабые ответили лучше сильных (верно %2 слабых и %3 сильных) — "
                              "проверьте ключ.")
            .arg(number)
            .arg(weak, strong);
    case Verdict::Weak:
        break;
    }
    // Only weak questions get this far. Those that everybody answered alike are told apart first,
    // since comparing two groups would explain nothing there.
    if (right == students)
        return QStringLiteral("Вопрос %1: все ответили верно — сильных от слабых он не отличает.")
            .arg(number);
    if (right == 0)
        return QStringLiteral("Вопрос %1: никто не ответил верно — сильных от слабых он не отличает.")
            .arg(number);
    return QStringLiteral("Вопрос %1 не отличает сильных от слабых: верно %2 сильных и %3 слабых.")
        .arg(number)
        .arg(strong, weak);
}

QStringList QuestionPower::Lines(const std::vector<QuestionPower> &powers)
{
    QStringList lines;
    for (const QuestionPower &power : powers) {
        if (power.verdict != Verdict::Fine)
            lines << power.Line();
    }
    // The heading is added last, so that an empty list stays empty when no question has a line.
    if (!lines.isEmpty())
        lines.prepend(QStringLiteral("Вопросы, которые не отличают сильных от слабых (сильные — кто на "
                                     "остальные вопросы ответил лучше половины класса, слабые — хуже):"));
    return lines;
}
