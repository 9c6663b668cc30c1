// Icons from files: icon files, PE and NE executables, pictures, desktop entries and
// programs by name through a small icon theme. Every fixture is made here.

#include "platform/iconformats.h"
#include "platform/iconsource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace IconFormats;

namespace {

// Tests recognise which stored image was chosen by its colour, so the five must stay distinct.
// qRgb() sets alpha to 255, so none of them is 0, which the test tables use for "no icon". Green
// and Blue reappear as text in the SVG fixtures: 20, 200, 40 is #14c828 and 30, 40, 210 is
// #1e28d2.
const QRgb Red = qRgb(220, 20, 30);
const QRgb Green = qRgb(20, 200, 40);
const QRgb Blue = qRgb(30, 40, 210);
const QRgb Yellow = qRgb(230, 220, 10);
const QRgb Magenta = qRgb(200, 30, 190);

// Overwrites two existing bytes, low byte first: 0x1c30 is stored as 30 1c. The array must already
// reach at + 1, because nothing is grown here; add16() makes the room before calling it.
void put16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

void add16(QByteArray &b, quint32 v)
{
    b.append(2, '\0');
    put16(b, b.size() - 2, v);
}

void add32(QByteArray &b, quint32 v)
{
    b.append(4, '\0');
    put32(b, b.size() - 4, v);
}

// Fills with zero bytes up to the next multiple: 5 bytes with alignment 4 become 8. An array that
// already ends on a multiple, an empty one included, stays as it is.
void padTo(QByteArray &b, qsizetype alignment)
{
    while (b.size() % alignment)
        b.append('\0');
}

// A picture of one colour whose top left pixel is transparent.
QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return img;
}

// A picture where every pixel differs from its neighbours, some of them transparent.
QImage pattern(int w, int h, int colours)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The index picks the colour. 37 is odd, so i * 37 % 256 gives a different red for
            // each i below 256, and no two indices share a palette entry. With one colour the
            // index is 0 everywhere, leaving a single blue beside the transparent pixels. Above
            // 256 colours the value comes from the coordinates instead, for the depths without a
            // palette.
            const int i = (x + 3 * y) % colours;
            const QRgb c = colours <= 256 ? qRgb(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256)
                                          : qRgb(x * 9 % 256, y * 23 % 256, (x * y) % 256);
            // Scatters transparent pixels over the picture: at x = 2, y = 0 the sum is 14, and 14
            // % 11 is 3, so that pixel is clear.
            img.setPixel(x, y, (x * 7 + y * 5) % 11 == 3 ? qRgba(0, 0, 0, 0) : c);
        }
    }
    return img;
}

// The device-independent bitmap of an icon image with its AND mask. With alpha (32 bits
// only) the transparency goes into the alpha bytes and the mask is left clear.
QByteArray dib(const QImage &img, int bits, bool alpha = false, bool withMask = true)
{
    const int w = img.width(), h = img.height();
    QByteArray b;
    // The header is 40 bytes: three 32-bit fields, two 16-bit ones and six zeroed 32-bit ones (12
    // + 4 + 24). damagedFiles_data() patches fields by their position in it.
    add32(b, 40);
    add32(b, w);
    // Icon bitmaps give twice the picture's height, because the mask rows count as well. The
    // doubled value is written even when withMask is false, which makes a bitmap whose mask is
    // missing.
    add32(b, 2 * h);
    add16(b, 1);
    add16(b, bits);
    for (int i = 0; i < 6; ++i)
        add32(b, 0);
    QList<QRgb> palette;
    if (bits <= 8) {
        // Entry 0 is black and serves the transparent pixels, so a picture may use at most one
        // colour fewer than the depth allows: 15 for 4 bits. The opaque colours are collected
        // after it in the order in which they are met.
        palette.append(qRgb(0, 0, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (qAlpha(img.pixel(x, y)) && !palette.contains(img.pixel(x, y) | 0xff000000u))
                    palette.append(img.pixel(x, y) | 0xff000000u);
        // Above this limit an index would no longer fit its bits and would spill into the
        // neighbouring pixel.
        Q_ASSERT(palette.size() <= (1 << bits));
        // The header's colour count stays 0, which stands for a full palette, so the table must
        // hold 1 << bits entries or the pixels would start too early. The extra blacks do no harm,
        // as indexOf() finds the first match.
        while (palette.size() < (1 << bits))
            palette.append(qRgb(0, 0, 0));
        for (QRgb c : palette) {
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append('\0');
        }
    }
    // Rows are rounded up to whole 32-bit units. 13 pixels of 1 bit give (13 + 31) / 32 = 1 unit,
    // 4 bytes; 5 pixels of 24 bits are 120 bits and give 4 units, 16 bytes of which 15 hold
    // pixels.
    const int stride = ((w * bits + 31) / 32) * 4;
    // Rows are stored from the bottom up, here and in the mask below. Both loops have to run the
    // same way, or the mask would be upside down against the picture.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            const bool clear = qAlpha(c) == 0;
            // For 24 and 32 bits the palette is empty and this is -1 for opaque pixels; those
            // cases don't use it.
            const int index = clear ? 0 : int(palette.indexOf(c | 0xff000000u));
            switch (bits) {
            // The leftmost pixel takes the highest bit: x = 0 goes to bit 7 and x = 7 to bit 0.
            // With 4 bits, likewise, even x fills the high half of the byte.
            case 1: row[x / 8] = char(row[x / 8] | (index << (7 - x % 8))); break;
            case 4: row[x / 2] = char(row[x / 2] | (index << (x % 2 ? 0 : 4))); break;
            case 8: row[x] = char(index); break;
            case 24:
                row[x * 3] = char(clear ? 0 : qBlue(c));
                row[x * 3 + 1] = char(clear ? 0 : qGreen(c));
                row[x * 3 + 2] = char(clear ? 0 : qRed(c));
                break;
            case 32:
                row[x * 4] = char(clear ? 0 : qBlue(c));
                row[x * 4 + 1] = char(clear ? 0 : qGreen(c));
                row[x * 4 + 2] = char(clear ? 0 : qRed(c));
                // Without alpha the fourth byte is 0 in the whole picture. A decoder that took it
                // for real transparency would show nothing, so this is the case where it has to
                // turn to the mask.
                row[x * 4 + 3] = char(alpha ? qAlpha(c) : 0);
                break;
            }
        }
        b += row;
    }
    if (withMask) {
        // The mask has one bit per pixel and its own row length, again in 32-bit units: 33 pixels
        // need 8 bytes, 32 need 4.
        const int maskStride = ((w + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (!alpha && qAlpha(img.pixel(x, y)) == 0)
                    row[x / 8] = char(row[x / 8] | (1 << (7 - x % 8)));
            b += row;
        }
    }
    return b;
}

// Encodes through a buffer that writes straight into the returned array. The format has to be
// named, since a buffer has no file extension to derive it from.
QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// One stored image with what its directory entry says about it.
struct Image {
    int width;
    int height;
    int bits;
    QByteArray data;
};

Image dibImage(int w, int h, int bits, QRgb colour) { return {w, h, bits, dib(solid(w, h, colour), bits)}; }
Image pngImage(int w, int h, QRgb colour) { return {w, h, 32, png(solid(w, h, colour))}; }

// Writes the entry shared by icon files and group resources. They differ in the last field: a
// 32-bit file offset in a file, making 16 bytes, or the 16-bit id of an icon resource in a group,
// making 14.
void addDirEntry(QByteArray &b, const Image &im, quint32 last, bool group)
{
    // The size fields are single bytes, so 256 doesn't fit and is written as 0.
    b.append(char(im.width >= 256 ? 0 : im.width));
    b.append(char(im.height >= 256 ? 0 : im.height));
    // The colour count is one byte too: 1 bit gives 2 and 4 bits give 16, while 256 colours and
    // more are written as 0.
    b.append(char(im.bits < 8 ? 1 << im.bits : 0));
    b.append('\0');
    add16(b, 1);
    add16(b, im.bits);
    add32(b, quint32(im.data.size()));
    if (group)
        add16(b, last);
    else
        add32(b, last);
}

QByteArray ico(const QList<Image> &images)
{
    QByteArray b;
    add16(b, 0);
    add16(b, 1);
    add16(b, quint16(images.size()));
    // The first image follows the 6-byte header and the 16-byte entries, so a file with one image
    // has it at 22. The images are appended below in directory order and without gaps; otherwise
    // the offsets counted up here would be wrong.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const Image &im : images) {
        addDirEntry(b, im, offset, false);
        offset += quint32(im.data.size());
    }
    for (const Image &im : images)
        b += im.data;
    return b;
}

