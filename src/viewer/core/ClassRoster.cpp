/*
 * Reads a class's list of names from a pasted text or a file, and keeps it in the journal together
 * with the matches made by hand between names as typed and names on the list. A file goes through
 * DecodeFile to ReadNames, which finds the column of names and drops headings and repeats. Save
 * and SaveMatch only add rows and Load takes the newest, so a change is a further row and a match
 * is undone by one with an empty listed name. Rows are found by the class's key and the school
 * year, so both must be given alike when storing and loading.
 */
#include "viewer/core/ClassRoster.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/NameKey.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TeacherTables.h"

#include "base/Win1251.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <map>

namespace {

bool Fail(QString *error, const QString &why)
{
    // `error` may be null. The result is false in every case, so that a caller can report and
    // return in one statement.
    if (error)
        *error = why;
    return false;
}

const QString NoListsText = QStringLiteral(
    "В этом журнале нет списков классов: он записан старой версией testmark (нет таблицы rosters). Журнал на "
    "сервере обновляет администратор, снова выполнив postgresql-setup.sql; файл журнала обновит testmark "
    "этой "
    "версии.");

// The database's refusal in the teacher's words.
bool Refused(const QSqlError &failure, QString *error)
{
    // The missing table is asked about first, since it has an explanation of its own; 42501 is
    // PostgreSQL's code for insufficient privilege. Whatever else the database says is passed on
    // in its own words.
    const QString said = failure.text().trimmed();
    if (TeacherTables::Missing(failure))
        return Fail(error, NoListsText);
    if (failure.nativeErrorCode() == QLatin1String("42501"))
        return Fail(error,
            QStringLiteral("Списки классов может записывать только роль учителя (testmark_teacher), а журнал "
                           "открыт с другой ролью. Ответ сервера: %1")
                .arg(said));
    return Fail(error, QStringLiteral("Список класса не записан: %1").arg(said));
}

bool Store(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlError failure;
    // Refused runs only when the insert failed, and returns false after filling `error`, so the
    // whole is true just for a stored row.
    return TeacherTables::Insert(db, sql, values, &failure) || Refused(failure, error);
}

// The cells of one line of a spreadsheet's text, quotes as CSV has them.
QStringList Cells(const QString &line, QChar separator)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the second is skipped; a single
            // one ends the quoting. This must be tested first, or the pair would close and reopen
            // the cell.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            // A quote opens quoting only when nothing but blanks stands before it in the cell, and
            // those blanks are dropped; elsewhere it is an ordinary character. Thus "Иванов;
            // Пётр";7А in a line split at ";" gives two cells, Иванов; Пётр and 7А.
            quoted = true;
            cell.clear();
        } else if (c == separator) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no separator after it and is added here, even when empty: "a;" gives two
    // cells. So each line has at least one. A quote left open ends with the line.
    cells << cell.trimmed();
    return cells;
}

// The separator the most lines have, or none: a tab (a pasted column of a spreadsheet), ";" or ",". A comma
// alone in a line is taken only when every line with text has one, since "Иванов, Пётр" may be one name.
QChar Separator(const QStringList &lines)
{
    // A tab in a single line settles the choice, and ";" is tried only when no line has a tab.
    for (const QChar candidate : {QLatin1Char('\t'), QLatin1Char(';')}) {
        for (const QString &line : lines) {
            if (line.contains(candidate))
                return candidate;
        }
    }
    int withText = 0, withComma = 0;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        ++withText;
        withComma += line.contains(QLatin1Char(',')) ? 1 : 0;
    }
    // One line alone is never split at its comma, so a lone "Иванов, Пётр" stays one name. A null
    // QChar tells the caller to take each line whole.
    return withText > 0 && withComma == withText && withText > 1 ? QLatin1Char(',') : QChar();
}

