#pragma once
// Readers for the icon containers of Windows files: icon files (.ico) and the icon group
// resources of PE and NE executables and icon libraries. Every offset, size and count is
// checked against the data, so a damaged or hostile file gives no icon and never a huge
// allocation.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace IconFormats {

// Files longer than this are not read.
inline constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
// The side of the pictures handed out.
inline constexpr int IconSize = 32;

// Random access to the bytes of a file or a buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // The bytes [offset, offset + length), or an empty array when any of them lies
    // outside the data or the length is not sensible.
    virtual QByteArray read(qint64 offset, qint64 length) const = 0;
};

class BufferSource : public ByteSource {
public:
    explicit BufferSource(const QByteArray &data) : m_data(data) {}
    qint64 size() const override { return m_data.size(); }
    QByteArray read(qint64 offset, qint64 length) const override;

private:
    QByteArray m_data;
};

// Reads a file piece by piece; a file longer than MaxFileSize reads as empty.
class FileSource : public ByteSource {
public:
    explicit FileSource(const QString &fileName);
    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 offset, qint64 length) const override;

private:
    mutable QFile m_file;
    qint64 m_size = 0;
};

enum class Container { None, Ico, Pe, Ne };

// What kind of icon container the data is, judged from its headers.
Container containerOf(const ByteSource &src);

// The number of icons: 1 for an icon file with at least one image, the number of icon
// groups for an executable or library; 0 when there are none or the data is damaged.
int iconCount(const ByteSource &src);

// Icon number index as a 32 x 32 picture: from an icon file the image nearest to
// 32 x 32, from an executable the nearest image of its index-th icon group (groups in
// the order of the resource directory). A null image when there is none.
QImage iconImage(const ByteSource &src, int index);

// One icon image as stored in an icon file or an icon resource: a device-independent
// bitmap (1, 4, 8, 24 or 32 bits) followed by its AND mask, or a PNG stream. Full size;
// a null image when the data is damaged.
QImage decodeIconImage(const QByteArray &data);

// A picture fitted into IconSize x IconSize, centred, keeping its proportions.
QImage fitToIconSize(const QImage &image);

} // namespace IconFormats
