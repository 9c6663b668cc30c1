/*
 * Finds icons in icon files and in PE or NE executables and turns one into a picture of IconSize.
 * containerOf() judges the headers; iconCount() and iconImage() then read an icon file's directory
 * or fill an IconResources from the executable. Both paths sort the listed images with
 * byPreference(), try them through decodeIconImage() and pass the first that decodes to
 * fitToIconSize(). Nothing is cached between calls, so the headers are parsed anew each time. PE
 * references stay unresolved until IconResources::resolve() asks the reader, which holds a
 * reference to the ByteSource and must not outlive it.
 */
#include "platform/iconformats.h"

#include <QHash>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>

namespace IconFormats {

namespace {

// Limits that keep a hostile file from making us read or allocate much.
constexpr qint64 MaxImageBytes = 8 * 1024 * 1024; // one stored icon image
constexpr int MaxImageSide = 1024;                 // width or height of one image
constexpr int MaxDirectoryEntries = 4096;          // entries of one resource directory
constexpr int MaxSections = 96;                    // PE section table
constexpr int MaxNeTypes = 256;                    // NE resource types
constexpr int MaxCandidates = 16;                  // images tried for one icon

// A group resource only lists its images; the images are separate RtIcon resources that the group
// names by id.
constexpr quint16 RtIcon = 3;
constexpr quint16 RtGroupIcon = 14;

// Bytes [at, at + n) of b, or null when they are not all inside it. The callers check
// their sizes already; the check here also lets the compiler see the bound.
const uchar *bytesAt(const QByteArray &b, qint64 at, qint64 n)
{
    // Comparing at with size - n, after n is known to fit, avoids the overflow that at + n could
    // give.
    if (at < 0 || n > b.size() || at > b.size() - n)
        return nullptr;
    return reinterpret_cast<const uchar *>(b.constData()) + at;
}

// Bytes outside b read as 0, just like a stored zero. Where the difference matters, check the size
// first or use readU16().
quint16 le16(const QByteArray &b, qint64 at)
{
    const uchar *p = bytesAt(b, at, 2);
    return p ? quint16(p[0] | (p[1] << 8)) : 0;
}

quint32 le32(const QByteArray &b, qint64 at)
{
    const uchar *p = bytesAt(b, at, 4);
    if (!p)
        return 0;
    // Each byte is widened before the shift; as a plain int, a high byte of 0x80 or more shifted
    // by 24 would overflow.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint32 be32(const QByteArray &b, qint64 at)
{
    const uchar *p = bytesAt(b, at, 4);
    if (!p)
        return 0;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// On failure v keeps its old value.
bool readU16(const ByteSource &s, qint64 at, quint16 &v)
{
    const QByteArray b = s.read(at, 2);
    if (b.size() != 2)
        return false;
    v = le16(b, 0);
    return true;
}

bool readU32(const ByteSource &s, qint64 at, quint32 &v)
{
    const QByteArray b = s.read(at, 4);
    if (b.size() != 4)
        return false;
    v = le32(b, 0);
    return true;
}

// One image as an icon directory lists it.
struct ImageEntry {
    int width = 0;
    int height = 0;
    int bits = 0;
    quint32 bytes = 0;
    quint32 where = 0; // file offset (icon file) or resource id (icon group)
};

// The caller guarantees a whole entry at this position: 16 bytes in an icon file, 14 in a group.
// The two layouts differ only in the last field, a 32-bit file offset or a 16-bit resource id.
ImageEntry parseImageEntry(const QByteArray &b, qint64 at, bool group)
{
    ImageEntry e;
    // A side is stored in one byte, so 256 is written as 0.
    e.width = uchar(b[at]) ? uchar(b[at]) : 256;
    e.height = uchar(b[at + 1]) ? uchar(b[at + 1]) : 256;
    e.bits = le16(b, at + 6);
    // Without a stored depth it is derived from the colour count: 2 gives 1 bit, 16 gives 4, and
    // anything else, 0 included, counts as 8.
    if (e.bits == 0) {
        const int colours = uchar(b[at + 2]);
        e.bits = colours == 2 ? 1 : colours == 16 ? 4 : 8;
    }
    e.bytes = le32(b, at + 8);
    e.where = group ? le16(b, at + 12) : le32(b, at + 12);
    return e;
}

// The entries in the order they are worth trying: 32 x 32 first, then the nearest size
// (a larger one before an equally near smaller one), more colours before fewer.
QList<ImageEntry> byPreference(QList<ImageEntry> entries)
{
    // For example, 48 x 48 and 16 x 16 are both at distance 32, but the second has smaller = 1 and
    // sorts after the first. The negated depth puts 32 bits before 8.
    auto key = [](const ImageEntry &e) {
        const int distance = std::abs(e.width - IconSize) + std::abs(e.height - IconSize);
        const int smaller = (e.width < IconSize || e.height < IconSize) ? 1 : 0;
        return std::make_tuple(distance, smaller, -e.bits);
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ImageEntry &a, const ImageEntry &b) { return key(a) < key(b); });
    // Cutting after the sort drops the least suitable images, and bounds the decoding work for a
    // directory full of damaged ones.
    if (entries.size() > MaxCandidates)
        entries.resize(MaxCandidates);
    return entries;
}

// The image directory of an icon file; empty when the header or any entry is damaged.
QList<ImageEntry> icoDirectory(const ByteSource &s)
{
    const QByteArray h = s.read(0, 6);
    // The second word is 1 for icons; a cursor file has 2 there and is refused.
    if (h.size() != 6 || le16(h, 0) != 0 || le16(h, 2) != 1)
        return {};
    const int count = le16(h, 4);
    // The count is a 16-bit number, so this reads less than 1 MB at most.
    const QByteArray d = s.read(6, qint64(count) * 16);
    if (count == 0 || d.size() != count * 16)
        return {};
    QList<ImageEntry> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(parseImageEntry(d, qint64(i) * 16, false));
    return out;
}

// The data is a header, a palette, the colour rows and then the mask rows. Positions are worked
// out and checked against the size before any pixel is read, so the loops below index without
// further checks.
QImage decodeDib(const QByteArray &d)
{
    if (d.size() < 40)
        return {};
    // Longer headers are accepted because the fields used here lie in the first 40 bytes and the
    // palette is found from headerSize.
    const quint32 headerSize = le32(d, 0);
    if (headerSize < 40 || headerSize > 1024 || headerSize > quint32(d.size()))
        return {};
    // Both sides are signed. A negative height, which marks a top-down bitmap, fails the range
    // check below, so the row order is always bottom-up.
    const qint32 width = qint32(le32(d, 4));
    const qint32 doubleHeight = qint32(le32(d, 8));
    const int bits = le16(d, 14);
    const quint32 compression = le32(d, 16);
    const quint32 coloursUsed = le32(d, 32);
    // The stored height covers the colour bitmap and the mask below it.
    if (width < 1 || width > MaxImageSide || doubleHeight < 2 || doubleHeight > 2 * MaxImageSide)
        return {};
    const int height = doubleHeight / 2;
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return {};
    if (coloursUsed > 256)
        return {};
    // A count of 0 means a full palette up to 8 bits, for instance 16 colours at 4 bits. At 24 and
    // 32 bits a stored palette is not used for colours, but it still has to be skipped to reach
    // the pixels.
    const int paletteSize = bits <= 8 ? (coloursUsed ? int(coloursUsed) : 1 << bits) : int(coloursUsed);

    // Rows are padded to whole 4-byte units. A 20-pixel row at 24 bits has 480 bits, which gives
    // (480 + 31) / 32 = 15 units or 60 bytes; its mask row takes 4 bytes.
    const qint64 xorStride = ((qint64(width) * bits + 31) / 32) * 4;
    const qint64 andStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 palettePos = headerSize;
    // For 32 x 32 at 4 bits with a 40-byte header and 16 colours, the pixels start at 40 + 64 =
    // 104, the mask at 104 + 512 = 616, and the data ends at 616 + 128 = 744.
    const qint64 xorPos = palettePos + qint64(paletteSize) * 4;
    const qint64 andPos = xorPos + xorStride * height;
    const qint64 end = andPos + andStride * height;
    if (andPos > d.size())
        return {};
    // A mask that is missing or cut short is tolerated at 32 bits alone, where alpha can stand in
    // for it.
    const bool haveMask = end <= d.size();
    if (!haveMask && bits != 32)
        return {};

    // Sized for the largest index and filled with black, so a pixel whose index lies past a short
    // palette gets a defined colour.
    QRgb palette[256];
    std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
    const int usable = std::min(paletteSize, 256);
    for (int i = 0; i < usable && bits <= 8; ++i) {
        // Palette entries are stored as blue, green, red and an unused byte.
        const qint64 p = palettePos + qint64(i) * 4;
        palette[i] = qRgb(uchar(d[p + 2]), uchar(d[p + 1]), uchar(d[p]));
    }

    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull())
        return {};
    const auto *data = reinterpret_cast<const uchar *>(d.constData());
    bool alphaUsed = false;
    for (int y = 0; y < height; ++y) {
        const uchar *row = data + xorPos + xorStride * (height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1 and shifts by 5.
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // An even x is in the high half of the byte, an odd x in the low half.
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0f];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default: {
                const uchar *p = row + x * 4;
                out[x] = qRgba(p[2], p[1], p[0], p[3]);
                // One non-zero alpha byte is enough to count as a channel. When all are 0 the
                // channel is taken as unused, or the whole picture would be invisible.
                if (p[3])
                    alphaUsed = true;
            }
            }
        }
    }
    // A 32-bit image with an alpha channel ignores the mask; every other image takes its
    // transparency from it.
    if (!alphaUsed) {
        for (int y = 0; y < height; ++y) {
            const uchar *mask = haveMask ? data + andPos + andStride * (height - 1 - y) : nullptr;
            auto *out = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const bool transparent = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
                // A set mask bit makes the pixel fully transparent and drops its colour. Other
                // pixels are forced opaque, which 32-bit pixels need here because their alpha is
                // 0.
                out[x] = transparent ? qRgba(0, 0, 0, 0) : (out[x] | 0xff000000u);
            }
        }
    }
    return img;
}

