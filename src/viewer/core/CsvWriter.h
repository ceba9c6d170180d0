#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Attempts as a CSV file that LibreOffice Calc and Excel with a Russian locale open as a table without an
// import dialog: UTF-8 with a byte-order mark, a header row, ";" between fields, CR LF. The fields are
// those of AttemptColumns.
class CsvWriter {
public:
    // A file of attempts, its header the fields of AttemptColumns.
    CsvWriter();
    // A file of another table, with this header (fields as Field makes them).
    explicit CsvWriter(const QStringList &header);
    void Add(const AttemptRow &row);
    // A table's header and rows below what is there.
    void AddTable(const ReportTable &table);
    // A line of fields already made with Field.
    void AddLine(const QStringList &fields);
    const QByteArray &Bytes() const { return m_bytes; }
    // Writes the file whole or not at all: a file that was there stays as it was when writing fails.
    // False with the file's reason, in the system's words, in *reason.
    bool Save(const QString &path, QString *reason) const;

    static QStringList Header();
    static QStringList Fields(const AttemptRow &row);
    // One field, quoted when it holds a separator, a quote or a line break. A text that a spreadsheet would
    // take for a formula (it starts with "=", "+", "-", "@" or a control character, after any spaces, the
    // full-width forms of those signs included) gets a leading apostrophe, so that opening the file never
    // runs what a student typed as a name.
    static QString Field(const QString &text, bool isText = true);

private:
    QByteArray m_bytes;
};
