#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;

// Text laid out down the pages of a printer or a PDF file as it comes, a line or a table row at a time, so
// that a list of any length needs the memory of one page. A table's header row comes again at the top of
// each page it runs onto; every page carries its number at the foot.
class PagedSheet {
public:
    // The size of the text, in points, that a sheet has unless it is given another.
    static constexpr double PointSize = 9;

    explicit PagedSheet(QPagedPaintDevice *device, double pointSize = PointSize);
    PagedSheet(const PagedSheet &) = delete;
    PagedSheet &operator=(const PagedSheet &) = delete;

    // False when the device cannot be written (a folder that does not exist, a printer that refused).
    bool IsOpen() const { return m_open; }
    // Ends the last page. False when the device failed meanwhile.
    bool Finish();
    // Throws the pages away, for a printer; the caller removes a file.
    void Abort();

    // A line of text across the page, wrapped; bold for a heading.
    void Line(const QString &text, bool bold = false);
    // Starts a table with these headers; widths are shares of the page's width.
    void BeginTable(const QStringList &headers, const std::vector<double> &widths);
    // One row of the table, each cell cut to its column with "…"; tinted when a colour is given, its text
    // grey for a row set aside.
    void Row(const QStringList &cells, const QColor &tint = QColor(), bool greyed = false);
    // A row whose cells wrap onto as many lines as they need, up to what one page holds: for a table of a few
    // rows with long texts (a question).
    void WrappedRow(const QStringList &cells, const QColor &tint = QColor());
    // Such rows one after another, the last never alone on a page: it takes the one before it along.
    void WrappedRows(const std::vector<QStringList> &rows, const std::vector<QColor> &tints);
    void EndTable();
    // Pictures side by side across the page, each as wide as its share of the width and as tall as its image
    // is for that width, on the next page when they do not fit below.
    void Pictures(const std::vector<QImage> &images, const std::vector<double> &widths);
    // What follows starts on a page of its own (nothing happens on a page still empty).
    void PageBreak();
    int Pages() const { return m_pages; }
    // How far down the current page the next line starts, in the device's units.
    double Used() const { return m_y - m_page.top(); }

    // The lines a text takes in `width` on `device`: each of its own lines broken between words, inside a
    // word only where that word alone is wider than the width.
    static QStringList WrapLines(const QString &text, const QFont &font, QPaintDevice *device, double width);

private:
    void NewPage();
    void Room(double height);
    double WrappedHeight(const QStringList &cells);
    void DrawRow(
        const QStringList &cells, const QColor &tint, bool bold, bool greyed = false, double height = 0);
    void Footer();

    QPagedPaintDevice *m_device;
    QPainter m_painter;
    bool m_open = false;
    QFont m_font;
    QFont m_bold;
    QRectF m_page;
    double m_y = 0;
    double m_rowHeight = 0;
    int m_pages = 1;
    QStringList m_headers;
    std::vector<double> m_columns; // left edges, then the right edge
};