QImage decodePng(const QByteArray &d)
{
    // Width and height from the header, checked before anything is allocated.
    if (d.size() < 33 || d.mid(12, 4) != "IHDR")
        return {};
    // The 8-byte signature and the chunk's length and type come first, so the sizes start at 16.
    // PNG numbers are big-endian, unlike the rest of this code.
    const quint32 width = be32(d, 16);
    const quint32 height = be32(d, 20);
    if (width < 1 || height < 1 || width > quint32(MaxImageSide) || height > quint32(MaxImageSide))
        return {};
    QImage img;
    // The decoded size must agree with the header, as the limits were checked against the header
    // alone.
    if (!img.loadFromData(d, "PNG") || img.width() != int(width) || img.height() != int(height))
        return {};
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Where one resource lies in the file; offset -1 when it lies outside. PE resources are
// located only when used (pending), so that listing many groups stays cheap.
struct ResourceRef {
    qint64 offset = -1;
    qint64 size = 0;
    // While this is set, offset and size mean nothing; pass the reference through
    // IconResources::resolve() first.
    bool pending = false;
    quint32 target = 0; // PE: the name entry's target
};

class PeResourceReader;

// What an executable offers, filled by PeResourceReader::read() or neResources().
struct IconResources {
    // The position here is the icon number callers use, so a group that cannot be located keeps
    // its place instead of shifting those after it.
    QList<ResourceRef> groups;          // in directory order
    QHash<quint32, ResourceRef> icons;  // by resource id
    // Set for PE files, where resolve() needs the section table and directory bounds the reader
    // has gathered.
    std::shared_ptr<PeResourceReader> pe;
    ResourceRef resolve(const ResourceRef &r) const;
};

// The common gate for positions taken from a file: empty, oversized or partly outside ranges come
// back with offset -1.
ResourceRef checkedRef(const ByteSource &s, qint64 offset, qint64 size)
{
    if (offset < 0 || size <= 0 || size > MaxImageBytes || offset > s.size() || size > s.size() - offset)
        return {};
    return {offset, size};
}

// The PE resource directory: three levels (type, name, language) below its root.
class PeResourceReader {
public:
    PeResourceReader(const ByteSource &s) : m_s(s) {}

    // Call once, before data(), which depends on the sections and bounds set here. False means
    // damaged headers or root directory; a damaged directory of a single type is skipped.
    bool read(qint64 peHeader, IconResources &out)
    {
        const QByteArray coff = m_s.read(peHeader + 4, 20);
        if (coff.size() != 20)
            return false;
        const int sectionCount = le16(coff, 2);
        const int optionalSize = le16(coff, 16);
        if (sectionCount < 1 || sectionCount > MaxSections || optionalSize < 2)
            return false;
        // The 4-byte signature and the 20-byte file header come before the optional header.
        const qint64 optionalPos = peHeader + 24;
        const QByteArray opt = m_s.read(optionalPos, optionalSize);
        if (opt.size() != optionalSize)
            return false;
        // Position of the field that counts the data directories; the directories follow it
        // directly. The 64-bit layout has it 16 bytes later.
        int countPos = 0;
        switch (le16(opt, 0)) {
        case 0x10b: countPos = 92; break;  // PE32
        case 0x20b: countPos = 108; break; // PE32+
        default: return false;
        }
        const int dirPos = countPos + 4;
        if (optionalSize < dirPos)
            return false;
        // No resource directory entry means no icons, not damage.
        if (le32(opt, countPos) < 3 || optionalSize < dirPos + 3 * 8)
            return true;
        // The resource directory is entry 2 of 8 bytes each, hence 16 bytes in.
        const quint32 resourceRva = le32(opt, dirPos + 16);
        if (resourceRva == 0)
            return true;

        const QByteArray table = m_s.read(optionalPos + optionalSize, qint64(sectionCount) * 40);
        if (table.size() != sectionCount * 40)
            return false;
        for (int i = 0; i < sectionCount; ++i) {
            const qint64 at = qint64(i) * 40;
            // Address, raw size and raw position of each section. The size in the file is used,
            // not the size in memory, because the bytes must be readable from the file.
            m_sections.append({le32(table, at + 12), le32(table, at + 16), le32(table, at + 20)});
        }

        // Directory offsets are relative to the start of the resource data and must stay
        // inside the section that holds it.
        const Section *rs = sectionOf(resourceRva, 16);
        if (!rs)
            return false;
        // With a section at address 0x3000 stored at 0x1400, a resource address of 0x3010 gives a
        // base of 0x1410.
        m_base = qint64(rs->rawPointer) + (resourceRva - rs->address);
        m_limit = std::min<qint64>(qint64(rs->rawPointer) + rs->rawSize, m_s.size());

        QList<Entry> types;
        if (!directory(0, types))
            return false;
        for (const Entry &t : types) {
            // The high bit of name marks a string name and that of target a subdirectory. The
            // types wanted have numeric ids and lead to a list of names.
            if ((t.name & 0x80000000u) || !(t.target & 0x80000000u))
                continue;
            if (t.name != RtIcon && t.name != RtGroupIcon)
                continue;
            QList<Entry> names;
            if (!directory(t.target & 0x7fffffffu, names))
                continue;
            for (const Entry &n : names) {
                ResourceRef ref;
                ref.pending = true;
                ref.target = n.target;
                // Groups count whether named by number or string. Icons need a numeric id, since
                // groups refer to them by number; of duplicates the first wins.
                if (t.name == RtGroupIcon)
                    out.groups.append(ref);
                else if (!(n.name & 0x80000000u) && !out.icons.contains(n.name))
                    out.icons.insert(n.name, ref);
            }
        }
        return true;
    }

private:
    struct Section {
        quint32 address;
        quint32 rawSize;
        quint32 rawPointer;
    };
    struct Entry {
        quint32 name;
        quint32 target;
    };

    const Section *sectionOf(quint32 rva, quint32 length) const
    {
        for (const Section &s : m_sections) {
            // The sums are 64-bit, so an address near the top of the 32-bit range cannot wrap
            // round and seem to fit.
            if (rva >= s.address && quint64(rva) + length <= quint64(s.address) + s.rawSize)
                return &s;
        }
        return nullptr;
    }

    // Appends the entries of the directory at this offset from m_base. The entries are added after
    // all checks have passed, so out is unchanged on failure.
    bool directory(quint32 offset, QList<Entry> &out) const
    {
        const qint64 at = m_base + offset;
        if (at < m_base || at + 16 > m_limit)
            return false;
        const QByteArray h = m_s.read(at, 16);
        if (h.size() != 16)
            return false;
        // Entries with string names and entries with ids are counted separately but stored in one
        // run.
        const int count = int(le16(h, 12)) + int(le16(h, 14));
        if (count > MaxDirectoryEntries || at + 16 + qint64(count) * 8 > m_limit)
            return false;
        const QByteArray e = m_s.read(at + 16, qint64(count) * 8);
        if (e.size() != count * 8)
            return false;
        for (int i = 0; i < count; ++i)
            out.append({le32(e, qint64(i) * 8), le32(e, qint64(i) * 8 + 4)});
        return true;
    }

public:
    // A name entry leads to a language directory (its first language is taken), or, in
    // a file that leaves that level out, straight to the data entry.
    ResourceRef data(quint32 target) const
    {
        // One level is followed and no more: a language entry that leads to another directory is
        // refused, so a file whose directories point in a circle cannot cause a loop.
        if (target & 0x80000000u) {
            QList<Entry> languages;
            if (!directory(target & 0x7fffffffu, languages) || languages.isEmpty()
                || (languages.first().target & 0x80000000u))
                return {};
            target = languages.first().target;
        }
        const qint64 at = m_base + target;
        if (at + 16 > m_limit)
            return {};
        const QByteArray d = m_s.read(at, 16);
        if (d.size() != 16)
            return {};
        // Unlike directory offsets, this address is relative to the loaded image, so the data may
        // lie in another section than the directory.
        const quint32 rva = le32(d, 0);
        const quint32 size = le32(d, 4);
        const Section *s = sectionOf(rva, size);
        if (!s)
            return {};
        return checkedRef(m_s, qint64(s->rawPointer) + (rva - s->address), size);
    }

private:
    // A reference, so the source must live as long as the reader.
    const ByteSource &m_s;
    QList<Section> m_sections;
    qint64 m_base = 0;
    qint64 m_limit = 0;
};

ResourceRef IconResources::resolve(const ResourceRef &r) const
{
    // NE references are already located and come back as they are. So does a default one from a
    // failed lookup, with its offset of -1.
    return r.pending && pe ? pe->data(r.target) : r;
}

// The NE resource table: an alignment shift, then resource types, each with its list of
// resources, ended by a type id of 0.
bool neResources(const ByteSource &s, qint64 neHeader, IconResources &out)
{
    const QByteArray h = s.read(neHeader, 0x28);
    if (h.size() != 0x28)
        return false;
    const quint16 tableOffset = le16(h, 0x24);
    const quint16 namesOffset = le16(h, 0x26);
    if (tableOffset == 0 || tableOffset == namesOffset)
        return true; // no resources
    const qint64 table = neHeader + tableOffset;
    // The table has to end where the name table begins. If that does not lie behind it, the end of
    // the file is the limit.
    const qint64 limit = namesOffset > tableOffset ? neHeader + namesOffset : s.size();
    quint16 shift = 0;
    // Positions and lengths are stored in units of 1 << shift: with a shift of 4, a stored 0x120
    // means 0x1200. The cap keeps the shifted values well inside 64 bits.
    if (!readU16(s, table, shift) || shift > 16)
        return false;
    qint64 pos = table + 2;
    for (int types = 0;; ++types) {
        quint16 type = 0;
        // The closing 0 must turn up within the limits; a table that runs on without it counts as
        // damaged.
        if (types >= MaxNeTypes || pos + 2 > limit || !readU16(s, pos, type))
            return false;
        if (type == 0)
            return true;
        quint16 count = 0;
        if (pos + 8 > limit || !readU16(s, pos + 2, count))
            return false;
        // A type header has 8 bytes, and 12 bytes follow for each of its resources.
        pos += 8;
        if (count > MaxDirectoryEntries || pos + qint64(count) * 12 > limit)
            return false;
        const QByteArray names = s.read(pos, qint64(count) * 12);
        if (names.size() != count * 12)
            return false;
        pos += qint64(count) * 12;
        // NE sets the high bit on numeric ids, for types as well as resources. The entries of
        // other types have been stepped over by now.
        if (type != (0x8000 | RtIcon) && type != (0x8000 | RtGroupIcon))
            continue;
        for (int i = 0; i < count; ++i) {
            const qint64 at = qint64(i) * 12;
            const qint64 offset = qint64(le16(names, at)) << shift;
            qint64 length = qint64(le16(names, at + 2)) << shift;
            // The last resource may end before its padding does.
            if (offset < s.size())
                length = std::min(length, s.size() - offset);
            const ResourceRef ref = checkedRef(s, offset, length);
            const quint16 id = le16(names, at + 6);
            if (type == (0x8000 | RtGroupIcon))
                out.groups.append(ref);
            else if ((id & 0x8000) && !out.icons.contains(id & 0x7fff))
                out.icons.insert(id & 0x7fff, ref);
        }
    }
}

bool executableResources(const ByteSource &s, Container kind, IconResources &out)
{
    // The old DOS header keeps the position of the newer header at 0x3c.
    quint32 header = 0;
    if (!readU32(s, 0x3c, header))
        return false;
    if (kind != Container::Pe)
        return neResources(s, header, out);
    out.pe = std::make_shared<PeResourceReader>(s);
    return out.pe->read(header, out);
}

// The best image of an icon group of an executable.
QImage groupImage(const ByteSource &s, const IconResources &res, int index)
{
    if (index < 0 || index >= res.groups.size())
        return {};
    const ResourceRef ref = res.resolve(res.groups.at(index));
    if (ref.offset < 0)
        return {};
    // Capped at what the largest possible count needs: 6 + 14 * 65535 = 917496 bytes.
    const QByteArray g = s.read(ref.offset, std::min<qint64>(ref.size, 6 + 14 * 0xffff));
    if (g.size() < 6 || le16(g, 0) != 0 || le16(g, 2) != 1)
        return {};
    const int count = le16(g, 4);
    if (count == 0 || 6 + qint64(count) * 14 > g.size())
        return {};
    QList<ImageEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(parseImageEntry(g, 6 + qint64(i) * 14, true));
    for (const ImageEntry &e : byPreference(entries)) {
        // An id without an icon yields a default reference, which is skipped like one outside the
        // file.
        const ResourceRef icon = res.resolve(res.icons.value(e.where));
        if (icon.offset < 0)
            continue;
        const QImage img = decodeIconImage(s.read(icon.offset, icon.size));
        // A damaged image does not lose the icon; the next best one is tried.
        if (!img.isNull())
            return fitToIconSize(img);
    }
    return {};
}

QImage icoImage(const ByteSource &s)
{
    for (const ImageEntry &e : byPreference(icoDirectory(s))) {
        // Offset and length come straight from the directory and have not been checked until here.
        const ResourceRef ref = checkedRef(s, e.where, e.bytes);
        if (ref.offset < 0)
            continue;
        const QImage img = decodeIconImage(s.read(ref.offset, ref.size));
        if (!img.isNull())
            return fitToIconSize(img);
    }
    return {};
}

} // namespace

