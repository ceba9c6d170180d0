#pragma once

#include "viewer/core/AttemptRow.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// The fields of an attempt with the texts they show, in one table for the attempts list (the window, the
// printout, the command line) and the CSV file. Times are local.
namespace AttemptColumns {

// The list's columns, in order.
enum Column { Time, Student, Class, Test, Correct, Percent, Mark, Result, Host, Attempt, Count };
// The column of a field that only the CSV file has.
inline constexpr int NoColumn = -1;

// One field: the CSV file writes every field; the list shows those with a column, in the same order and
// under the same header.
struct Field {
    QStringView header;
    int column = NoColumn; // a Column, or NoColumn
    QString (*value)(const AttemptRow &row) = nullptr; // as the CSV file writes it, before quoting
    bool typed = false; // typed by someone (a name, a class, a PC): kept from being read as a formula
    const char *order = nullptr; // the SQL expression that sorts the list by the column
    QString (*text)(const AttemptRow &row) = nullptr; // as the list shows it, where that is not the value
};
// Every field, in the CSV file's order.
std::span<const Field> Fields();

QString Header(int column);
QString Text(const AttemptRow &row, int column);
// The SQL expression that orders by a column, over the columns of the attempts query.
QString OrderExpression(int column);

// "10.03.2026 12:00" in the local zone; "неверное время" for a stored text that is no time.
QString LocalTime(const QDateTime &utc);
// "завершён", or how far a broken-off attempt got: "прерван на вопросе 5 из 10" where the journal knows the
// test's questions, else "прерван после 4 ответов".
QString OutcomeText(const AttemptRow &row);
// The column "Итог": the outcome, or "аннулирована" for a void attempt; with ClaimsDiffer after it when
// the PC's claims differed from the server's verdict.
QString ResultText(const AttemptRow &row);
inline const QString ClaimsDiffer = QStringLiteral("расходится с компьютером");
// After the outcome when a key stored later changed the attempt's verdict.
inline const QString Rejudged = QStringLiteral("пересчитана по ключу");
// Beside the test of an attempt the server judged without the test's key.
inline const QString UnknownTest = QStringLiteral("тест не известен серверу");
// When the server received the attempt, local; empty where it did not record it.
QString ReceivedText(const AttemptRow &row);
// What the server recorded of the attempt, in words, for a tooltip; empty where it recorded nothing.
QString EvidenceText(const AttemptRow &row);
// The teacher's last ruling in words, for a tooltip: "Аннулирована 10.03.2026 12:00 (ivanova): …".
QString RulingText(const AttemptRow &row);
// "2 из 3" for the second of three attempts; empty for a single attempt and a void one.
QString AttemptText(const AttemptRow &row);

} // namespace AttemptColumns