// An icon group resource; ids name the icon resources of its images.
QByteArray groupData(const QList<Image> &images, const QList<quint16> &ids)
{
    QByteArray b;
    add16(b, 0);
    add16(b, 1);
    add16(b, quint16(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i)
        addDirEntry(b, images.at(i), ids.at(i), true);
    return b;
}

// An executable's icons: each group's images, and the group's resource id.
struct IconGroups {
    QList<QList<Image>> groups;
    QList<quint16> groupIds;
};

// Six images, numbered 1 to 6 by the builders: group 0 holds 1 to 3, group 1 holds 4, group 2
// holds 5 and 6. Each group has one 32 x 32 image in a colour of its own, which is the one
// expected back.
IconGroups threeGroups()
{
    return {{{dibImage(16, 16, 4, Yellow), dibImage(32, 32, 8, Red), dibImage(48, 48, 24, Magenta)},
             {dibImage(32, 32, 32, Green)},
             {pngImage(32, 32, Blue), dibImage(16, 16, 1, Yellow)}},
            {200, 100, 300}}; // not sorted: the directory's order counts
}

// Where the interesting fields of a built executable lie, for corrupt variants.
struct Layout {
    QByteArray bytes;
    qsizetype sectionCount = 0;   // PE: COFF section count
    qsizetype resourceRva = 0;    // PE: data directory entry of the resources
    qsizetype rawSize = 0;        // PE: SizeOfRawData of .rsrc
    qsizetype rootDir = 0;        // PE: the root resource directory
    qsizetype groupTypeEntry = 0; // PE: root entry of RT_GROUP_ICON
    qsizetype firstDataEntry = 0; // PE: data entry of the first icon
    qsizetype firstGroupData = 0; // file offset of the first group's data
    qsizetype neTable = 0;        // NE: resource table (alignment shift)
    qsizetype neFirstIcon = 0;    // NE: NAMEINFO of the first icon
};

QByteArray dosHeader(quint32 newHeader)
{
    QByteArray b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3c, newHeader);
    return b;
}

// Builds the resource section first, with positions relative to its start, then the headers, and
// joins the two at file offset raw. Three kinds of address meet here: directory targets are
// relative to the section, data entries hold virtual addresses, and the positions in Layout are
// file offsets.
Layout pe(const IconGroups &g, bool pe32plus = false)
{
    QList<Image> icons;
    QList<QList<quint16>> ids;
    for (const auto &group : g.groups) {
        ids.append(QList<quint16>());
        for (const Image &im : group) {
            // The image is appended before the size is read, so ids start at 1. The icon directory
            // below names its entries i + 1 in the same order; the two must agree, or groups would
            // point at other images.
            icons.append(im);
            ids.last().append(quint16(icons.size()));
        }
    }
    // The virtual address and the file offset of the section differ, so a reader has to translate
    // through the section table: address 0x1000 lies at file offset 0x200.
    const quint32 va = 0x1000, raw = 0x200;
    const int nIcons = int(icons.size()), nGroups = int(g.groups.size());
    // Layout of the resource section: root, two type directories, one language directory
    // per resource, the data entries, then the data.
    const quint32 root = 0, iconType = 16 + 2 * 8, groupType = iconType + 16 + 8 * nIcons;
    const quint32 langs = groupType + 16 + 8 * nGroups;
    const quint32 entries = langs + 24 * (nIcons + nGroups);
    quint32 data = entries + 16 * (nIcons + nGroups);
    QByteArray r(data, '\0');
    Layout out;
    // Sets the count of entries with numeric ids, at byte 14 of the directory header. The count of
    // named entries before it stays 0.
    auto dir = [&](quint32 at, int count) {
        put16(r, at + 14, count);
    };
    auto entry = [&](quint32 at, quint32 name, quint32 target) {
        put32(r, at, name);
        put32(r, at + 4, target);
    };
    dir(root, 2);
    // The high bit of a target says that it leads to another directory and not to a data entry;
    // the remaining bits are the offset from the start of the section.
    entry(root + 16, 3, 0x80000000u | iconType);
    entry(root + 24, 14, 0x80000000u | groupType);
    dir(iconType, nIcons);
    dir(groupType, nGroups);
    QList<QByteArray> blobs;
    for (int i = 0; i < nIcons + nGroups; ++i) {
        const bool isIcon = i < nIcons;
        const quint32 lang = langs + 24 * i, dataEntry = entries + 16 * i;
        if (isIcon)
            entry(iconType + 16 + 8 * i, quint32(i + 1), 0x80000000u | lang);
        else
            entry(groupType + 16 + 8 * (i - nIcons), g.groupIds.at(i - nIcons), 0x80000000u | lang);
        dir(lang, 1);
        // The third level ends the tree: its target has no high bit and leads to the data entry.
        entry(lang + 16, 0x409, dataEntry);
        const QByteArray blob = isIcon ? icons.at(i).data : groupData(g.groups.at(i - nIcons), ids.at(i - nIcons));
        // data is where the blob is about to go and must equal r.size() at this point. That holds
        // from the start, since r was created with data bytes, and is renewed at the end of each
        // round after padding. The directories lie before that point, so appending doesn't move
        // them.
        put32(r, dataEntry, va + data);
        put32(r, dataEntry + 4, quint32(blob.size()));
        if (i == 0)
            out.firstDataEntry = raw + dataEntry;
        // Icons come first and groups after them, so the blob with index nIcons is the first
        // group. A file cut behind it therefore still has its icon images.
        if (i == nIcons)
            out.firstGroupData = raw + data;
        r += blob;
        padTo(r, 4);
        data = quint32(r.size());
    }
    padTo(r, 0x200);

    QByteArray b = dosHeader(0x40);
    // The length is given because the literal contains zero bytes; without it the array would end
    // after "PE".
    b += QByteArray("PE\0\0", 4);
    const int optSize = pe32plus ? 240 : 224;
    add16(b, pe32plus ? 0x8664 : 0x14c);
    out.sectionCount = b.size();
    add16(b, 1);
    add32(b, 0);
    add32(b, 0);
    add32(b, 0);
    add16(b, optSize);
    add16(b, 0x2102);
    const qsizetype opt = b.size();
    b.append(optSize, '\0');
    put16(b, opt, pe32plus ? 0x20b : 0x10b);
    // The number of data directories lies 16 bytes further on in PE32+, whose optional header has
    // wider fields. The directories follow it at 8 bytes each.
    const int countPos = pe32plus ? 108 : 92;
    put32(b, opt + countPos, 16);
    // Skips the 4-byte count and two directories of 8 bytes: the resources are the third.
    out.resourceRva = opt + countPos + 4 + 16;
    put32(b, out.resourceRva, va);
    put32(b, out.resourceRva + 4, quint32(r.size()));
    b += QByteArray(".rsrc\0\0\0", 8);
    add32(b, quint32(r.size()));
    add32(b, va);
    out.rawSize = b.size();
    add32(b, quint32(r.size()));
    add32(b, raw);
    b.append(16, '\0');
    // Fills up to the section's file offset with zeros. The headers end at 352 for PE32 and 368
    // for PE32+, both below 0x200; longer headers would be cut off here.
    b.resize(raw, '\0');
    b += r;
    out.rootDir = raw;
    // The root directory's header takes 16 bytes and its first entry 8, so the second entry, the
    // one for groups, is at 24.
    out.groupTypeEntry = raw + 24;
    out.bytes = b;
    return out;
}

