/*
 * Builds a CSV text in one growing byte buffer and writes it out at the end. The constructors put
 * the byte-order mark and the header first; Add and AddTable turn cells into fields through Field
 * and hand them to AddLine, which only joins them and ends the line. Quoting and the guard against
 * formulas therefore happen in Field alone, and a caller of AddLine must have passed its texts
 * through it.
 */
#include "viewer/core/CsvWriter.h"

#include "viewer/core/AttemptColumns.h"

#include <QSaveFile>

namespace {

// A spreadsheet skips spaces of any kind before a formula and reads a full-width "＝" or a small "﹦" as
// "=", so the first character that counts is the first after the spaces, in its compatibility form.
bool TakenForFormula(const QString &text)
{
    qsizetype at = 0;
    // Tab and line breaks count as spaces to isSpace, but being below 0x20 they end the loop, so
    // that the check for control characters sees them.
    while (at < text.size() && text.at(at).isSpace() && text.at(at).unicode() >= 0x20)
        ++at;
    if (at == text.size())
        return false;
    if (text.at(at).unicode() < 0x20)
        return true;
    const QString first = QString(text.at(at)).normalized(QString::NormalizationForm_KC);
    return first.startsWith(QLatin1Char('=')) || first.startsWith(QLatin1Char('+'))
        || first.startsWith(QLatin1Char('-')) || first.startsWith(QLatin1Char('@'));
}

} // namespace

CsvWriter::CsvWriter()
    : CsvWriter(Header())
{ }

CsvWriter::CsvWriter(const QStringList &header)
    : m_bytes("\xEF\xBB\xBF")
{
    AddLine(header);
}

QStringList CsvWriter::Header()
{
    QStringList header;
    for (const AttemptColumns::Field &field : AttemptColumns::Fields())
        header << field.header.toString();
    return header;
}

QStringList CsvWriter::Fields(const AttemptRow &row)
{
    QStringList fields;
    for (const AttemptColumns::Field &field : AttemptColumns::Fields())
        fields << Field(field.value(row), field.typed);
    return fields;
}

QString CsvWriter::Field(const QString &text, bool isText)
{
    QString field = text;
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1;"x" becomes
    // "'=A1;""x""".
    if (isText && TakenForFormula(field))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

void CsvWriter::Add(const AttemptRow &row)
{
    AddLine(Fields(row));
}

void CsvWriter::AddTable(const ReportTable &table)
{
    QStringList header;
    for (const QString &text : table.headers)
        header << Field(text);
    AddLine(header);
    for (const QStringList &row : table.rows) {
        QStringList fields;
        for (const QString &text : row)
            fields << Field(text);
        AddLine(fields);
    }
}

bool CsvWriter::Save(const QString &path, QString *reason) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit moves it over the target, so a failed or
    // short write stops before the old file is touched.
    if (file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size() && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

void CsvWriter::AddLine(const QStringList &fields)
{
    m_bytes += fields.join(QLatin1Char(';')).toUtf8();
    m_bytes += "\r\n";
}
