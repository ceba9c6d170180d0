#include "viewer/core/CsvWriter.h"

#include "viewer/core/AttemptColumns.h"

CsvWriter::CsvWriter()
    : m_bytes("\xEF\xBB\xBF")
{
    AddLine(Header());
}

QStringList CsvWriter::Header()
{
    return {QStringLiteral("Дата и время"), QStringLiteral("Ученик"), QStringLiteral("Класс"),
        QStringLiteral("Верно"), QStringLiteral("Вопросов"), QStringLiteral("Процент"),
        QStringLiteral("Оценка"), QStringLiteral("Тест"), QStringLiteral("Компьютер"),
        QStringLiteral("Попытка"), QStringLiteral("Попыток всего"), QStringLiteral("SHA-256 теста")};
}

QStringList CsvWriter::Fields(const AttemptRow &row)
{
    const auto optional
        = [](const std::optional<int> &value) { return value ? QString::number(*value) : QString(); };
    return {Field(AttemptColumns::LocalTime(row.startedAt), false), Field(row.student), Field(row.className),
        QString::number(row.correctCount), QString::number(row.questionCount), optional(row.percent),
        optional(row.mark), Field(AttemptColumns::FinishedText(row.finished), false), Field(row.host),
        QString::number(row.attemptNumber), QString::number(row.attemptTotal), Field(row.testSha256)};
}

QString CsvWriter::Field(const QString &text, bool isText)
{
    QString field = text;
    if (isText && !field.isEmpty()) {
        const QChar first = field.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@') || first.unicode() < 0x20)
            field.prepend(QLatin1Char('\''));
    }
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString CsvWriter::Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

void CsvWriter::Add(const AttemptRow &row)
{
    AddLine(Fields(row));
}

void CsvWriter::AddLine(const QStringList &fields)
{
    m_bytes += fields.join(QLatin1Char(';')).toUtf8();
    m_bytes += "\r\n";
}