// Builds a 16-bit executable: DOS header, NE header at 0x40, resource table at 0x80, then the
// data. Resource positions and lengths are stored in units of 1 << shift bytes, so each blob has
// to start on a multiple of that unit.
Layout ne(const IconGroups &g, int shift = 4)
{
    QList<Image> icons;
    QList<QList<quint16>> ids;
    for (const auto &group : g.groups) {
        ids.append(QList<quint16>());
        for (const Image &im : group) {
            icons.append(im);
            ids.last().append(quint16(icons.size()));
        }
    }
    Layout out;
    QByteArray b = dosHeader(0x40);
    QByteArray h(0x40, '\0');
    h[0] = 'N';
    h[1] = 'E';
    const qsizetype tableAt = 0x80;
    // The size is needed before the table is written, because the data offsets depend on it. It
    // counts the shift, two type blocks of 8 bytes with 12 bytes per resource, and the end mark.
    // For threeGroups() that is 2 + 8 + 36 + 8 + 72 + 2 = 128, and it must match what names()
    // appends.
    const qsizetype tableSize = 2 + 8 + 12 * g.groups.size() + 8 + 12 * icons.size() + 2;
    // Both positions are relative to the NE header and not to the file, hence the 0x40 taken off.
    // The second is where the resident name table begins, which is also where the resource table
    // ends.
    put16(h, 0x24, quint16(tableAt - 0x40));
    put16(h, 0x26, quint16(tableAt - 0x40 + tableSize));
    b += h;
    out.neTable = b.size();
    QByteArray t;
    add16(t, shift);
    QList<QByteArray> blobs;
    // Here the groups come before the icons, the other way round from pe(). names() relies on this
    // order: it is given index 0 for the groups and groups.size() for the icons.
    for (qsizetype i = 0; i < g.groups.size(); ++i)
        blobs.append(groupData(g.groups.at(i), ids.at(i)));
    for (const Image &im : icons)
        blobs.append(im.data);
    const qsizetype unit = qsizetype(1) << shift;
    // Rounds up to the first unit behind the table and the one-byte name table. For threeGroups()
    // these end at 257, so the data starts at 257 with shift 0, at 272 with shift 4 and at 512
    // with shift 9.
    qsizetype dataAt = ((tableAt + tableSize + 1 + unit - 1) / unit) * unit;
    QList<qsizetype> offsets;
    for (const QByteArray &blob : blobs) {
        offsets.append(dataAt);
        dataAt += ((blob.size() + unit - 1) / unit) * unit;
    }
    auto names = [&](quint16 type, qsizetype first, qsizetype count, bool groups) {
        add16(t, type);
        add16(t, quint16(count));
        add32(t, 0);
        for (qsizetype i = 0; i < count; ++i) {
            if (!groups && i == 0)
                out.neFirstIcon = tableAt + t.size();
            // The field has 16 bits, so the offset divided by the unit must stay below 65536. This
            // is tightest with shift 0, where the whole file has to remain under 64 KiB; the five
            // bitmaps of threeGroups() take 14288 bytes.
            add16(t, quint16(offsets.at(first + i) >> shift));
            add16(t, quint16((blobs.at(first + i).size() + unit - 1) >> shift));
            add16(t, 0x1c30);
            // The high bit marks the id as a number; without it the field would be the position of
            // a name. The type ids passed in below carry the same bit.
            add16(t, groups ? 0x8000 | g.groupIds.at(i) : quint16(0x8000 | (i + 1)));
            add32(t, 0);
        }
    };
    names(0x800e, 0, g.groups.size(), true);
    names(0x8003, g.groups.size(), icons.size(), false);
    // A type of 0 ends the list of types.
    add16(t, 0);
    b += t;
    b.append('\0'); // empty resident name table
    out.firstGroupData = offsets.first();
    for (qsizetype i = 0; i < blobs.size(); ++i) {
        // Fills the gap up to the next unit. The offsets rise and were spaced by the rounded
        // sizes, so this extends the array and cuts nothing from the blob before.
        b.resize(offsets.at(i), '\0');
        b += blobs.at(i);
    }
    // Lengths in the table are rounded up to whole units, so the last resource would claim bytes
    // behind the end of the file without this padding.
    b.resize(((b.size() + unit - 1) / unit) * unit, '\0');
    out.bytes = b;
    return out;
}

// The middle of a 32 x 32 picture, well away from the transparent corner that solid() makes.
QRgb centre(const QImage &img) { return img.pixel(16, 16) | 0; }

// Creates missing parent folders and replaces an existing file. A fixture that can't be written in
// full ends the whole run, since later failures would mislead. The file is closed on return, and
// the path is handed back so that a call can be used directly as an argument.
QString writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray svg(const char *fill, int w = 32, int h = 32)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
        .arg(w)
        .arg(h)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// Lists the given folders and writes a section for each. The size of a fixed folder is the part of
// its name before the first "x": "48x48/apps" gives 48. Names starting with "scalable" get a size
// range of 8 to 512 instead.
QByteArray indexTheme(const QString &name, const QString &inherits, const QStringList &dirs)
{
    QByteArray b = "[Icon Theme]\nName=" + name.toUtf8() + "\n";
    if (!inherits.isEmpty())
        b += "Inherits=" + inherits.toUtf8() + "\n";
    b += "Directories=" + dirs.join(u',').toUtf8() + "\n\n";
    for (const QString &d : dirs) {
        b += "[" + d.toUtf8() + "]\n";
        if (d.startsWith(QLatin1String("scalable")))
            b += "Size=64\nMinSize=8\nMaxSize=512\nType=Scalable\n\n";
        else
            b += "Size=" + d.section(u'x', 0, 0).toUtf8() + "\nType=Fixed\n\n";
    }
    return b;
}

bool svgAvailable() { return QImageReader::supportedImageFormats().contains("svg"); }

// Densely dashed wide strokes: each path costs the renderer thousands of dashes, so that
// rendering paths of them unbounded takes far longer than the time limit.
QByteArray dashedSvg(int paths)
{
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                     "viewBox=\"0 0 1000 1000\"><g stroke=\"black\" fill=\"none\" "
                     "stroke-width=\"600\" stroke-dasharray=\"0.05\">";
    // The fixed seed keeps the amount of work the same from run to run.
    QRandomGenerator random(7);
    for (int i = 0; i < paths; ++i)
        out += "<path d=\"M" + QByteArray::number(random.bounded(1000)) + ' '
               + QByteArray::number(random.bounded(1000)) + " L"
               + QByteArray::number(random.bounded(1000)) + ' '
               + QByteArray::number(random.bounded(1000)) + "\"/>";
    return out + "</g></svg>";
}

} // namespace

