#pragma once

#include "JournalAttempt.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>
#include <variant>

class QSqlQuery;

// The fields of an attempt and of its answers, in one table for every form in which they are written: the
// rows of attempts and answers (in the spool, and on the server as version 1 takes them), the arguments of
// the server's submit_attempt (by position, in the table's order) and a drop file's JSON. A new field is one
// row here, plus its column in the SQL; each form takes it from here.
namespace AttemptFields {

// What a field holds says how every form writes and reads it: a text (never NULL in SQL, an empty one is
// ""), a whole number, one that may be missing (SQL NULL, JSON null) or a flag (0 or 1 in SQL and in the
// answers' array, true or false in JSON).
template <class Record, class... Kinds> struct Field {
    const char *column; // in SQL, quoted where it is a keyword
    const char *key; // in a drop file's object (an answer is an array in the table's order: no key)
    std::variant<Kinds Record::*...> member;
    int version; // the journal version whose tables first had the column (the server's version 1 has 1 only)
};
using AttemptField = Field<JournalAttempt, QString, int, std::optional<int>, bool>;
using AnswerField = Field<JournalAnswer, int, bool>;

std::span<const AttemptField> Attempt();
std::span<const AnswerField> Answer();

// Which of the table's columns a statement names: all, or those of a server's journal still at version 1.
enum class Columns { Current, Version1 };

// The columns in the table's order, for a SELECT: "id, started_at, …"; "number, chosen, …".
QString AttemptColumns(Columns columns);
QString AnswerColumns();
// The statements that write the fields, each value a placeholder: an attempt's row, an answer's row (its
// attempt's id the first value), and the call of submit_attempt (the answers the last value).
QString InsertAttempt(Columns columns);
QString InsertAnswer();
QString CallSubmit();

// Adds the fields' values to the query's bound values, in the table's order.
void Bind(QSqlQuery &query, const JournalAttempt &attempt, Columns columns);
// Binds the answer's values to the placeholders from first on, for a statement run once per answer.
void Bind(QSqlQuery &query, const JournalAnswer &answer, int first);

// The record from a row whose values are the table's columns in order, from the row's value first on.
JournalAttempt AttemptFromRow(const QSqlQuery &query, int first = 0);
JournalAnswer AnswerFromRow(const QSqlQuery &query, int first = 0);

// The answers as submit_attempt takes them: PostgreSQL's text of an integer array of rows, bound like any
// other value.
QString AnswerArray(const QList<JournalAnswer> &answers);

// A drop file's object, answers included; none when an answer is not an array of the answer's fields.
QJsonObject ToJson(const JournalAttempt &attempt);
std::optional<JournalAttempt> FromJson(const QJsonObject &object);

// A text as the journal binds it (its other tables' texts too): never NULL, an empty one is "".
QVariant SqlText(const QString &text);

// The attempt's texts, for checks that hold for every one of them.
QList<const QString *> Texts(const JournalAttempt &attempt);

// What the school's server takes of one attempt (its submit_attempt checks the same before it writes
// anything), so that the PC refuses an attempt beyond them before it sends it. Answers: one per press of
// ">>>" while the test runs (presses after the end add none), so one per block the reader asks; 100,000
// presses take nearly an hour of a key held down at the fastest repeat rate, longer than a lesson. The name
// and the class: what the data window's edit boxes hold (characters, as the server counts them). The PC's own
// labels: a host name and an account name are far shorter.
inline constexpr int MaxAnswers = 100000;
inline constexpr int MaxName = 32767;
inline constexpr int MaxLabel = 255;
// Empty, or the Russian reason the server would refuse the attempt for.
QString OverLimits(const JournalAttempt &attempt);

} // namespace AttemptFields