bool HasLetters(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

bool IsHeading(const QString &cell)
{
    static const QStringList headings = {QStringLiteral("фио"), QStringLiteral("ф.и.о."),
        QStringLiteral("ф. и. о."), QStringLiteral("фамилия"), QStringLiteral("фамилия имя"),
        QStringLiteral("фамилия, имя"), QStringLiteral("фамилия и имя"), QStringLiteral("имя"),
        QStringLiteral("ученик"), QStringLiteral("учащийся"), QStringLiteral("обучающийся")};
    // The cell is compared by its name key, so a heading added to the list must be written in the
    // form that NameKey::OfName gives, or it will not be found.
    return headings.contains(NameKey::OfName(cell));
}

} // namespace

int ClassRoster::SchoolYearOf(const QDate &date)
{
    // The school year is named by the year it begins in, with September as its first month:
    // October 2024 and May 2025 both give 2024.
    return date.month() >= 9 ? date.year() : date.year() - 1;
}

QString ClassRoster::SchoolYearText(int year)
{
    // The remainder and the two-digit padding keep the second part right at the turns: 2008 gives
    // "2008/09", 2099 gives "2099/00".
    return QStringLiteral("%1/%2").arg(year).arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString ClassRoster::DecodeFile(const QByteArray &bytes)
{
    // UTF-8 must be tried first: it has rules that a text in another encoding usually breaks,
    // while the one-byte table is applied to any bytes without a check. What was decoded before
    // the error is thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    // Where char is signed, Cyrillic bytes are negative, hence the cast before the lookup.
    for (const char byte : bytes)
        text += QChar(Win1251::ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QStringList ClassRoster::ReadNames(const QString &text)
{
    QString unified = text;
    // The pair goes first; replacing the lone "\r" first would turn each "\r\n" into two line
    // ends.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'));
    const QChar separator = Separator(lines);
    std::vector<QStringList> rows;
    std::map<qsizetype, int> lettered; // column to its cells with letters
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        rows.push_back(separator.isNull() ? QStringList {line.trimmed()} : Cells(line, separator));
        for (qsizetype column = 0; column < rows.back().size(); ++column)
            lettered[column] += HasLetters(rows.back()[column]) ? 1 : 0;
    }
    qsizetype names = 0;
    // The column with the most lettered cells holds the names, and on a tie the leftmost wins. In
    // rows like "1;Иванов Пётр;7А" the number has no letters while the name and the class tie, so
    // column 1 is taken. Column 0 is in the map whenever the loop runs, since every row has a
    // first cell.
    for (const auto &[column, count] : lettered) {
        if (count > lettered[names])
            names = column;
    }
    QStringList result;
    QSet<QString> seen;
    for (const QStringList &row : rows) {
        // A row too short to reach the column gives an empty name, which the next test drops along
        // with bare numbers.
        const QString name = names < row.size() ? row[names].simplified() : QString();
        if (!HasLetters(name) || IsHeading(name))
            continue;
        // Repeats are told by the key, not the spelling; the first spelling stays, and the names
        // keep the order of the text.
        const QString key = NameKey::OfName(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result << name;
    }
    return result;
}

std::optional<QStringList> ClassRoster::ReadFile(const QString &path, QString *error)
{
    // No class's list is this long; a file that is must be something else.
    constexpr qint64 longestFile = 4 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("Не удалось открыть файл «%1»: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // One byte more than allowed is asked for, so that a longer file shows itself without being
    // read whole; exactly 4 MiB still passes.
    const QByteArray bytes = file.read(longestFile + 1);
    if (bytes.size() > longestFile) {
        Fail(error, QStringLiteral("Файл «%1» слишком велик для списка класса.").arg(path));
        return std::nullopt;
    }
    return ReadNames(DecodeFile(bytes));
}

bool ClassRoster::Save(QSqlDatabase &db, const ClassRoster &roster, QString *error)
{
    const QString className = roster.className.simplified();
    // The key is tested and not the text, because Load finds the list by it.
    if (NameKey::OfClass(className).isEmpty())
        return Fail(error, QStringLiteral("Укажите класс списка."));
    if (className.size() > LongestClass)
        return Fail(error, QStringLiteral("Название класса длиннее %1 знаков.").arg(LongestClass));
    if (roster.students.isEmpty())
        return Fail(error, QStringLiteral("В списке нет ни одного имени."));
    for (const QString &student : roster.students) {
        // The names are stored joined by line feeds and Load splits them there, so a name holding
        // one would come back as two.
        if (student.size() > LongestName || student.contains(QLatin1Char('\n')))
            return Fail(error, QStringLiteral("Имя «%1…» не похоже на имя ученика.").arg(student.left(40)));
    }
    const QString students = roster.students.join(QLatin1Char('\n'));
    // The bound is on the joined text, so the line feeds between the names count too.
    if (students.size() > LongestList)
        return Fail(error, QStringLiteral("Список длиннее %1 знаков.").arg(LongestList));
    return Store(db,
        QStringLiteral("INSERT INTO rosters (class_key, \"class\", school_year, students, teacher) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {NameKey::OfClass(className), className, roster.schoolYear, students, Rulings::Teacher()}, error);
}

bool ClassRoster::SaveMatch(
    QSqlDatabase &db, const QString &className, int schoolYear, const HandMatch &match, QString *error)
{
    // The typed name and class are stored as given, not as keys, so a match belongs to that one
    // spelling. The listed name may be empty, which undoes an earlier match.
    if (match.typedStudent.size() > LongestName || match.typedClass.size() > LongestName
        || match.listed.size() > LongestName)
        return Fail(error, QStringLiteral("Имя длиннее %1 знаков.").arg(LongestName));
    // Qt binds an empty text as NULL, which the columns refuse: a class typed empty, or a match undone.
    return Store(db,
        QStringLiteral(
            "INSERT INTO roster_matches (class_key, school_year, typed_student, typed_class, listed, "
            "teacher) VALUES (?, ?, COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''), ?)"),
        {NameKey::OfClass(className), schoolYear, match.typedStudent, match.typedClass, match.listed,
            Rulings::Teacher()},
        error);
}

std::optional<ClassRoster> ClassRoster::Load(
    const QSqlDatabase &db, const QString &className, int schoolYear, QString *error)
{
    ClassRoster roster;
    roster.className = className.simplified();
    roster.schoolYear = schoolYear;
    const QString key = NameKey::OfClass(className);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Reads the error from `query`, so it must be called before the query is used for anything
    // else.
    const auto failed = [&]() -> std::optional<ClassRoster> {
        if (error)
            *error = TeacherTables::Missing(query.lastError()) ? NoListsText : AttemptsQuery::Failure(query);
        return std::nullopt;
    };
    if (!query.prepare(
            QStringLiteral("SELECT \"class\", students FROM rosters WHERE class_key = ? AND school_year = ? "
                           "ORDER BY id DESC LIMIT 1")))
        return failed();
    query.addBindValue(key);
    query.addBindValue(schoolYear);
    if (!query.exec())
        return failed();
    // No row is not a failure: the roster then keeps the class name as asked for and an empty
    // list, and the matches are still read.
    if (query.next()) {
        roster.className = query.value(0).toString();
        roster.students = query.value(1).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Lets go of the first result before the same query object is prepared again.
    query.finish();
    if (!query.prepare(QStringLiteral("SELECT typed_student, typed_class, listed FROM roster_matches "
                                      "WHERE class_key = ? AND school_year = ? ORDER BY id")))
        return failed();
    query.addBindValue(key);
    query.addBindValue(schoolYear);
    if (!query.exec())
        return failed();
    std::map<std::pair<QString, QString>, QString> last; // the newest match of each typed name and class
    // The rows come oldest first and each overwrites the one before for the same typed pair, so
    // the ORDER BY id is what makes the newest win.
    while (query.next())
        last[{query.value(0).toString(), query.value(1).toString()}] = query.value(2).toString();
    for (const auto &[typed, listed] : last) {
        // Undone matches are dropped only now. Skipped while reading, an empty row would leave the
        // older match in the map, and what the teacher had undone would come back.
        if (!listed.isEmpty())
            roster.matches.push_back({typed.first, typed.second, listed});
    }
    return roster;
}