// Qt Test runs the slots in the order of declaration, calls a _data slot before the test of that
// name, and init() before each data row. The tests share the folder tree made in initTestCase(),
// so one that changes it has to put it back, as themeFolderChangesAreSeen() and
// programThatAppearsLater() do.
class IconSourceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dibDecoding_data();
    void dibDecoding();
    void dibTransparency_data();
    void dibTransparency();
    void iconFiles_data();
    void iconFiles();
    void executables_data();
    void executables();
    void damagedFiles_data();
    void damagedFiles();
    void randomDamage_data();
    void randomDamage();
    void filesOnDisk_data();
    void filesOnDisk();
    void themeNames_data();
    void themeNames();
    void inheritedThemes();
    void programIcons();
    void hostileSvgGivesNoIconInTime();
    void svgResultsAreKeptForTheRun();
    void themeFolderChangesAreSeen();
    void programThatAppearsLater();

private:
    QTemporaryDir m_tmp;
    QString m_icons, m_pixmaps, m_apps;
};

void IconSourceTest::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_icons = m_tmp.filePath("icons");
    m_pixmaps = m_tmp.filePath("pixmaps");
    m_apps = m_tmp.filePath("applications");
    const QStringList dirs{"16x16/apps", "32x32/apps", "48x48/apps", "scalable/apps"};
    writeFile(m_icons + "/hicolor/index.theme", indexTheme("Hicolor", QString(), dirs));
    // The 32 x 32 file is red and the 16 x 16 one yellow, so a yellow result would show that the
    // wrong size was taken. beta works the same way with 48 and 16 pixels.
    writeFile(m_icons + "/hicolor/32x32/apps/alpha.png", png(solid(32, 32, Red)));
    writeFile(m_icons + "/hicolor/16x16/apps/alpha.png", png(solid(16, 16, Yellow)));
    writeFile(m_icons + "/hicolor/48x48/apps/beta.png", png(solid(48, 48, Green)));
    writeFile(m_icons + "/hicolor/16x16/apps/beta.png", png(solid(16, 16, Yellow)));
    writeFile(m_icons + "/hicolor/16x16/apps/gamma.png", png(solid(16, 16, Magenta)));
    writeFile(m_icons + "/hicolor/scalable/apps/delta.svg", svg("#1e28d2"));
    // A folder the description does not name is not searched.
    writeFile(m_icons + "/hicolor/24x24/apps/unlisted.png", png(solid(24, 24, Red)));

    writeFile(m_icons + "/child/index.theme", indexTheme("Child", "parent", {"32x32/apps"}));
    writeFile(m_icons + "/child/32x32/apps/alpha.png", png(solid(32, 32, Blue)));
    // Names child as a parent again, which closes a circle, and hicolor after it.
    writeFile(m_icons + "/parent/index.theme", indexTheme("Parent", "child,hicolor", {"32x32/apps"}));
    writeFile(m_icons + "/parent/32x32/apps/epsilon.png", png(solid(32, 32, Magenta)));

    QVERIFY(QDir().mkpath(m_pixmaps));
    QVERIFY(solid(32, 32, Green).save(m_pixmaps + "/zeta.xpm", "XPM"));

    // The icon has to be found for "frobnicate" alone, so the folder, the option and the %U of the
    // Exec line must be left out of the comparison.
    writeFile(m_apps + "/frob.desktop",
              "[Desktop Entry]\nType=Application\nName=Frob\nExec=/opt/tools/bin/frobnicate --x %U\nIcon=alpha\n");
    // The program stands behind env and a variable assignment and is in quotes. Its icon is an
    // absolute path and not a theme name.
    writeFile(m_apps + "/sub/widget.desktop",
              "# comment\n[Desktop Entry]\nType=Application\nExec=env LANG=C \"widget\" %f\nIcon="
                  + m_tmp.filePath("pictures/widget.png").toUtf8() + "\n");
    writeFile(m_tmp.filePath("pictures/widget.png"), png(solid(32, 32, Yellow)));
    writeFile(m_apps + "/hidden.desktop",
              "[Desktop Entry]\nType=Application\nExec=hiddenprog\nIcon=alpha\nHidden=true\n");
    writeFile(m_apps + "/withext.desktop", "[Desktop Entry]\nType=Application\nExec=shower\nIcon=beta.png\n");
    writeFile(m_apps + "/link.desktop", "[Desktop Entry]\nType=Link\nURL=x\nExec=linked\nIcon=alpha\n");
    // The action group comes first and has an existing icon, while the main group's icon doesn't
    // exist. A reader that mixed up the groups would return magenta for one of the two programs.
    writeFile(m_apps + "/other.desktop",
              "[Desktop Action x]\nExec=actionprog\nIcon=gamma\n[Desktop Entry]\nType=Application\nExec=otherprog\nIcon=missing-icon\n");
}

void IconSourceTest::cleanupTestCase()
{
    setIconSearchPaths({});
}

// The theme name and the search paths outlive a test, and inheritedThemes() changes both. Setting
// them again before each test keeps the order of the tests from mattering.
void IconSourceTest::init()
{
    QIcon::setThemeName(QString());
    setIconSearchPaths({m_icons, m_pixmaps});
    setDesktopEntrySearchPaths({m_apps});
}

void IconSourceTest::dibDecoding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("colours");
    // Odd widths make every row end in padding.
    QTest::newRow("1 bit") << 13 << 7 << 1 << 1;
    // Black takes one palette entry, so 15 is the most a 4-bit picture can hold. Values above 256
    // make pattern() switch to its other formula, which suits the depths without a palette.
    QTest::newRow("4 bits") << 5 << 9 << 4 << 15;
    QTest::newRow("8 bits") << 7 << 3 << 8 << 200;
    QTest::newRow("24 bits") << 5 << 4 << 24 << 1000;
    QTest::newRow("32 bits without alpha") << 3 << 5 << 32 << 1000;
    QTest::newRow("33 pixels wide") << 33 << 2 << 1 << 1;
}

void IconSourceTest::dibDecoding()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QFETCH(int, colours);
    const QImage expected = pattern(width, height, colours);
    const QImage img = decodeIconImage(dib(expected, bits));
    QCOMPARE(img.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb want = expected.pixel(x, y), got = img.pixel(x, y);
            // For transparent pixels the alpha value alone is compared, as their colour is not
            // part of what the bitmap promises. The others must match exactly, alpha included.
            if (qAlpha(want) == 0)
                QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("pixel %1,%2 should be clear").arg(x).arg(y)));
            else
                QVERIFY2(got == want, qPrintable(QStringLiteral("pixel %1,%2: %3 for %4")
                                                     .arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16)));
        }
    }
}

void IconSourceTest::dibTransparency_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("cornerAlpha");
    QTest::addColumn<int>("centreAlpha");
    QImage half = solid(4, 4, Red);
    // An alpha of 128 can't be expressed by the one-bit mask, so getting it back shows that the
    // alpha channel was used.
    half.setPixel(2, 2, qRgba(qRed(Red), qGreen(Red), qBlue(Red), 128));
    QByteArray noMask = dib(half, 32, true, false);
    QTest::newRow("alpha channel") << dib(half, 32, true) << 0 << 128;
    QTest::newRow("alpha channel, mask missing") << noMask << 0 << 128;
    QTest::newRow("no alpha: mask") << dib(solid(4, 4, Red), 32) << 0 << 255;
    // With zero alpha throughout and no mask there is nothing to say what is transparent, so the
    // picture is expected fully opaque, the corner included.
    QTest::newRow("32 bits, neither alpha nor mask") << dib(solid(4, 4, Red), 32, false, false) << 255 << 255;
}

