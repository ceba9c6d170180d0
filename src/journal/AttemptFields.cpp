/*
 * Moves attempts and answers between their records and SQL or JSON by walking two tables of member
 * pointers. For each field, std::visit hands the member to the overload for its C++ type, so the
 * tables say which fields exist and the overloads say how each kind is written and read. Statement
 * texts and bound values are built by walking the same tables in the same order, which keeps each
 * placeholder in step with its value. A caller therefore has to bind with the same Columns it
 * asked the statement for.
 */
#include "AttemptFields.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace AttemptFields {

namespace {

using A = JournalAttempt;
using N = JournalAnswer;

// The order is that of submit_attempt's arguments and of the SQL's columns.
const AttemptField AttemptTable[] = {
    {"id", "id", &A::id, 1},
    {"started_at", "startedAt", &A::startedAt, 1},
    {"finished_at", "finishedAt", &A::finishedAt, 1},
    {"student", "student", &A::student, 1},
    {"\"class\"", "class", &A::className, 1},
    {"question_count", "questionCount", &A::questionCount, 1},
    {"correct_count", "correctCount", &A::correctCount, 1},
    {"percent", "percent", &A::percent, 1},
    {"mark", "mark", &A::mark, 1},
    {"finished", "finished", &A::finished, 1},
    {"test_sha256", "testSha256", &A::testSha256, 1},
    {"host", "host", &A::host, 1},
    {"os_user", "osUser", &A::osUser, 1},
    {"program_version", "programVersion", &A::programVersion, 1},
    {"test_questions", "testQuestions", &A::testQuestions, 2},
};

// No keys, as an answer is written to JSON as a bare array: a value's position here is its only
// name, so reordering the rows changes how existing arrays are read.
const AnswerField AnswerTable[] = {
    {"number", nullptr, &N::number, 1},
    {"chosen", nullptr, &N::chosen, 1},
    {"correct", nullptr, &N::correct, 1},
    {"\"right\"", nullptr, &N::right, 1},
};

// The rules of the four kinds, as every form writes and reads them.
QVariant SqlValue(const QString &text)
{
    return SqlText(text);
}
QVariant SqlValue(int number)
{
    return number;
}
QVariant SqlValue(const std::optional<int> &number)
{
    // A null QVariant that still carries the int type, so the value binds as SQL NULL and not as
    // 0.
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<int>());
}
QVariant SqlValue(bool flag)
{
    // Flags become integers here, which also lets AnswerArray turn every value of an answer into
    // digits with toInt.
    return flag ? 1 : 0;
}

void FromSql(const QVariant &value, QString &text)
{
    text = value.toString();
}
void FromSql(const QVariant &value, int &number)
{
    number = value.toInt();
}
void FromSql(const QVariant &value, std::optional<int> &number)
{
    // NULL is tested first because toInt would turn it into 0, and a missing per cent would read
    // as a real 0 per cent.
    number = value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}
void FromSql(const QVariant &value, bool &flag)
{
    flag = value.toInt() != 0;
}

QJsonValue JsonValue(const QString &text)
{
    return text;
}
QJsonValue JsonValue(int number)
{
    return number;
}
QJsonValue JsonValue(const std::optional<int> &number)
{
    // A default QJsonValue is null, so the key stays in the object with null as its value.
    return number ? QJsonValue(*number) : QJsonValue();
}
QJsonValue JsonValue(bool flag)
{
    return flag;
}

void FromJson(const QJsonValue &value, QString &text)
{
    text = value.toString();
}
void FromJson(const QJsonValue &value, int &number)
{
    // Gives 0 for a missing key or a value that is not a number; nothing is reported.
    number = value.toInt();
}
void FromJson(const QJsonValue &value, std::optional<int> &number)
{
    // Undefined is what QJsonObject::value returns for a key that is not there, so an object
    // without "testQuestions" reads as having no such number.
    number = value.isNull() || value.isUndefined() ? std::nullopt : std::optional<int>(value.toInt());
}
void FromJson(const QJsonValue &value, bool &flag)
{
    flag = value.toBool();
}

template <class Record, class... Kinds>
QVariant SqlOf(const Field<Record, Kinds...> &field, const Record &record)
{
    // The generic lambda is compiled once for each kind in the variant, so a new kind needs an
    // overload in all four sets above before this builds.
    return std::visit([&](auto member) { return SqlValue(record.*member); }, field.member);
}

