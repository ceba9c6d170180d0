#include "viewer/core/ClassFigures.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/FilteredQuery.h"
#include "viewer/core/NameKey.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <tuple>

namespace {

// A fraction as a decimal with a comma, rounded half up: `places` digits after the comma.
QString Decimal(qint64 numerator, qint64 denominator, int places)
{
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    const qint64 scaled = (2 * scale * numerator + denominator) / (2 * denominator);
    return QStringLiteral("%1,%2").arg(scaled / scale).arg(scaled % scale, places, 10, QLatin1Char('0'));
}

// Whether `a` is counted in place of `b` for the same student.
bool Before(const AttemptRow &a, const AttemptRow &b, ClassFigures::Basis basis)
{
    const auto when = [](const AttemptRow &row) { return std::tie(row.startedAtText, row.id); };
    if (basis == ClassFigures::Basis::Best) {
        const auto score = [](const AttemptRow &row) {
            return std::make_pair(row.mark.value_or(0), row.percent.value_or(0));
        };
        if (score(a) != score(b))
            return score(a) > score(b);
    }
    return when(a) > when(b);
}

} // namespace

std::vector<AttemptRow> ClassFigures::Chosen(const std::vector<AttemptRow> &attempts, Basis basis)
{
    std::map<std::pair<QString, QString>, std::size_t> best; // the student's keys to the attempt counted
    std::vector<std::pair<QString, QString>> order;
    // Each spelling's keys are made once: a class's attempts are a few spellings typed again and again.
    QHash<std::pair<QString, QString>, std::pair<QString, QString>> keys;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const AttemptRow &attempt = attempts[i];
        if (!attempt.Counts())
            continue;
        const std::pair<QString, QString> spelling {attempt.student, attempt.className};
        auto known = keys.constFind(spelling);
        if (known == keys.cend())
            known = keys.insert(
                spelling, {NameKey::OfName(attempt.student), NameKey::OfClass(attempt.className)});
        const std::pair<QString, QString> &key = *known;
        const auto [found, added] = best.try_emplace(key, i);
        if (added)
            order.push_back(key);
        else if (Before(attempt, attempts[found->second], basis))
            found->second = i;
    }
    std::vector<AttemptRow> chosen;
    chosen.reserve(order.size());
    for (const auto &key : order)
        chosen.push_back(attempts[best.at(key)]);
    return chosen;
}

ClassFigures ClassFigures::Count(const std::vector<AttemptRow> &attempts, Basis basis)
{
    ClassFigures figures;
    figures.basis = basis;
    for (const AttemptRow &attempt : Chosen(attempts, basis)) {
        ++figures.marks.counts[static_cast<std::size_t>(*attempt.mark - 2)];
        ++figures.students;
    }
    return figures;
}

std::optional<ClassFigures> ClassFigures::Load(
    const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error)
{
    std::optional<QSqlQuery> query = RunFilteredQuery(db, filter,
        QStringLiteral(
            "SELECT a.student, a.\"class\", a.started_at, a.id, a.mark, a.percent FROM attempts a"),
        QStringLiteral(" AND a.finished = 1 AND a.mark BETWEEN 2 AND 5"), error);
    if (!query)
        return std::nullopt;
    std::vector<AttemptRow> attempts;
    while (query->next()) {
        AttemptRow row;
        row.student = query->value(0).toString();
        row.className = query->value(1).toString();
        row.startedAtText = query->value(2).toString();
        row.id = query->value(3).toString();
        row.mark = query->value(4).toInt();
        row.percent = query->value(5).isNull() ? std::nullopt : std::optional<int>(query->value(5).toInt());
        row.finished = true;
        attempts.push_back(std::move(row));
    }
    if (query->lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(*query);
        return std::nullopt;
    }
    return Count(attempts, basis);
}

QString ClassFigures::Average() const
{
    if (students == 0)
        return QStringLiteral("—");
    qint64 sum = 0;
    for (int mark = 2; mark <= 5; ++mark)
        sum += static_cast<qint64>(mark) * marks.Of(mark);
    return Decimal(sum, students, 2);
}

QString ClassFigures::Success() const
{
    if (students == 0)
        return QStringLiteral("—");
    return Decimal(100LL * (marks.Of(3) + marks.Of(4) + marks.Of(5)), students, 1) + QStringLiteral(" %");
}

QString ClassFigures::Quality() const
{
    if (students == 0)
        return QStringLiteral("—");
    return Decimal(100LL * (marks.Of(4) + marks.Of(5)), students, 1) + QStringLiteral(" %");
}

QString ClassFigures::BasisText() const
{
    return basis == Basis::Last ? QStringLiteral("по последней попытке")
                                : QStringLiteral("по лучшей попытке");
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
    return lines;
}

QString ClassFigures::Sentence() const
{
    if (students == 0)
        return QStringLiteral("Завершённых попыток нет: оценок для итогов нет.");
    return QStringLiteral("Итоги %1 каждого ученика: учеников %2; «5» — %3, «4» — %4, «3» — %5, «2» — %6; "
                          "средний балл %7; успеваемость %8; качество знаний %9.")
        .arg(BasisText())
        .arg(students)
        .arg(marks.Of(5))
        .arg(marks.Of(4))
        .arg(marks.Of(3))
        .arg(marks.Of(2))
        .arg(Average(), Success(), Quality());
}