void IconSourceTest::dibTransparency()
{
    QFETCH(QByteArray, data);
    QFETCH(int, cornerAlpha);
    QFETCH(int, centreAlpha);
    const QImage img = decodeIconImage(data);
    QCOMPARE(img.size(), QSize(4, 4));
    QCOMPARE(qAlpha(img.pixel(0, 0)), cornerAlpha);
    QCOMPARE(qAlpha(img.pixel(2, 2)), centreAlpha);
    QCOMPARE(img.pixel(1, 1), Red);
}

void IconSourceTest::iconFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    // The images of an icon file are sizes of one icon, so the count is 1 however many there are.
    QTest::addColumn<int>("count");
    QTest::addColumn<QRgb>("colour"); // 0: no icon
    QTest::newRow("one 32 x 32 image") << ico({dibImage(32, 32, 8, Red)}) << 1 << Red;
    // The exact size wins over the 64 x 64 image, although that one has more colours than the red
    // one.
    QTest::newRow("32 x 32 among others")
        << ico({dibImage(16, 16, 4, Yellow), dibImage(48, 48, 24, Green), dibImage(32, 32, 4, Red),
                dibImage(64, 64, 32, Blue)})
        << 1 << Red;
    QTest::newRow("more colours preferred")
        << ico({dibImage(32, 32, 4, Yellow), dibImage(32, 32, 24, Red), dibImage(32, 32, 8, Green)}) << 1 << Red;
    // 24 and 40 are both 8 pixels away from 32, so this settles the tie in favour of the larger.
    QTest::newRow("nearest: larger before smaller")
        << ico({dibImage(24, 24, 8, Yellow), dibImage(40, 40, 8, Green), dibImage(16, 16, 8, Blue)}) << 1 << Green;
    QTest::newRow("only 16 x 16, stretched") << ico({dibImage(16, 16, 1, Magenta)}) << 1 << Magenta;
    QTest::newRow("PNG image") << ico({pngImage(32, 32, Blue)}) << 1 << Blue;
    QTest::newRow("256 x 256 PNG") << ico({pngImage(256, 256, Green)}) << 1 << Green;
    QTest::newRow("unreadable best image: next one")
        << ico({{32, 32, 32, QByteArray(100, 'x')}, dibImage(48, 48, 8, Green)}) << 1 << Green;
    // The count is still 1: it comes from the directory and doesn't depend on an image being
    // decodable.
    QTest::newRow("no image decodes") << ico({{32, 32, 32, QByteArray(100, 'x')}}) << 1 << QRgb(0);
}

void IconSourceTest::iconFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(QRgb, colour);
    const BufferSource src(data);
    QCOMPARE(containerOf(src), Container::Ico);
    QCOMPARE(iconCount(src), count);
    const QImage img = iconImage(src, 0);
    QCOMPARE(img.isNull(), colour == 0);
    if (colour) {
        // Whatever size was stored, the result is scaled to 32 x 32; the rows with 16, 40, 48 and
        // 256 pixels depend on it.
        QCOMPARE(img.size(), QSize(32, 32));
        QCOMPARE(centre(img), colour);
    }
    QVERIFY(iconImage(src, 1).isNull());
    QVERIFY(iconImage(src, -1).isNull());
}

void IconSourceTest::executables_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("kind");
    QTest::newRow("PE32") << pe(threeGroups()).bytes << int(Container::Pe);
    QTest::newRow("PE32+") << pe(threeGroups(), true).bytes << int(Container::Pe);
    // The shifts give units of 16, 512 and 1 byte.
    QTest::newRow("NE, shift 4") << ne(threeGroups(), 4).bytes << int(Container::Ne);
    QTest::newRow("NE, shift 9") << ne(threeGroups(), 9).bytes << int(Container::Ne);
    QTest::newRow("NE, shift 0") << ne(threeGroups(), 0).bytes << int(Container::Ne);
}

void IconSourceTest::executables()
{
    QFETCH(QByteArray, data);
    QFETCH(int, kind);
    const BufferSource src(data);
    QCOMPARE(int(containerOf(src)), kind);
    QCOMPARE(iconCount(src), 3);
    // Group 0 offers 16, 32 and 48 pixels and gives its 32; groups in stored order.
    const QRgb expected[] = {Red, Green, Blue};
    for (int i = 0; i < 3; ++i) {
        const QImage img = iconImage(src, i);
        QCOMPARE(img.size(), QSize(32, 32));
        QCOMPARE(centre(img), expected[i]);
        // The three icons carry their transparency differently: group 0 in the mask of an 8-bit
        // bitmap, group 1 in the mask of a 32-bit bitmap with empty alpha, group 2 in the PNG's
        // alpha channel.
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    }
    QVERIFY(iconImage(src, 3).isNull());
    QVERIFY(iconImage(src, -1).isNull());
}

