/*
 * Turns an attempt into the texts of the list and of the CSV file, driven by one constexpr table
 * of fields. The CSV side walks the table through Fields(); the list side goes by column number
 * through Of(), which finds the field by way of ByColumn. A field's value is the CSV text and also
 * the list's text, unless the field has a separate text function. The longer functions below build
 * the outcome, the tooltips and the retake numbers from the row alone and keep no state.
 */
#include "viewer/core/AttemptColumns.h"

#include "viewer/core/ShownText.h"
#include "viewer/core/TestFileInfo.h"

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

QString Number(int value)
{
    return QString::number(value);
}

// A test without a name is shown by its short hash, so the cell still tells one test from another.
QString TestText(const AttemptRow &row)
{
    return row.testName.isEmpty() ? TestFileInfo::ShortHash(row.testSha256) : row.testName;
}

// The list says of a test the server holds no key for that nothing but the PC judged its attempts.
QString ListTestText(const AttemptRow &row)
{
    return row.testUnknown ? TestText(row) + QStringLiteral(" · ") + UnknownTest : TestText(row);
}

// The PC's name is what the PC says; the address beside it is what the server saw.
QString HostText(const AttemptRow &row)
{
    const QString host = ShownText::Plain(row.host);
    // An attempt of a served lesson knows the PC by its address alone.
    if (host.isEmpty())
        return row.clientAddr;
    // The address is empty in a PC's own journal, and then the name stands without brackets.
    return row.clientAddr.isEmpty() ? host : QStringLiteral("%1 (%2)").arg(host, row.clientAddr);
}

QString JudgedText(const AttemptRow &row)
{
    // Tested before judgedBy, because a later verdict by the key outranks whatever judgedBy holds.
    // The phrases also serve EvidenceText, which puts them after "проверена"; an unknown or empty
    // judgedBy gives an empty text, and that clause is left out there.
    if (row.rejudged)
        return QStringLiteral("по ключу теста, сохранённому позже");
    if (row.judgedBy == QLatin1String("key"))
        return QStringLiteral("по ключу теста");
    if (row.judgedBy == QLatin1String("answers"))
        return QStringLiteral("по ответам компьютера");
    if (row.judgedBy == QLatin1String("server"))
        return QStringLiteral("сервером школы на уроке");
    return {};
}

// A broken-off attempt is judged on the answers it gave.
QString CorrectText(const AttemptRow &row)
{
    if (row.finished)
        return QStringLiteral("%1 из %2").arg(row.correctCount).arg(row.questionCount);
    // An attempt that stopped at question 5 after 4 answers, 3 of them correct, reads "3 из 4",
    // not "3 из 5". With no answers, or none counted, the bare number is shown, so nothing is ever
    // "из 0" here.
    if (row.answered && *row.answered > 0)
        return QStringLiteral("%1 из %2").arg(row.correctCount).arg(*row.answered);
    return Number(row.correctCount);
}

// The questions "Верно" is out of, as the list says it: for a broken-off attempt, those it answered (the
// question it stopped at was read, not answered).
QString QuestionsText(const AttemptRow &row)
{
    // The same condition as in CorrectText, so that the CSV file's total agrees with the list's;
    // change them together. Only the fallback differs: here it is the number of questions read.
    if (!row.finished && row.answered && *row.answered > 0)
        return Number(*row.answered);
    return Number(row.questionCount);
}

// "после 1 ответа", "после 21 ответа", "после 4 ответов", "после 11 ответов".
QString AfterAnswers(int answers)
{
    // The last digit decides, except for numbers ending in 11: 21 gives 1 and 21, so "ответа"; 111
    // gives 1 but also 11, so "ответов".
    const bool one = answers % 10 == 1 && answers % 100 != 11;
    return QStringLiteral("после %1 %2")
        .arg(answers)
        .arg(one ? QStringLiteral("ответа") : QStringLiteral("ответов"));
}