QByteArray BufferSource::read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length <= 0 || offset > m_data.size() || length > m_data.size() - offset)
        return {};
    return m_data.mid(offset, length);
}

// When the file cannot be opened or is too long, the size stays 0 and read() returns nothing, so
// no caller needs a separate error path.
FileSource::FileSource(const QString &fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_size = m_file.size();
    if (m_size < 0 || m_size > MaxFileSize) {
        m_file.close();
        m_size = 0;
    }
}

// Seeking moves the shared position of m_file even though the method is const, so one source must
// not be read from two threads at once.
QByteArray FileSource::read(qint64 offset, qint64 length) const
{
    if (!m_file.isOpen() || offset < 0 || length <= 0 || offset > m_size || length > m_size - offset)
        return {};
    if (!m_file.seek(offset))
        return {};
    QByteArray b = m_file.read(length);
    // The file may have shrunk since it was opened.
    return b.size() == length ? b : QByteArray();
}

Container containerOf(const ByteSource &s)
{
    const QByteArray h = s.read(0, 6);
    if (h.size() != 6)
        return Container::None;
    if (h.startsWith("MZ")) {
        quint32 header = 0;
        if (!readU32(s, 0x3c, header))
            return Container::None;
        const QByteArray sig = s.read(header, 4);
        // The length is given because the signature contains zero bytes, at which a plain string
        // comparison would stop.
        if (sig == QByteArray("PE\0\0", 4))
            return Container::Pe;
        if (sig.startsWith("NE"))
            return Container::Ne;
        return Container::None;
    }
    if (le16(h, 0) == 0 && le16(h, 2) == 1 && le16(h, 4) > 0)
        return Container::Ico;
    return Container::None;
}

