/*
 * Compares a class list with the names typed in attempts, to show who wrote, who did not finish,
 * who did not write and who is not on the list. Load reads the spellings from the journal and
 * hands them to Match, which ties each to at most one listed student. OfFilter and OfClasses find
 * the lists that a filter calls for and go through Load. Figures turns the result into labelled
 * counts, from which Lines, Table and Compact make their texts.
 */
#include "viewer/core/RosterFigures.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/FilteredQuery.h"
#include "viewer/core/NameKey.h"
#include "viewer/core/ShownText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>

namespace {

// Sorting makes two names with the same words equal whatever their order: «Иван Сидоров» and
// «Сидоров Иван» give the same list.
QStringList Words(const QString &key)
{
    QStringList words = key.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.sort();
    return words;
}

// Whether every word of `part` is among `whole`'s, each used once.
bool Within(const QStringList &part, QStringList whole)
{
    for (const QString &word : part) {
        const qsizetype at = whole.indexOf(word);
        if (at < 0)
            return false;
        // The word found is taken out of the local copy, so a word typed twice needs two
        // occurrences in `whole`.
        whole.removeAt(at);
    }
    return true;
}

} // namespace

// Match treats this class text like an empty one: attempts under it may belong to any class and
// are matched by full name only.
QString RosterFigures::UntouchedClass()
{
    return QStringLiteral("Класс");
}

// This text describes to the reader the steps and their order in Match, so a change to either has
// to be made in both.
QString RosterFigures::Rule()
{
    return QStringLiteral(
        "Имена из попыток сопоставлены со списком так: сначала сопоставления учителя вручную; затем имя, "
        "совпадающее со списком без учёта регистра, пробелов, «ё» и латинских букв, похожих на русские "
        "(«Алена» — «Алёна»); затем те же слова в другом порядке («Иван Сидоров» — «Сидоров Иван»); затем "
        "имя, все слова которого есть только у одного ученика списка (одна фамилия «Сидоров»). Попытки, "
        "где класс не указан или остался «Класс», сопоставлены только по полному имени.");
}

// Tries the surest match first and stops at the first that succeeds: by hand, by key, by the same
// words, by part of the words. `listed`, `keys` and `words` run in parallel, so one index means
// the same student in all three.
RosterFigures RosterFigures::Match(const ClassRoster &roster, const std::vector<Attempt> &attempts)
{
    RosterFigures figures;
    figures.className = roster.className;
    figures.schoolYear = roster.schoolYear;
    std::vector<QString> keys;
    std::vector<QStringList> words;
    std::map<QString, std::size_t> byKey;
    for (const QString &name : roster.students) {
        figures.listed.push_back({name, {}, false, false});
        keys.push_back(NameKey::OfName(name));
        words.push_back(Words(keys.back()));
        // emplace keeps the first of two listed names with the same key, so a match by key goes to
        // the earlier one.
        byKey.emplace(keys.back(), figures.listed.size() - 1);
    }
    std::map<Spelling, std::size_t> byHand;
    for (const ClassRoster::HandMatch &match : roster.matches) {
        const auto found = byKey.find(NameKey::OfName(match.listed));
        // A match made by hand whose listed name is no longer on the list is passed over. The
        // typed side is kept exactly as typed, not as a key, so it applies to that one spelling
        // and class.
        if (found != byKey.end())
            byHand[{match.typedStudent, match.typedClass}] = found->second;
    }
    const QString classKey = NameKey::OfClass(roster.className);
    const QString untouchedKey = NameKey::OfClass(UntouchedClass());
    // Each spelling once, with whether any of its attempts was finished.
    std::map<Spelling, bool> spellings;
    for (const Attempt &attempt : attempts) {
        const QString key = NameKey::OfClass(attempt.spelling.second);
        // Spellings under another class's name are left out before any matching, even those
        // matched by hand. The |= keeps the mark once any attempt of the spelling was finished.
        if (key == classKey || key.isEmpty() || key == untouchedKey)
            spellings[attempt.spelling] |= attempt.finished;
    }
    // The one list name `accepts` picks, or none when none or several do.
    const auto only = [&](const auto &accepts) -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!accepts(i))
                continue;
            // A second candidate makes the answer none, so a doubtful name is never given to the
            // first student who fits.
            if (found)
                return std::nullopt;
            found = i;
        }
        return found;
    };
    for (const auto &[spelling, finished] : spellings) {
        const bool ownClass = NameKey::OfClass(spelling.second) == classKey;
        const QString key = NameKey::OfName(spelling.first);
        const QStringList typedWords = Words(key);
        std::optional<std::size_t> at;
        How how = How::Hand;
        if (const auto hand = byHand.find(spelling); hand != byHand.end()) {
            at = hand->second;
        } else if (const auto same = byKey.find(key); !key.isEmpty() && same != byKey.end()) {
            at = same->second;
            how = How::Key;
        } else if ((at = only(
                        [&](std::size_t i) { return !typedWords.isEmpty() && words[i] == typedWords; }))) {
            // Both sides are sorted, so equality means the same words with the same repeats. An
            // empty key has no words and is refused, or it would equal a listed name whose key is
            // empty.
            how = How::Words;
        } else if (ownClass && (at = only([&](std::size_t i) {
                       return !typedWords.isEmpty() && Within(typedWords, words[i]);
                   }))) {
            // Part of a name is accepted only under the class's own name, as a lone surname
            // without a class could come from any class. With two students named «Сидоров» on the
            // list, «Сидоров» fits both and stays unmatched.
            how = How::Part;
        }
        // Only a spelling under this class is reported as not on the list. One without a class may
        // belong to a student of another class and is dropped silently.
        if (!at) {
            if (ownClass)
                figures.unmatched.push_back(spelling);
            continue;
        }
        Listed &listed = figures.listed[*at];
        listed.typed.emplace_back(spelling, how);
        listed.started = true;
        // Several spellings may lead to one student, who counts as having written if any of them
        // was finished.
        listed.wrote = listed.wrote || finished;
    }
    return figures;
}