template <class Record, class... Kinds>
void SetFromSql(const Field<Record, Kinds...> &field, Record &record, const QVariant &value)
{
    std::visit([&](auto member) { FromSql(value, record.*member); }, field.member);
}

template <class Record, class... Kinds>
QJsonValue JsonOf(const Field<Record, Kinds...> &field, const Record &record)
{
    return std::visit([&](auto member) { return JsonValue(record.*member); }, field.member);
}

template <class Record, class... Kinds>
void SetFromJson(const Field<Record, Kinds...> &field, Record &record, const QJsonValue &value)
{
    std::visit([&](auto member) { FromJson(value, record.*member); }, field.member);
}

template <class Record, class... Kinds> bool Named(const Field<Record, Kinds...> &field, Columns columns)
{
    // The one filter shared by the column list, the placeholder count and Bind. With Version1 it
    // drops only test_questions, leaving 14 of the 15 columns.
    return columns == Columns::Current || field.version == 1;
}

template <class F> QString Join(std::span<const F> fields, Columns columns)
{
    QStringList names;
    for (const F &field : fields) {
        if (Named(field, columns))
            names << QString::fromLatin1(field.column);
    }
    return names.join(QStringLiteral(", "));
}

QString Placeholders(qsizetype count)
{
    QStringList marks;
    // A count of 3 gives "?, ?, ?".
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

std::span<const AttemptField> Attempt()
{
    return AttemptTable;
}

std::span<const AnswerField> Answer()
{
    return AnswerTable;
}

// The statements' texts are made once: the spool writes an attempt at every press.
QString AttemptColumns(Columns columns)
{
    static const QString current = Join(Attempt(), Columns::Current);
    static const QString version1 = Join(Attempt(), Columns::Version1);
    return columns == Columns::Current ? current : version1;
}

QString AnswerColumns()
{
    static const QString columns = Join(Answer(), Columns::Current);
    return columns;
}

QString InsertAttempt(Columns columns)
{
    // Counts with the same filter that picked the names: 15 placeholders for Current, 14 for
    // Version1.
    const auto statement = [](Columns which) {
        const auto named = std::count_if(std::begin(AttemptTable), std::end(AttemptTable),
            [which](const AttemptField &field) { return Named(field, which); });
        return QStringLiteral("INSERT INTO attempts (%1) VALUES (%2)")
            .arg(AttemptColumns(which), Placeholders(named));
    };
    static const QString current = statement(Columns::Current);
    static const QString version1 = statement(Columns::Version1);
    return columns == Columns::Current ? current : version1;
}

QString InsertAnswer()
{
    // One more placeholder than the table has rows, for attempt_id in front: 5 in all. The
    // answer's own values thus start at position 1, which is what Bind's first has to be for this
    // statement.
    static const QString statement
        = QStringLiteral("INSERT INTO answers (attempt_id, %1) VALUES (%2)")
              .arg(AnswerColumns(), Placeholders(qsizetype(std::size(AnswerTable)) + 1));
    return statement;
}

QString CallSubmit()
{
    // The attempt's 15 fields and then the answers make 16 placeholders. The answers' text has to
    // be bound after Bind has added the fields.
    static const QString statement = QStringLiteral("SELECT submit_attempt(%1)")
                                         .arg(Placeholders(qsizetype(std::size(AttemptTable)) + 1));
    return statement;
}

void Bind(QSqlQuery &query, const JournalAttempt &attempt, Columns columns)
{
    // addBindValue appends, so values the query already holds keep their places ahead of these.
    for (const AttemptField &field : AttemptTable) {
        if (Named(field, columns))
            query.addBindValue(SqlOf(field, attempt));
    }
}

void Bind(QSqlQuery &query, const JournalAnswer &answer, int first)
{
    // Binding by position replaces the previous answer's values and leaves the others, such as the
    // attempt's id at position 0, as they were between runs.
    for (const AnswerField &field : AnswerTable)
        query.bindValue(first++, SqlOf(field, answer));
}

JournalAttempt AttemptFromRow(const QSqlQuery &query, int first)
{
    JournalAttempt attempt;
    // Takes a value for every row of the table with no filter by version, so the SELECT has to
    // name the Current columns. The answers stay empty, since they come from rows of their own.
    for (const AttemptField &field : AttemptTable)
        SetFromSql(field, attempt, query.value(first++));
    return attempt;
}

JournalAnswer AnswerFromRow(const QSqlQuery &query, int first)
{
    JournalAnswer answer;
    for (const AnswerField &field : AnswerTable)
        SetFromSql(field, answer, query.value(first++));
    return answer;
}

QString AnswerArray(const QList<JournalAnswer> &answers)
{
    // Two answers give "{{1,2,2,1},{2,3,1,0}}" and an empty list gives "{}". The values are whole
    // numbers only, so nothing needs quoting.
    QStringList rows;
    rows.reserve(answers.size());
    for (const JournalAnswer &answer : answers) {
        QStringList values;
        for (const AnswerField &field : AnswerTable)
            values << QString::number(SqlOf(field, answer).toInt());
        rows << QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return QLatin1Char('{') + rows.join(QLatin1Char(',')) + QLatin1Char('}');
}

QJsonObject ToJson(const JournalAttempt &attempt)
{
    QJsonObject object;
    // Every field is written whatever its version; an answer follows as, for example,
    // [1,2,2,true].
    for (const AttemptField &field : AttemptTable)
        object.insert(QLatin1String(field.key), JsonOf(field, attempt));
    QJsonArray answers;
    for (const JournalAnswer &answer : attempt.answers) {
        QJsonArray values;
        for (const AnswerField &field : AnswerTable)
            values.append(JsonOf(field, answer));
        answers.append(values);
    }
    object.insert(QLatin1String("answers"), answers);
    return object;
}

std::optional<JournalAttempt> FromJson(const QJsonObject &object)
{
    JournalAttempt attempt;
    for (const AttemptField &field : AttemptTable)
        SetFromJson(field, attempt, object.value(QLatin1String(field.key)));
    // toArray gives an empty array for anything that is not one, so an object without "answers"
    // yields an attempt with no answers.
    for (const QJsonValue &value : object.value(QLatin1String("answers")).toArray()) {
        const QJsonArray values = value.toArray();
        // Also catches an answer that is not an array, since its size is then 0 and not 4. The
        // check has to precede the loop below, which uses the same index for AnswerTable.
        if (values.size() != qsizetype(std::size(AnswerTable)))
            return std::nullopt;
        JournalAnswer answer;
        for (qsizetype i = 0; i < values.size(); ++i)
            SetFromJson(AnswerTable[i], answer, values.at(i));
        attempt.answers.append(answer);
    }
    return attempt;
}

QVariant SqlText(const QString &text)
{
    // Qt binds a null QString as SQL NULL.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

namespace {

// Characters as the server counts them: a character outside the 16-bit plane is one, not two.
qsizetype Characters(const QString &text)
{
    // A character outside the 16-bit plane takes two code units, one of them a low surrogate. Text
    // of one letter and one emoji has size 3 and one low surrogate, so it counts as 2.
    qsizetype surrogates = 0;
    for (const QChar c : text)
        surrogates += c.isLowSurrogate() ? 1 : 0;
    return text.size() - surrogates;
}

} // namespace

QString OverLimits(const JournalAttempt &attempt)
{
    // The limits are inclusive: 100,000 answers pass and 100,001 are refused.
    if (attempt.answers.size() > MaxAnswers)
        return QStringLiteral("попытка отклонена: слишком много ответов");
    const bool namesFit = Characters(attempt.student) <= MaxName && Characters(attempt.className) <= MaxName;
    const bool labelsFit = Characters(attempt.host) <= MaxLabel && Characters(attempt.osUser) <= MaxLabel
        && Characters(attempt.programVersion) <= MaxLabel;
    if (!namesFit || !labelsFit)
        return QStringLiteral("попытка отклонена: текст отсутствует или слишком длинный");
    return QString();
}

QList<const QString *> Texts(const JournalAttempt &attempt)
{
    // The pointers lead into the caller's attempt, so they hold only while it lives; a temporary
    // must not be passed if the list is kept.
    QList<const QString *> texts;
    for (const AttemptField &field : AttemptTable) {
        // Picks fields by the kind of their member, so a new text field in the table joins the
        // list by itself.
        if (const auto *member = std::get_if<QString A::*>(&field.member))
            texts << &(attempt.*(*member));
    }
    return texts;
}

} // namespace AttemptFields
