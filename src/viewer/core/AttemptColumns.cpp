#include "viewer/core/AttemptColumns.h"

#include <array>

namespace AttemptColumns {

namespace {

QString OptionalNumber(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

QString TimeText(const AttemptRow &row)
{
    return LocalTime(row.startedAt);
}

QString FinishedField(const AttemptRow &row)
{
    return FinishedText(row.finished);
}

QString Number(int value)
{
    return QString::number(value);
}

// Correct and Attempt put two fields into one text in the list; the CSV file keeps them apart, so that a
// spreadsheet can count with them.
constexpr std::array<Field, 12> Table = {{
    {.header = u"Дата и время", .column = Time, .value = TimeText, .typed = false, .order = "started_at"},
    {.header = u"Ученик",
        .column = Student,
        .value = [](const AttemptRow &row) { return row.student; },
        .typed = true,
        .order = "student"},
    {.header = u"Класс",
        .column = Class,
        .value = [](const AttemptRow &row) { return row.className; },
        .typed = true,
        .order = "\"class\""},
    {.header = u"Верно",
        .column = Correct,
        .value = [](const AttemptRow &row) { return Number(row.correctCount); },
        .typed = false,
        .order = "correct_count",
        .text =
            [](const AttemptRow &row) {
                return QStringLiteral("%1 из %2").arg(row.correctCount).arg(row.questionCount);
            }},
    {.header = u"Вопросов", .value = [](const AttemptRow &row) { return Number(row.questionCount); }},
    {.header = u"Процент",
        .column = Percent,
        .value = [](const AttemptRow &row) { return OptionalNumber(row.percent); },
        .typed = false,
        .order = "percent"},
    {.header = u"Оценка",
        .column = Mark,
        .value = [](const AttemptRow &row) { return OptionalNumber(row.mark); },
        .typed = false,
        .order = "mark"},
    {.header = u"Тест", .column = Finished, .value = FinishedField, .typed = false, .order = "finished"},
    {.header = u"Компьютер",
        .column = Host,
        .value = [](const AttemptRow &row) { return row.host; },
        .typed = true,
        .order = "host"},
    {.header = u"Попытка",
        .column = Attempt,
        .value = [](const AttemptRow &row) { return Number(row.attemptNumber); },
        .typed = false,
        .order = "attempt_total",
        .text = AttemptText},
    {.header = u"Попыток всего", .value = [](const AttemptRow &row) { return Number(row.attemptTotal); }},
    {.header = u"SHA-256 теста",
        .value = [](const AttemptRow &row) { return row.testSha256; },
        .typed = true},
}};

static_assert(
    [] {
        std::array<int, Count> fields {};
        for (const Field &field : Table) {
            if (field.column != NoColumn)
                ++fields[static_cast<std::size_t>(field.column)];
        }
        for (int count : fields) {
            if (count != 1)
                return false;
        }
        return true;
    }(),
    "every column of the list has one field");

// The place in Table of each column of the list.
constexpr std::array<std::size_t, Count> ByColumn = [] {
    std::array<std::size_t, Count> columns {};
    for (std::size_t field = 0; field < Table.size(); ++field) {
        if (Table[field].column != NoColumn)
            columns[static_cast<std::size_t>(Table[field].column)] = field;
    }
    return columns;
}();

const Field *Of(int column)
{
    return column >= 0 && column < Count ? &Table[ByColumn[static_cast<std::size_t>(column)]] : nullptr;
}

} // namespace

std::span<const Field> Fields()
{
    return Table;
}

QString Header(int column)
{
    const Field *field = Of(column);
    return field ? field->header.toString() : QString();
}

QString Text(const AttemptRow &row, int column)
{
    const Field *field = Of(column);
    if (!field)
        return {};
    return field->text ? field->text(row) : field->value(row);
}

QString OrderExpression(int column)
{
    const Field *field = Of(column);
    return QLatin1String(field ? field->order : "started_at");
}

QString LocalTime(const QDateTime &utc)
{
    if (!utc.isValid())
        return QStringLiteral("?");
    return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString FinishedText(bool finished)
{
    return finished ? QStringLiteral("завершён") : QStringLiteral("прерван");
}

QString AttemptText(const AttemptRow &row)
{
    if (!row.IsRetake())
        return {};
    return QStringLiteral("%1 из %2").arg(row.attemptNumber).arg(row.attemptTotal);
}

} // namespace AttemptColumns
