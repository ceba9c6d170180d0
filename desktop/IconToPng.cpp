// Build step: turns the program's icon into the files that desktop menus and software centres take from the
// icon theme, so that the picture exists once, as the program's own XPM.
// Usage: testmark-icon-png INPUT.xpm OUTPUT.png SIZE   a square PNG of SIZE pixels
//        testmark-icon-png INPUT.xpm OUTPUT.svg        the same picture as scalable vector graphics

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>
#include <cstdio>

namespace {

// The pixels stay sharp: an enlargement repeats each pixel whole, and a size between two whole multiples is
// made from the next larger one, so that only a reduction smooths.
QImage Scaled(const QImage &icon, int size)
{
    if (size == icon.width())
        return icon;
    const int whole = (size + icon.width() - 1) / icon.width();
    const QImage enlarged = whole > 1 ? icon.scaled(icon.width() * whole, icon.height() * whole,
                                Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                      : icon;
    if (enlarged.width() == size)
        return enlarged;
    return enlarged.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One rectangle for each run of equal pixels in a row, on the icon's own pixel grid; rendered at the icon's
// size it gives the XPM back pixel for pixel.
QString Svg(const QImage &icon)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << icon.width() << "\" height=\""
        << icon.height() << "\" viewBox=\"0 0 " << icon.width() << ' ' << icon.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width();) {
            const QRgb pixel = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == pixel)
                ++end;
            if (qAlpha(pixel) != 0) {
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(pixel).name() << '"';
                if (qAlpha(pixel) != 255)
                    out << " fill-opacity=\"" << qAlpha(pixel) / 255.0 << '"';
                out << "/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString output = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool svg = output.endsWith(QLatin1String(".svg"));
    if (argc != (svg ? 3 : 4)) {
        std::fprintf(
            stderr, "usage: %s INPUT.xpm OUTPUT.png SIZE | %s INPUT.xpm OUTPUT.svg\n", argv[0], argv[0]);
        return 2;
    }
    const QImage icon = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: cannot read the icon %s\n", argv[0], argv[1]);
        return 1;
    }
    bool written = false;
    if (svg) {
        QFile file(output);
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(Svg(icon).toUtf8()) != -1 && file.flush();
    } else {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[3]).toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[3]);
            return 2;
        }
        written = Scaled(icon, size).save(output, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