void IconSourceTest::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("readable"); // which icons still read, by index

    // The patches below count on this layout: the image count at 4, the entry's data size at 14
    // and its offset at 18, and the bitmap at 22. Inside the bitmap, width is at 4, height at 8,
    // depth at 14, compression at 16 and the colour count at 32.
    const QByteArray good = ico({dibImage(32, 32, 8, Red)});
    // Takes the array by value, so the good file stays unchanged for the next row.
    auto patched = [](QByteArray b, qsizetype at, quint32 v, int width = 4) {
        if (width == 2)
            put16(b, at, v);
        else
            put32(b, at, v);
        return b;
    };
    QTest::newRow("ico: 3 bytes") << good.left(3) << 0 << "";
    QTest::newRow("ico: no images") << patched(good, 4, 0, 2) << 0 << "";
    // 65535 entries of 16 bytes don't fit in the file, so the directory itself is refused and the
    // count is 0. Where the directory is sound and just the image is bad, as in the rows that
    // follow, the count stays 1.
    QTest::newRow("ico: 65535 images claimed") << patched(good, 4, 0xffff, 2) << 0 << "";
    QTest::newRow("ico: image offset past the end") << patched(good, 18, 0x7fffff00) << 1 << "";
    QTest::newRow("ico: image size past the end") << patched(good, 14, 0xfffffff0) << 1 << "";
    // The directory agrees with the shortened images, so the image itself must notice.
    const QByteArray image = dib(solid(32, 32, Red), 8);
    auto icoOf = [](const QByteArray &data) { return ico({{32, 32, 8, data}}); };
    // The full image has 40 header bytes, 1024 of palette, 1024 of pixels and 128 of mask, 2216 in
    // all. This keeps 100 bytes of pixels; the next rows drop the last mask row of 4 bytes, and
    // leave 25 of the 256 palette entries.
    QTest::newRow("ico: pixels cut") << icoOf(image.left(40 + 1024 + 100)) << 1 << "";
    QTest::newRow("ico: mask cut") << icoOf(image.left(image.size() - 4)) << 1 << "";
    QTest::newRow("ico: palette cut") << icoOf(image.left(40 + 100)) << 1 << "";
    QTest::newRow("ico: header cut") << icoOf(image.left(30)) << 1 << "";
    QTest::newRow("ico: header size huge") << patched(good, 22, 0x7fffffff) << 1 << "";
    QTest::newRow("ico: width 0") << patched(good, 22 + 4, 0) << 1 << "";
    QTest::newRow("ico: width 100000") << patched(good, 22 + 4, 100000) << 1 << "";
    QTest::newRow("ico: negative height") << patched(good, 22 + 8, quint32(-64)) << 1 << "";
    QTest::newRow("ico: 7 bits per pixel") << patched(good, 22 + 14, 7, 2) << 1 << "";
    QTest::newRow("ico: compressed") << patched(good, 22 + 16, 1) << 1 << "";
    QTest::newRow("ico: 70000 palette colours") << patched(good, 22 + 32, 70000) << 1 << "";
    const QByteArray pngIco = ico({pngImage(32, 32, Blue)});
    // A PNG has its width at byte 16, high byte first, while put32() writes the low byte first.
    // The value is therefore swapped beforehand, giving 00 00 ea 60 in the file.
    QTest::newRow("ico: PNG 60000 pixels wide") << patched(pngIco, 22 + 16, qToBigEndian<quint32>(60000)) << 1 << "";
    QTest::newRow("ico: PNG cut") << pngIco.left(pngIco.size() - 20) << 1 << "";

    const Layout p = pe(threeGroups());
    QTest::newRow("pe: cut in the headers") << p.bytes.left(0x100) << 0 << "";
    QTest::newRow("pe: cut in the resources") << p.bytes.left(p.rootDir + 40) << 0 << "";
    // The first group's data is 6 + 3 * 14 = 48 bytes, so the cut falls exactly behind it. The
    // directories survive and still count three groups, but the data of the other two is gone.
    // Cutting at 40, in the next row, damages the first group as well.
    QTest::newRow("pe: cut after the first group") << p.bytes.left(p.firstGroupData + 48) << 3 << "0";
    QTest::newRow("pe: cut in the first group") << p.bytes.left(p.firstGroupData + 40) << 3 << "";
    QTest::newRow("pe: new header past the end") << patched(p.bytes, 0x3c, 0x7ffffff0) << 0 << "";
    QTest::newRow("pe: no sections") << patched(p.bytes, p.sectionCount, 0, 2) << 0 << "";
    QTest::newRow("pe: 65535 sections") << patched(p.bytes, p.sectionCount, 0xffff, 2) << 0 << "";
    QTest::newRow("pe: resources outside every section") << patched(p.bytes, p.resourceRva, 0x90000) << 0 << "";
    QTest::newRow("pe: no resources") << patched(p.bytes, p.resourceRva, 0) << 0 << "";
    QTest::newRow("pe: section size past the end") << patched(p.bytes, p.rawSize, 0xfffffff0) << 3 << "012";
    QTest::newRow("pe: 65535 root entries") << patched(p.bytes, p.rootDir + 14, 0xffff, 2) << 0 << "";
    // A target with nothing but the high bit set is the directory at offset 0, the root. Its two
    // entries are then counted as groups, neither of which yields an icon, and the reader must not
    // go round in circles.
    QTest::newRow("pe: type directory is the root")
        << patched(p.bytes, p.groupTypeEntry + 4, 0x80000000u) << 2 << "";
    QTest::newRow("pe: type directory past the end")
        << patched(p.bytes, p.groupTypeEntry + 4, 0x80fffff0u) << 0 << "";
    // The first data entry belongs to the yellow 16 x 16 image. Group 0 is expected to remain
    // readable through its 32 x 32 one.
    QTest::newRow("pe: icon data past the end") << patched(p.bytes, p.firstDataEntry, 0x7ffffff0) << 3 << "012";
    QTest::newRow("pe: icon data size huge") << patched(p.bytes, p.firstDataEntry + 4, 0xffffffff) << 3 << "012";
    QTest::newRow("pe: group of 65535 images") << patched(p.bytes, p.firstGroupData + 4, 0xffff, 2) << 3 << "12";
    // The ids are at byte 12 of each 14-byte entry, behind the 6-byte header. Those of the first
    // and second image are replaced by 98 and 99, while the file has icons 1 to 6.
    QTest::newRow("pe: group names a missing icon")
        << patched(patched(p.bytes, p.firstGroupData + 6 + 14 + 12, 99, 2), p.firstGroupData + 6 + 12, 98, 2)
        << 3 << "012"; // the 48 x 48 image is left
    QTest::newRow("pe: group of no images") << patched(p.bytes, p.firstGroupData + 4, 0, 2) << 3 << "12";

    const Layout n = ne(threeGroups());
    QTest::newRow("ne: cut in the table") << n.bytes.left(n.neTable + 20) << 0 << "";
    // The table's position and its end are fields of the NE header, which starts at 0x40.
    QTest::newRow("ne: table past the end") << patched(n.bytes, 0x40 + 0x24, 0xfff0, 2) << 0 << "";
    QTest::newRow("ne: shift 30") << patched(n.bytes, n.neTable, 30, 2) << 0 << "";
    QTest::newRow("ne: table cut, no end given") << patched(n.bytes, 0x40 + 0x26, 0, 2).left(n.neTable + 60) << 0 << "";
    // The first type block starts behind the 2-byte shift, and its count behind the 2-byte type,
    // hence 4.
    QTest::newRow("ne: 65535 resources of a type") << patched(n.bytes, n.neTable + 4, 0xffff, 2) << 0 << "";
    QTest::newRow("ne: icon past the end") << patched(n.bytes, n.neFirstIcon, 0xffff, 2) << 3 << "012";
    // The icons of group 0 come first in the data, so a cut at the end hits the later groups.
    // Their entries are still in the table, which keeps the count at 3.
    QTest::newRow("ne: cut in the icons") << n.bytes.left(n.bytes.size() - 600) << 3 << "0";
}

void IconSourceTest::damagedFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(QString, readable);
    const BufferSource src(data);
    QCOMPARE(iconCount(src), count);
    // Index 0 is asked for even when the count is 0, to check that a file without icons gives a
    // null image.
    for (int i = 0; i < std::max(count, 1); ++i)
        QCOMPARE(!iconImage(src, i).isNull(), readable.contains(QString::number(i)));
}

void IconSourceTest::randomDamage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("ico") << ico({dibImage(16, 16, 4, Yellow), dibImage(32, 32, 8, Red), pngImage(48, 48, Blue)});
    QTest::newRow("pe") << pe(threeGroups()).bytes;
    QTest::newRow("pe32+") << pe(threeGroups(), true).bytes;
    QTest::newRow("ne") << ne(threeGroups()).bytes;
}

void IconSourceTest::randomDamage()
{
    QFETCH(QByteArray, data);
    // The seed is fixed, so a round that fails does so again with the same bytes and can be
    // examined. The 400 rounds give 100 to each of the four kinds of damage.
    QRandomGenerator rng(0x5eed);
    for (int round = 0; round < 400; ++round) {
        QByteArray b = data;
        switch (round % 4) {
        case 0:
            // bounded(n) gives 0 to n - 1, so the file may become empty here but never stays
            // whole.
            b.truncate(rng.bounded(int(b.size())));
            break;
        case 1: // bytes flipped, most of them in the headers and directories
            for (int i = 0, n = 1 + rng.bounded(8); i < n; ++i) {
                // Odd turns reach into the whole file, even ones stay within the first 0x300
                // bytes.
                const int at = rng.bounded(std::min<int>(int(b.size()), i % 2 ? int(b.size()) : 0x300));
                b[at] = char(b[at] ^ (1 << rng.bounded(8)));
            }
            break;
        case 2: // whole fields overwritten with large values
            for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i) {
                // Stops 4 bytes before the end, because put32() needs the whole field inside the
                // array.
                const int at = rng.bounded(std::min<int>(int(b.size()) - 4, 0x400));
                // About half the values lie between 0xffffffc0 and 0xffffffff, where adding an
                // offset or a size overflows 32 bits; the others are arbitrary.
                put32(b, at, rng.bounded(2) ? 0xffffffffu - rng.bounded(64) : rng.generate());
            }
            break;
        default:
            // Leaves at least one byte, which the next line needs to have something to overwrite.
            b.truncate(1 + rng.bounded(int(b.size()) - 1));
            b[rng.bounded(int(b.size()))] = char(rng.generate());
        }
        const BufferSource src(b);
        const int n = iconCount(src);
        QVERIFY(n >= 0);
        // Starts one below the first index and, for up to 4 icons, ends one past the last. The cap
        // keeps a damaged file that claims thousands of icons from taking long.
        for (int i = -1; i <= std::min(n, 4); ++i) {
            const QImage img = iconImage(src, i);
            QVERIFY(img.isNull() || img.size() == QSize(32, 32));
        }
    }
}