std::optional<RosterFigures> RosterFigures::Load(
    const QSqlDatabase &db, const JournalFilter &filter, const ClassRoster &roster, QString *error)
{
    // Every class's attempts, since those without a class are matched too; the spellings are few.
    JournalFilter everyClass = filter;
    // The other conditions of the filter stay in force; Match sorts out the classes afterwards.
    everyClass.className.reset();
    // An attempt counts as finished only with a mark from 2 to 5. MAX over the group gives 1 if at
    // least one attempt of the spelling meets this.
    std::optional<QSqlQuery> query = RunFilteredQuery(db, everyClass,
        QStringLiteral(
            "SELECT a.student, a.\"class\", MAX(CASE WHEN a.finished = 1 AND a.mark BETWEEN 2 AND 5 "
            "THEN 1 ELSE 0 END) FROM attempts a"),
        QStringLiteral(" GROUP BY a.student, a.\"class\""), error);
    if (!query)
        return std::nullopt;
    std::vector<Attempt> attempts;
    while (query->next()) {
        Attempt attempt {
            {query->value(0).toString(), query->value(1).toString()}, query->value(2).toInt() == 1};
        if (attempt.spelling.first.size() <= ClassRoster::LongestName
            && attempt.spelling.second.size() <= ClassRoster::LongestName)
            attempts.push_back(std::move(attempt));
    }
    // The loop also ends when fetching fails, and figures from a partial read would show students
    // as not having written.
    if (query->lastError().isValid()) {
        if (error)
            *error = AttemptsQuery::Failure(*query);
        return std::nullopt;
    }
    return Match(roster, attempts);
}

// The end date decides the school year if it is set, then the start date, then today. A filter
// spanning two school years is thus taken as the later one.
int RosterFigures::SchoolYearOf(const JournalFilter &filter)
{
    if (filter.to.isValid())
        return ClassRoster::SchoolYearOf(filter.to);
    if (filter.from.isValid())
        return ClassRoster::SchoolYearOf(filter.from);
    return ClassRoster::SchoolYearOf(QDate::currentDate());
}

// Passes no error text on: a missing list, an empty one and a failed read all give no figures.
std::optional<RosterFigures> RosterFigures::OfFilter(const QSqlDatabase &db, const JournalFilter &filter)
{
    if (!filter.className || NameKey::OfClass(*filter.className).isEmpty())
        return std::nullopt;
    const auto roster = ClassRoster::Load(db, *filter.className, SchoolYearOf(filter), nullptr);
    if (!roster || roster->students.isEmpty())
        return std::nullopt;
    return Load(db, filter, *roster, nullptr);
}

// With a class in the filter the result has at most one entry. Otherwise each class found in the
// filtered attempts goes through OfFilter with a copy of the filter, so dates and other conditions
// still apply, and classes without a list are left out.
std::vector<RosterFigures> RosterFigures::OfClasses(const QSqlDatabase &db, const JournalFilter &filter)
{
    std::vector<RosterFigures> figures;
    if (filter.className) {
        if (auto one = OfFilter(db, filter))
            figures.push_back(std::move(*one));
        return figures;
    }
    std::optional<QSqlQuery> query
        = RunFilteredQuery(db, filter, QStringLiteral("SELECT DISTINCT a.\"class\" FROM attempts a"),
            QStringLiteral(" ORDER BY 1"), nullptr);
    if (!query)
        return figures;
    // A class typed several ways is one class: its first spelling names it.
    std::map<QString, QString> classes;
    while (query->next()) {
        const QString typed = query->value(0).toString();
        const QString key = NameKey::OfClass(typed);
        if (!key.isEmpty() && key != NameKey::OfClass(UntouchedClass())
            && typed.size() <= ClassRoster::LongestClass)
            classes.emplace(key, typed);
    }
    std::vector<QString> names;
    for (const auto &[key, typed] : classes)
        names.push_back(typed);
    // The map runs in the order of keys, so the names are sorted again as they will be shown.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        JournalFilter ofClass = filter;
        ofClass.className = name;
        if (auto one = OfFilter(db, ofClass))
            figures.push_back(std::move(*one));
    }
    return figures;
}

