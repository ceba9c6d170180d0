#include "viewer/core/AttemptColumns.h"

namespace AttemptColumns {

QString Header(int column)
{
    switch (column) {
    case Time:
        return QStringLiteral("Дата и время");
    case Student:
        return QStringLiteral("Ученик");
    case Class:
        return QStringLiteral("Класс");
    case Correct:
        return QStringLiteral("Верно");
    case Percent:
        return QStringLiteral("Процент");
    case Mark:
        return QStringLiteral("Оценка");
    case Finished:
        return QStringLiteral("Тест");
    case Host:
        return QStringLiteral("Компьютер");
    case Attempt:
        return QStringLiteral("Попытка");
    }
    return {};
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

QString Text(const AttemptRow &row, int column)
{
    switch (column) {
    case Time:
        return LocalTime(row.startedAt);
    case Student:
        return row.student;
    case Class:
        return row.className;
    case Correct:
        return QStringLiteral("%1 из %2").arg(row.correctCount).arg(row.questionCount);
    case Percent:
        return row.percent ? QString::number(*row.percent) : QString();
    case Mark:
        return row.mark ? QString::number(*row.mark) : QString();
    case Finished:
        return FinishedText(row.finished);
    case Host:
        return row.host;
    case Attempt:
        return AttemptText(row);
    }
    return {};
}

QString OrderExpression(int column)
{
    switch (column) {
    case Student:
        return QStringLiteral("student");
    case Class:
        return QStringLiteral("\"class\"");
    case Correct:
        return QStringLiteral("correct_count");
    case Percent:
        return QStringLiteral("percent");
    case Mark:
        return QStringLiteral("mark");
    case Finished:
        return QStringLiteral("finished");
    case Host:
        return QStringLiteral("host");
    case Attempt:
        return QStringLiteral("attempt_total");
    }
    return QStringLiteral("started_at");
}

} // namespace AttemptColumns