void IconSourceTest::filesOnDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRgb>("colour"); // 0: no icon

    QTest::newRow("ico") << "a.ico" << ico({dibImage(32, 32, 8, Red)}) << 1 << 0 << Red;
    // The type must be told from the content, as the name says nothing.
    QTest::newRow("ico named .dat") << "icon.dat" << ico({dibImage(32, 32, 8, Red)}) << 1 << 0 << Red;
    QTest::newRow("exe, icon 2") << "prog.exe" << pe(threeGroups()).bytes << 3 << 2 << Blue;
    QTest::newRow("icon library, icon 1") << "lib.icl" << ne(threeGroups()).bytes << 3 << 1 << Green;
    // The DOS header points to 0x40, where there are just zeros and so neither a PE nor an NE
    // signature.
    QTest::newRow("exe without resources") << "plain.exe" << dosHeader(0x40) + QByteArray(64, '\0') << 0 << 0
                                           << QRgb(0);
    QTest::newRow("png") << "p.png" << png(solid(32, 32, Green)) << 1 << 0 << Green;
    QTest::newRow("png, index 1") << "p.png" << png(solid(32, 32, Green)) << 1 << 1 << QRgb(0);
    QTest::newRow("png, wide") << "w.png" << png(solid(64, 16, Yellow)) << 1 << 0 << Yellow;
    // Unlike icon files, a picture that can't be used counts as 0 icons and not as 1.
    QTest::newRow("png 5000 pixels wide") << "big.png" << png(solid(5000, 2, Yellow)) << 0 << 0 << QRgb(0);
    QTest::newRow("png cut") << "cut.png" << png(solid(32, 32, Green)).left(60) << 0 << 0 << QRgb(0);
    QTest::newRow("svg") << "s.svg" << svg("#14c828") << 1 << 0 << Green;
    QTest::newRow("svg broken") << "b.svg" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")
                                << 0 << 0 << QRgb(0);
    // The length is given because of the zero bytes in the literal: ten of gzip header and the
    // four of "<svg" make 14. The row expects no icon with or without the SVG plugin, so
    // filesOnDisk() doesn't skip it.
    QTest::newRow("compressed svg") << "c.svgz" << QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03<svg", 14)
                                    << 0 << 0 << QRgb(0);
    QTest::newRow("text file") << "notes.txt" << QByteArray("just text\n") << 0 << 0 << QRgb(0);
    QTest::newRow("empty file") << "empty.ico" << QByteArray() << 0 << 0 << QRgb(0);
    QTest::newRow("desktop entry, theme name")
        << "a.desktop" << QByteArray("[Desktop Entry]\nName=A\nIcon=alpha\nExec=a\n") << 1 << 0 << Red;
    QTest::newRow("desktop entry, name with extension")
        << "b.desktop" << QByteArray("[Desktop Entry]\nIcon=beta.png\n") << 1 << 0 << Green;
    QTest::newRow("desktop entry, icon of another group only")
        << "c.desktop" << QByteArray("[Desktop Entry]\nName=C\n[Other]\nIcon=alpha\n") << 0 << 0 << QRgb(0);
    QTest::newRow("desktop entry, missing icon")
        << "d.desktop" << QByteArray("[Desktop Entry]\nIcon=no-such-icon\n") << 0 << 0 << QRgb(0);
    // filesOnDisk() puts the path of the entry itself in place of @SELF@. Following Icon= from
    // there leads back to the same file, and the lookup has to end without an icon.
    QTest::newRow("desktop entry naming itself")
        << "self.desktop" << QByteArray("[Desktop Entry]\nIcon=@SELF@\n") << 0 << 0 << QRgb(0);
}

void IconSourceTest::filesOnDisk()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QRgb, colour);
    if (name.endsWith(QLatin1String(".svg")) && !svgAvailable())
        QSKIP("Qt's SVG image plugin is not installed");
    const QString path = m_tmp.filePath("files/" + name);
    writeFile(path, QByteArray(data).replace("@SELF@", path.toUtf8()));
    QCOMPARE(iconCount(path), count);
    const QIcon icon = iconFromFile(path, index);
    QCOMPARE(icon.isNull(), colour == 0);
    if (colour) {
        // The icon offers exactly one size, even for the 64 x 16 picture.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        QCOMPARE(centre(icon.pixmap(32, 32).toImage()), colour);
    }
}

void IconSourceTest::themeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("colour"); // 0: no icon

    QTest::newRow("32 x 32 folder") << "alpha" << Red;
    QTest::newRow("nearest size: 48 before 16") << "beta" << Green;
    QTest::newRow("only 16 x 16") << "gamma" << Magenta;
    QTest::newRow("scalable") << "delta" << Blue;
    QTest::newRow("plain picture of the pixmaps folder") << "zeta" << Green;
    QTest::newRow("folder the theme does not list") << "unlisted" << QRgb(0);
    // epsilon is in the parent theme, which isn't searched here: init() has cleared the theme
    // name, and hicolor doesn't inherit it.
    QTest::newRow("icon of another theme only") << "epsilon" << QRgb(0);
    QTest::newRow("unknown") << "nothing-here" << QRgb(0);
    QTest::newRow("a path is not a name") << "../hicolor/32x32/apps/alpha" << QRgb(0);
    // Programs: the desktop entry whose Exec names them, else their own name.
    QTest::newRow("program of a desktop entry") << "frobnicate" << Red;
    QTest::newRow("program after env, quoted") << "widget" << Yellow;
    QTest::newRow("entry's icon with extension") << "shower" << Green;
    QTest::newRow("hidden entry") << "hiddenprog" << QRgb(0);
    QTest::newRow("not an application") << "linked" << QRgb(0);
    QTest::newRow("only an action names it") << "actionprog" << QRgb(0);
    QTest::newRow("entry's icon missing") << "otherprog" << QRgb(0);
    QTest::newRow("program path, existing") << "@BIN@/frobnicate" << Red;
    // The desktop entry for "frobnicate" is there, but a path counts only when the file exists;
    // compare the row above.
    QTest::newRow("program path, missing") << "/nowhere/frobnicate" << QRgb(0);
    QTest::newRow("Windows program") << "CALC.EXE" << QRgb(0);
    QTest::newRow("empty") << "" << QRgb(0);
}

void IconSourceTest::themeNames()
{
    QFETCH(QString, name);
    QFETCH(QRgb, colour);
    if ((name == QLatin1String("delta")) && !svgAvailable())
        QSKIP("Qt's SVG image plugin is not installed");
    const QString bin = m_tmp.filePath("bin");
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // \x7f. The file is then marked executable.
    QFile exe(writeFile(bin + "/frobnicate", "\x7f" "ELF\2\1\1"));
    exe.setPermissions(exe.permissions() | QFile::ExeOwner);
    name.replace("@BIN@", bin);
    QCOMPARE(iconCount(name), colour ? 1 : 0);
    const QImage img = iconImageFromFile(name, 0);
    QCOMPARE(img.isNull(), colour == 0);
    if (colour)
        QCOMPARE(centre(img), colour);
    QVERIFY(iconImageFromFile(name, 1).isNull());
}

