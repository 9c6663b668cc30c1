// Renders one SVG picture to at most size x size pixels and writes it to standard output:
// "SKVTIMG1", width and height (4 bytes each, big-endian), then the rows of 32-bit
// premultiplied ARGB pixels. The program that asks runs it under memory and time limits,
// so that a hostile picture costs only this process.
//
// Usage: skvt-svgrender <file> <size>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool writeAll(const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

void putNumber(QByteArray &out, quint32 v)
{
    out.append(char((v >> 24) & 0xff));
    out.append(char((v >> 16) & 0xff));
    out.append(char((v >> 8) & 0xff));
    out.append(char(v & 0xff));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    // Taken before the application object, which would read options out of them.
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int side = std::atoi(argv[2]);
    if (side < 1 || side > 256)
        return 2;
    // No display is needed, nor wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    QImageReader reader(file, "svg");
    reader.setDecideFormatFromContent(false);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        size = QSize(side, side);
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage img = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (img.isNull() || img.width() > side || img.height() > side)
        return 1;
    QByteArray out("SKVTIMG1");
    putNumber(out, quint32(img.width()));
    putNumber(out, quint32(img.height()));
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), qsizetype(img.width()) * 4);
    return writeAll(out.constData(), size_t(out.size())) ? 0 : 1;
}