// Correct and Attempt put two fields into one text in the list; the CSV file keeps them apart, so that a
// spreadsheet can count with them.
constexpr std::array<Field, 21> Table = {{
    {.header = u"Дата и время", .column = Time, .value = TimeText, .typed = false, .order = "started_at"},
    {.header = u"Ученик",
        .column = Student,
        .value = [](const AttemptRow &row) { return ShownText::Plain(row.student); },
        .typed = true,
        .order = "student"},
    {.header = u"Класс",
        .column = Class,
        .value = [](const AttemptRow &row) { return ShownText::Plain(row.className); },
        .typed = true,
        .order = "\"class\""},
    {.header = u"Тест",
        .column = Test,
        .value = TestText,
        .typed = true,
        .order = "test_sha256",
        .text = ListTestText},
    {.header = u"Верно",
        .column = Correct,
        .value = [](const AttemptRow &row) { return Number(row.correctCount); },
        .typed = false,
        .order = "correct_count",
        .text = CorrectText},
    {.header = u"Вопросов", .value = QuestionsText},
    {.header = u"Вопросов в тесте",
        .value = [](const AttemptRow &row) { return OptionalNumber(row.testQuestions); }},
    {.header = u"Процент",
        .column = Percent,
        .value = [](const AttemptRow &row) { return OptionalNumber(row.percent); },
        .typed = false,
        .order = "CASE WHEN finished = 1 THEN percent END"},
    {.header = u"Оценка",
        .column = Mark,
        .value = [](const AttemptRow &row) { return OptionalNumber(row.mark); },
        .typed = false,
        .order = "CASE WHEN finished = 1 THEN mark END"},
    {.header = u"Итог",
        .column = Result,
        .value = OutcomeText,
        .typed = false,
        .order = "finished",
        .text = ResultText},
    {.header = u"Компьютер",
        .column = Host,
        .value = [](const AttemptRow &row) { return ShownText::Plain(row.host); },
        .typed = true,
        .order = "host",
        .text = HostText},
    {.header = u"Попытка",
        .column = Attempt,
        .value = [](const AttemptRow &row) { return row.voided ? QString() : Number(row.attemptNumber); },
        .typed = false,
        .order = "attempt_total",
        .text = AttemptText},
    {.header = u"Попыток всего", .value = [](const AttemptRow &row) { return Number(row.attemptTotal); }},
    {.header = u"Аннулирована",
        .value = [](const AttemptRow &row) { return row.voided ? QStringLiteral("да") : QString(); }},
    {.header = u"Причина аннулирования",
        .value
        = [](const AttemptRow &row) { return row.voided ? ShownText::Plain(row.voidReason) : QString(); },
        .typed = true},
    {.header = u"SHA-256 теста",
        .value = [](const AttemptRow &row) { return row.testSha256; },
        .typed = true},
    {.header = u"Получена сервером", .value = ReceivedText},
    {.header = u"Адрес компьютера", .value = [](const AttemptRow &row) { return row.clientAddr; }},
    {.header = u"Проверена", .value = JudgedText},
    {.header = u"Расходится с компьютером",
        .value = [](const AttemptRow &row) { return row.claimsDiffer ? QStringLiteral("да") : QString(); }},
    {.header = u"Пересчитана по ключу",
        .value = [](const AttemptRow &row) { return row.verdictDiffers ? QStringLiteral("да") : QString(); }},
}};

// Stops the build when a list column has no field in Table or has two. ByColumn relies on this:
// its places start at 0, so a forgotten column would quietly show the first field, the time.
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
        // Fields that only the CSV file has are skipped, so places and column numbers drift apart:
        // Percent is column 5 but stands at place 7 in Table.
        if (Table[field].column != NoColumn)
            columns[static_cast<std::size_t>(Table[field].column)] = field;
    }
    return columns;
}();

// Gives null for a number outside the list's columns, NoColumn included, so each caller has to
// handle null. The pointer goes into the constant table and stays valid throughout the program.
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

// The expressions are constants from Table, and an unknown column falls back to the start time.
// The check at compile time does not look at order, so a new list column must be given one by
// hand. Tests sort by hash, not by the name shown; per cent and mark sort as NULL for unfinished
// attempts.
QString OrderExpression(int column)
{
    const Field *field = Of(column);
    return QLatin1String(field ? field->order : "started_at");
}