void IconSourceTest::inheritedThemes()
{
    // The current theme before the ones it inherits, hicolor last; the theme list that
    // goes round (child -> parent -> child) ends.
    QIcon::setThemeName(QStringLiteral("child"));
    QCOMPARE(centre(iconImageFromFile("alpha", 0)), Blue);
    QCOMPARE(centre(iconImageFromFile("epsilon", 0)), Magenta);
    // child has no beta; it is reached through parent, which inherits hicolor.
    QCOMPARE(centre(iconImageFromFile("beta", 0)), Green);
    QVERIFY(findThemeIcon("alpha").endsWith("/child/32x32/apps/alpha.png"));
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QCOMPARE(centre(iconImageFromFile("alpha", 0)), Red);

    // Without search folders of our own nothing of the fixture is found.
    setIconSearchPaths({m_tmp.filePath("empty")});
    QCOMPARE(iconCount("alpha"), 0);
    // The desktop entry folder is still set, but the entry's Icon=alpha no longer leads to a file.
    QCOMPARE(iconCount("frobnicate"), 0);
}

// Names are looked up once per run, found or not, until a theme folder changes: an icon
// installed, removed or put in a size folder made meanwhile is seen at the next pass of
// the event loop.
void IconSourceTest::themeFolderChangesAreSeen()
{
    const QString file32 = m_icons + "/hicolor/32x32/apps/late.png";
    QVERIFY(findThemeIcon("late").isEmpty());
    QVERIFY(findThemeIcon("late").isEmpty()); // the miss, kept
    writeFile(file32, png(solid(32, 32, Blue)));
    // Changes are noticed through the event loop. Without this call the miss kept above would
    // still be the answer.
    QCoreApplication::processEvents();
    QCOMPARE(findThemeIcon("late"), file32);
    QCOMPARE(centre(iconImageFromFile("late", 0)), Blue);

    QVERIFY(QFile::remove(file32));
    QCoreApplication::processEvents();
    QVERIFY(findThemeIcon("late").isEmpty());

    // A size folder the description names but that did not exist yet.
    const QString file48 = m_icons + "/hicolor/48x48/apps/later.png";
    QVERIFY(findThemeIcon("later").isEmpty());
    // Takes beta.png of the shared fixture away as well, which is why it is written again at the
    // end.
    QVERIFY(QDir(m_icons + "/hicolor/48x48").removeRecursively());
    QCoreApplication::processEvents();
    QVERIFY(findThemeIcon("later").isEmpty());
    // writeFile() creates 48x48 and apps in one go, so the change has to be noticed from a folder
    // further up that still existed.
    writeFile(file48, png(solid(48, 48, Green)));
    QCoreApplication::processEvents();
    QCOMPARE(findThemeIcon("later"), file48);
    // The fixture as it was.
    QVERIFY(QFile::remove(file48));
    writeFile(m_icons + "/hicolor/48x48/apps/beta.png", png(solid(48, 48, Green)));
    QCoreApplication::processEvents();
    QVERIFY(findThemeIcon("beta").endsWith("/hicolor/48x48/apps/beta.png"));
}

// A program named before any desktop entry or icon names it gets its icon once one does.
void IconSourceTest::programThatAppearsLater()
{
    const QString bin = m_tmp.filePath("laterbin");
    QFile exe(writeFile(bin + "/newtool", "\x7f" "ELF\2\1\1"));
    exe.setPermissions(exe.permissions() | QFile::ExeOwner);
    // Asks for the program by name and by path first, so that both misses are kept and have to be
    // dropped later.
    QCOMPARE(iconCount("newtool"), 0);
    QCOMPARE(iconCount(bin + "/newtool"), 0);

    const QString entry = m_apps + "/newtool.desktop";
    writeFile(entry, "[Desktop Entry]\nType=Application\nExec=newtool\nIcon=gamma\n");
    QCoreApplication::processEvents();
    QCOMPARE(centre(iconImageFromFile("newtool", 0)), Magenta);
    QCOMPARE(centre(iconImageFromFile(bin + "/newtool", 0)), Magenta);
    QVERIFY(QFile::remove(entry));
    QCoreApplication::processEvents();
    QCOMPARE(iconCount("newtool"), 0);

    // A theme icon of the program's own name.
    const QString own = m_pixmaps + "/newtool.xpm";
    // The desktop entry is gone by now, so the icon can only come from the picture that bears the
    // program's name.
    QVERIFY(solid(32, 32, Red).save(own, "XPM"));
    QCoreApplication::processEvents();
    QCOMPARE(centre(iconImageFromFile(bin + "/newtool", 0)), Red);
    QVERIFY(QFile::remove(own));
    QCoreApplication::processEvents();
    QCOMPARE(iconCount(bin + "/newtool"), 0);
}

void IconSourceTest::programIcons()
{
    if (!svgAvailable())
        QSKIP("Qt's SVG image plugin is not installed");
    QList<QImage> images;
    for (int i = 0; i < 3; ++i) {
        const QIcon icon = programIcon(i);
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        images.append(programIconImage(i));
        QCOMPARE(images.last().size(), QSize(32, 32));
    }
    // The three built-in pictures must differ from one another; all three pairs are compared.
    QVERIFY(images[0] != images[1] && images[1] != images[2] && images[0] != images[2]);
    QVERIFY(programIcon(3).isNull());
    QVERIFY(programIcon(-1).isNull());
}

// A picture the renderer would work on for half a minute costs the time limit, and gives
// no icon; asked again, it costs nothing.
void IconSourceTest::hostileSvgGivesNoIconInTime()
{
    if (!svgAvailable())
        QSKIP("no SVG reader");
    const QString path = m_tmp.filePath("pictures/dashed.svg");
    writeFile(path, dashedSvg(20000));
    QElapsedTimer t;
    t.start();
    QVERIFY(iconImageFromFile(path, 0).isNull());
    QVERIFY2(t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
    t.restart();
    // The failed attempt was made through iconImageFromFile(), so a quick answer here also shows
    // that the count uses the same kept result.
    QCOMPARE(iconCount(path), 0);
    QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
}

// Results are kept by path, size and modification time: the same file is not rendered
// again, a changed one is.
void IconSourceTest::svgResultsAreKeptForTheRun()
{
    if (!svgAvailable())
        QSKIP("no SVG reader");
    const QString path = m_tmp.filePath("pictures/kept.svg");
    const QByteArray green = svg("#14c828");
    writeFile(path, green);
    // A time an hour back, set explicitly, can be restored after the file is rewritten. The time
    // of writing would be different at each write.
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
    // The file has to be open for its time to be set. ReadWrite is used because it keeps the
    // contents, where WriteOnly would empty the file.
    const auto setStamp = [&](const QDateTime &when) {
        QFile f(path);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    QVERIFY(setStamp(stamp));
    QCOMPARE(iconCount(path), 1);
    const QImage first = iconImageFromFile(path, 0);
    QCOMPARE(first.size(), QSize(32, 32));
    QCOMPARE(first.pixelColor(16, 16), QColor(Green));

    // Other bytes of the same size and time: still the picture kept.
    QByteArray blue = green;
    blue.replace("#14c828", "#1e28d2");
    QCOMPARE(blue.size(), green.size());
    writeFile(path, blue);
    // Rewriting gave the file a new modification time. With the old one back, path, size and time
    // are the same as before, and a green result can't come from the file, which is blue now.
    QVERIFY(setStamp(stamp));
    QCOMPARE(iconImageFromFile(path, 0).pixelColor(16, 16), QColor(Green));

    // A new time: rendered anew.
    QVERIFY(setStamp(stamp.addSecs(10)));
    QCOMPARE(iconImageFromFile(path, 0).pixelColor(16, 16), QColor(Blue));
}

// The .moc file is included at the end because the Q_OBJECT class is declared in this source file
// and not in a header; its generated code needs the class definition above.
QTEST_MAIN(IconSourceTest)
#include "tst_iconsource.moc"
