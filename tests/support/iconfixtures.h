#pragma once
// Icon files made in memory for tests and benchmarks: .ico files and Windows PE
// executables with one icon group per colour.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace iconfixtures {

inline void add16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

inline void add32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

inline void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
inline void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// A 32 x 32 picture of 32 bits per pixel with its mask, as icon resources hold it.
inline QByteArray dib32(quint32 colour)
{
    QByteArray b;
    add32(b, 40);
    add32(b, 32);
    add32(b, 64);
    add16(b, 1);
    add16(b, 32);
    for (int i = 0; i < 6; ++i)
        add32(b, 0);
    for (int i = 0; i < 32 * 32; ++i)
        add32(b, colour | 0xff000000u);
    b.append(32 * 4, '\0'); // mask: all opaque
    return b;
}

inline void addDirEntry(QByteArray &b, qsizetype size, quint32 last, bool group)
{
    b.append(char(32));
    b.append(char(32));
    b.append('\0');
    b.append('\0');
    add16(b, 1);
    add16(b, 32);
    add32(b, quint32(size));
    if (group)
        add16(b, quint16(last));
    else
        add32(b, last);
}

inline QByteArray icoFile(quint32 colour)
{
    const QByteArray image = dib32(colour);
    QByteArray b;
    add16(b, 0);
    add16(b, 1);
    add16(b, 1);
    addDirEntry(b, image.size(), 6 + 16, false);
    return b + image;
}

// A PE executable with one icon group per colour, each of one 32 x 32 image; the icons
// numbered in broken have a picture that runs past the end of the file.
inline QByteArray peFile(const QList<quint32> &colours, const QList<int> &broken = {})
{
    const int n = int(colours.size());
    const quint32 va = 0x1000, raw = 0x200;
    const quint32 iconType = 16 + 2 * 8, groupType = iconType + 16 + 8 * n;
    const quint32 langs = groupType + 16 + 8 * n;
    const quint32 entries = langs + 24 * (2 * n);
    quint32 data = entries + 16 * (2 * n);
    QByteArray r(data, '\0');
    auto entry = [&](quint32 at, quint32 name, quint32 target) {
        put32(r, at, name);
        put32(r, at + 4, target);
    };
    put16(r, 14, 2);
    entry(16, 3, 0x80000000u | iconType);
    entry(24, 14, 0x80000000u | groupType);
    put16(r, iconType + 14, quint16(n));
    put16(r, groupType + 14, quint16(n));
    for (int i = 0; i < 2 * n; ++i) {
        const bool isIcon = i < n;
        const quint32 lang = langs + 24 * i, dataEntry = entries + 16 * i;
        if (isIcon)
            entry(iconType + 16 + 8 * i, quint32(i + 1), 0x80000000u | lang);
        else
            entry(groupType + 16 + 8 * (i - n), quint32(100 + i - n), 0x80000000u | lang);
        put16(r, lang + 14, 1);
        entry(lang + 16, 0x409, dataEntry);
        QByteArray blob;
        if (isIcon) {
            blob = dib32(colours.at(i));
        } else {
            add16(blob, 0);
            add16(blob, 1);
            add16(blob, 1);
            addDirEntry(blob, dib32(0).size(), quint32(i - n + 1), true);
        }
        put32(r, dataEntry, va + data);
        put32(r, dataEntry + 4, isIcon && broken.contains(i) ? 0x7ffffff0u : quint32(blob.size()));
        r += blob;
        while (r.size() % 4)
            r.append('\0');
        data = quint32(r.size());
    }
    while (r.size() % 0x200)
        r.append('\0');

    QByteArray b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3c, 0x40);
    b += QByteArray("PE\0\0", 4);
    add16(b, 0x14c);
    add16(b, 1);
    add32(b, 0);
    add32(b, 0);
    add32(b, 0);
    add16(b, 224);
    add16(b, 0x2102);
    const qsizetype opt = b.size();
    b.append(224, '\0');
    put16(b, opt, 0x10b);
    put32(b, opt + 92, 16);
    put32(b, opt + 96 + 16, va);
    put32(b, opt + 96 + 20, quint32(r.size()));
    b += QByteArray(".rsrc\0\0\0", 8);
    add32(b, quint32(r.size()));
    add32(b, va);
    add32(b, quint32(r.size()));
    add32(b, raw);
    b.append(16, '\0');
    b.resize(raw, '\0');
    return b + r;
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Menu entry lines "i=Entry i|prog.exe||1|file|index" for count entries whose icons are, by
// turns, an icon file and an executable of three icons, both made in folder.
inline QByteArray iconEntryLines(const QString &folder, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        QString file;
        int index = 0;
        if (i % 2 == 0) {
            file = folder + QStringLiteral("/icon%1.ico").arg(i);
            writeFile(file, icoFile(0x102030u * quint32(i + 1)));
        } else {
            file = folder + QStringLiteral("/prog%1.exe").arg(i);
            writeFile(file, peFile({0xff0000u, 0x00ff00u, 0x0000ffu}));
            index = i % 3;
        }
        lines += QByteArray::number(i) + "=Entry " + QByteArray::number(i) + "|prog.exe||1|"
            + file.toUtf8() + "|" + QByteArray::number(index) + "\n";
    }
    return lines;
}

} // namespace iconfixtures