int RosterFigures::Wrote() const
{
    return static_cast<int>(
        std::count_if(listed.begin(), listed.end(), [](const Listed &l) { return l.wrote; }));
}

// Match sets `wrote` only together with `started`, so Wrote, NotFinished and NotWritten split the
// list without overlap: 20, 2 and 3 make up a list of 25.
int RosterFigures::NotFinished() const
{
    return static_cast<int>(
        std::count_if(listed.begin(), listed.end(), [](const Listed &l) { return l.started && !l.wrote; }));
}

int RosterFigures::NotWritten() const
{
    return static_cast<int>(
        std::count_if(listed.begin(), listed.end(), [](const Listed &l) { return !l.started; }));
}

QStringList RosterFigures::Names(bool wrote, bool started) const
{
    QStringList names;
    for (const Listed &l : listed) {
        if (l.wrote == wrote && l.started == started)
            names << l.name;
    }
    return names;
}

// The order is relied on by index: 0 to 3 are present in every result, and 4 exists only when some
// spelling was not matched. That last count is of spellings, so one outsider typed two ways counts
// twice.
std::vector<RosterFigures::Figure> RosterFigures::Figures() const
{
    std::vector<Figure> figures {{QStringLiteral("По списку"), static_cast<int>(listed.size()), {}},
        {QStringLiteral("Писали"), Wrote(), {}},
        {QStringLiteral("Не писали"), NotWritten(), Names(false, false)},
        {QStringLiteral("Не завершили"), NotFinished(), Names(false, true)}};
    if (!unmatched.empty()) {
        QStringList typed;
        for (const Spelling &spelling : unmatched)
            typed << QStringLiteral("«%1»").arg(ShownText::OneLine(spelling.first));
        figures.push_back({QStringLiteral("Нет в списке"), static_cast<int>(typed.size()), typed});
    }
    return figures;
}

QStringList RosterFigures::Lines() const
{
    const std::vector<Figure> figures = Figures();
    QStringList lines;
    lines << QStringLiteral("По списку %1 на %2 учебный год: %3.")
                 .arg(className, ClassRoster::SchoolYearText(schoolYear))
                 .arg(figures[0].count);
    for (std::size_t i = 1; i < 4; ++i) {
        const Figure &figure = figures[i];
        // The names go in last because each further arg() call scans the whole text again and
        // would take a percent sign with a digit in a name for a marker.
        lines << (figure.names.isEmpty() ? QStringLiteral("%1: %2.").arg(figure.label).arg(figure.count)
                                         : QStringLiteral("%1: %2: %3.")
                                               .arg(figure.label)
                                               .arg(figure.count)
                                               .arg(figure.names.join(QStringLiteral(", "))));
    }
    if (figures.size() > 4)
        lines << QStringLiteral("Нет в списке: %1 — сопоставьте вручную.")
                     .arg(figures[4].names.join(QStringLiteral(", ")));
    return lines;
}

ReportTable RosterFigures::Table() const
{
    ReportTable table;
    table.title = QStringLiteral("Список класса %1 на %2 учебный год")
                      .arg(ShownText::OneLine(className), ClassRoster::SchoolYearText(schoolYear));
    table.headers = {QStringLiteral("Показатель"), QStringLiteral("Учеников"), QStringLiteral("Кто")};
    table.widths = {2, 1, 6};
    // Figures of zero keep their row here, unlike in Compact.
    for (const Figure &figure : Figures())
        table.rows.push_back(
            {figure.label, QString::number(figure.count), figure.names.join(QStringLiteral(", "))});
    return table;
}

QString RosterFigures::Compact() const
{
    const std::vector<Figure> figures = Figures();
    QString line = QStringLiteral("%1: писали %2 из %3 по списку")
                       .arg(ShownText::OneLine(className))
                       .arg(figures[1].count)
                       .arg(figures[0].count);
    // Starts at 2 because the first two figures already form the opening. With 20 of 25 written
    // and 3 absent the line runs «писали 20 из 25 по списку; не писали 3: …», and figures of zero
    // are left out.
    for (std::size_t i = 2; i < figures.size(); ++i) {
        const Figure &figure = figures[i];
        if (figure.count > 0)
            line += QStringLiteral("; %1 %2: %3")
                        .arg(figure.label.toLower())
                        .arg(figure.count)
                        .arg(figure.names.join(QStringLiteral(", ")));
    }
    return line + QLatin1Char('.');
}
