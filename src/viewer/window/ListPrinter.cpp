#include "viewer/window/ListPrinter.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>

namespace ListPrinter {

QString Html(const QString &title, const std::vector<AttemptRow> &rows)
{
    QString html
        = QStringLiteral("<html><body><h3>%1</h3>"
                         "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>")
              .arg(title.toHtmlEscaped());
    for (int column = 0; column < AttemptColumns::Count; ++column)
        html += QStringLiteral("<th>%1</th>").arg(AttemptColumns::Header(column).toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const AttemptRow &row : rows) {
        html += row.IsRetake() ? QStringLiteral("<tr bgcolor=\"#FFF3CD\">") : QStringLiteral("<tr>");
        for (int column = 0; column < AttemptColumns::Count; ++column)
            html += QStringLiteral("<td>%1</td>").arg(AttemptColumns::Text(row, column).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>Попыток: %1</p></body></html>").arg(rows.size());
    return html;
}

bool Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error)
{
    std::vector<AttemptRow> rows;
    if (!AttemptsQuery::ForEach(
            db, filter, [&rows](const AttemptRow &row) { rows.push_back(row); }, error))
        return false;
    QTextDocument document;
    document.setHtml(Html(title, rows));
    document.print(&printer);
    return true;
}

bool SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(path);
    if (!Print(printer, db, filter, title, error))
        return false;
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1».").arg(path);
        return false;
    }
    return true;
}

} // namespace ListPrinter