int iconCount(const ByteSource &s)
{
    const Container kind = containerOf(s);
    switch (kind) {
    case Container::Ico:
        // An icon file is one icon in several sizes. The images are not decoded here, so a count
        // of 1 does not promise that iconImage() finds a usable one.
        return icoDirectory(s).isEmpty() ? 0 : 1;
    case Container::Pe:
    case Container::Ne: {
        IconResources res;
        // Groups are counted without being located, so some may still give a null image.
        return executableResources(s, kind, res) ? int(res.groups.size()) : 0;
    }
    case Container::None:
        break;
    }
    return 0;
}

QImage iconImage(const ByteSource &s, int index)
{
    const Container kind = containerOf(s);
    switch (kind) {
    case Container::Ico:
        return index == 0 ? icoImage(s) : QImage();
    case Container::Pe:
    case Container::Ne: {
        IconResources res;
        return executableResources(s, kind, res) ? groupImage(s, res, index) : QImage();
    }
    case Container::None:
        break;
    }
    return {};
}

QImage decodeIconImage(const QByteArray &data)
{
    // Both icon files and resources may hold either format, so the data itself decides; whatever
    // lacks the PNG signature is tried as a bitmap.
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return decodePng(data);
    return decodeDib(data);
}

QImage fitToIconSize(const QImage &image)
{
    if (image.isNull())
        return {};
    if (image.width() == IconSize && image.height() == IconSize)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Smaller pictures are enlarged too. One of 64 x 16 becomes 32 x 8 and is drawn 12 lines down.
    const QImage scaled = image.scaled(IconSize, IconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would show in the margins.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((IconSize - scaled.width()) / 2, (IconSize - scaled.height()) / 2, scaled);
    // Painting has to finish before the image is handed back, while the painter still exists.
    p.end();
    return out;
}

} // namespace IconFormats