QString LocalTime(const QDateTime &utc)
{
    if (!utc.isValid())
        return QStringLiteral("неверное время");
    return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString OutcomeText(const AttemptRow &row)
{
    if (row.finished)
        return QStringLiteral("завершён");
    // Has to come before the texts for broken-off attempts, since a running attempt is not
    // finished either and would otherwise read as "прерван".
    if (row.running)
        return QStringLiteral("идёт");
    if (row.testQuestions && *row.testQuestions > 0 && row.questionCount > 0)
        return QStringLiteral("прерван на вопросе %1 из %2").arg(row.questionCount).arg(*row.testQuestions);
    // Reached when the place in the test cannot be told. Zero answers get a wording of their own,
    // while an unrecorded count falls through to the plain "прерван".
    if (row.answered)
        return *row.answered > 0 ? QStringLiteral("прерван ") + AfterAnswers(*row.answered)
                                 : QStringLiteral("прерван до первого ответа");
    return QStringLiteral("прерван");
}

QString ResultText(const AttemptRow &row)
{
    // A void attempt shows this word alone, without its outcome or the notes below. The CSV file
    // takes OutcomeText for the same field and tells of the voiding in fields of its own.
    if (row.voided)
        return QStringLiteral("аннулирована");
    QString text = OutcomeText(row);
    // Both notes can apply at once: "завершён · пересчитана по ключу · расходится с компьютером".
    if (row.verdictDiffers)
        text += QStringLiteral(" · ") + Rejudged;
    if (row.claimsDiffer)
        text += QStringLiteral(" · ") + ClaimsDiffer;
    return text;
}

QString ReceivedText(const AttemptRow &row)
{
    // Tests the stored text, not the time: a missing text gives an empty cell, while a text that
    // is no time still shows as "неверное время".
    return row.receivedAtText.isEmpty() ? QString() : LocalTime(row.receivedAt);
}

QString EvidenceText(const AttemptRow &row)
{
    if (row.receivedAtText.isEmpty())
        return {};
    QString text = QStringLiteral("Получена сервером %1").arg(ReceivedText(row));
    if (!row.clientAddr.isEmpty())
        text += QStringLiteral(" с адреса %1").arg(row.clientAddr);
    const QString judged = JudgedText(row);
    if (!judged.isEmpty())
        text += QStringLiteral(", проверена %1").arg(judged);
    // Each of the three notes is independent of the others and begins with the full stop that ends
    // the sentence before it. The finished text therefore has no full stop at its end, and a new
    // note should begin the same way.
    if (row.claimsDiffer)
        text += QStringLiteral(
            ".\nКомпьютер прислал другие число верных, процент, оценку или ответы; в журнале "
            "то, что насчитал сервер");
    if (row.verdictDiffers)
        text += QStringLiteral(
            ".\nКлюч теста сохранён после этой попытки: верные, процент и оценка пересчитаны по "
            "нему и отличаются от записанных при получении");
    if (row.testUnknown)
        text += QStringLiteral(".\nКлюча этого теста на сервере нет: ответы проверены по данным компьютера");
    return text;
}

QString RulingText(const AttemptRow &row)
{
    // Any one of the three marks is enough to show that a ruling was made. With none of them the
    // attempt was never ruled on, and without this test it would read as "Восстановлена".
    if (row.voidBy.isEmpty() && row.voidReason.isEmpty() && !row.voidAt.isValid())
        return {};
    QString text = row.voided ? QStringLiteral("Аннулирована") : QStringLiteral("Восстановлена");
    if (row.voidAt.isValid())
        text += QLatin1Char(' ') + LocalTime(row.voidAt);
    if (!row.voidBy.isEmpty())
        text += QStringLiteral(" (%1)").arg(ShownText::OneLine(row.voidBy));
    // Trimmed before the test, so that a reason of spaces alone does not leave a bare colon at the
    // end.
    const QString reason = ShownText::Plain(row.voidReason).trimmed();
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

QString AttemptText(const AttemptRow &row)
{
    // IsRetake is false for a void attempt as well, whose number is 0, so "0 из 3" cannot appear.
    if (!row.IsRetake())
        return {};
    return QStringLiteral("%1 из %2").arg(row.attemptNumber).arg(row.attemptTotal);
}

} // namespace AttemptColumns
