/*
 * Moves text between a disk file and the buffer's UTF-16 array, remembering encoding and
 * line-break style so that a save can write them back. Loading pushes pieces through a Decoder,
 * whose finish() must follow the last piece, and hands the result to the buffer only after a whole
 * pass succeeds. Saving encodes the complete text in memory, sets the old file aside if a backup
 * is wanted, replaces the file, and only then puts the backup in place. A backup that fails after
 * a good save is just a warning.
 */
#include "platform/textedit/textfile.h"
#include "platform/textedit/textbuffer_p.h"

#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace textbuffer_detail;

namespace {

// Bytes asked for per read, 1 MiB. A character or a CR LF pair may be split between two pieces, so
// the Decoder keeps its state across feed() calls.
constexpr qint64 ChunkSize = qint64(1) << 20;

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString readError(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot read %1: %2.").arg(path, why);
}

// Closes its descriptor when it goes out of scope, which covers the early returns of the loader.
// It must not be copied, or the same descriptor would be closed twice.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// read() until n bytes or the end; -1 on an error.
qint64 readFully(int fd, char *buf, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, size_t(n - got));
        if (r < 0) {
            // A signal interrupted the call before it read anything, so the same read is tried
            // again. A count below n therefore means the end of the file, and 0 means nothing was
            // left.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Loading: one pass over the file in pieces, decoding straight into the text's array and
// building the paragraph records as it goes, so that the raw bytes and the text are never
// both in memory. It assumes UTF-8 and the line end of the first break; when the bytes turn
// out not to be UTF-8, or a later break differs from the first, it reads the file again
// with what it learnt (Latin-1, or LF with the CRs kept as characters).

namespace {

// NotUtf8 and MixedBreaks ask the loader for another pass with other settings; Failed ends the
// load, for lack of memory or a paragraph too long for its record.
enum class Feed { Ok, NotUtf8, MixedBreaks, Failed };
enum class Breaks { Undecided, Lf, CrLf };

// Turns bytes into UTF-16 units and paragraph records in one forward pass. The array and its
// capacity are references to the caller's variables, so the caller sees a moved array after growth
// and remains the one to free it. After a result other than Ok the object is finished with;
// another pass needs a new one.
class Decoder {
public:
    Decoder(char16_t *&out, qint64 &cap, bool utf8, Breaks breaks, bool wrap, int column)
        : m_out(out), m_cap(cap), m_utf8(utf8), m_breaks(breaks), m_wrap(wrap), m_column(column)
    {
        m_blocks.emplace_back();
        m_blocks.back().paras.reserve(BlockTarget);
    }

    Feed feed(const unsigned char *p, qint64 n)
    {
        qint64 i = 0;
        while (i < n) {
#ifdef __SSE2__
            // Runs of plain ASCII (no control character below 14, nothing above 0x7F).
            if (m_need == 0 && !m_pendingCr) {
                // The comparison is signed, so bytes from 0x80 up count as negative and fall below
                // 14 too. One test thus finds tabs, line breaks and non-ASCII bytes together.
                const __m128i limit = _mm_set1_epi8(14);
                const __m128i zero = _mm_setzero_si128();
                // Both arrays need 16 places left. A shorter tail, or a full output array, goes
                // through byte(), which can grow the array.
                while (i + 16 <= n && m_pos + 16 <= m_cap) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
                    const int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, limit));
                    if (mask != 0) {
                        // The lowest set bit is the index of the first special byte: for "abc" and
                        // a line feed it is 3, so three characters are copied here and byte() gets
                        // the line feed.
                        const int k = __builtin_ctz(unsigned(mask));
                        for (int j = 0; j < k; ++j)
                            m_out[m_pos + j] = p[i + j];
                        m_pos += k;
                        i += k;
                        break;
                    }
                    // Interleaving with zero bytes widens each ASCII byte to a 16-bit unit, the
                    // low eight bytes first and then the high eight.
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out + m_pos), _mm_unpacklo_epi8(v, zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(m_out + m_pos + 8), _mm_unpackhi_epi8(v, zero));
                    m_pos += 16;
                    i += 16;
                }
                // The fast run may have used up the piece exactly; without this test byte() would
                // read past its end.
                if (i >= n)
                    break;
            }
#endif
            const Feed f = byte(p[i++]);
            if (f != Feed::Ok)
                return f;
        }
        return Feed::Ok;
    }

    Feed finish()
    {
        // The file ended inside a multi-byte sequence, so it cannot be UTF-8.
        if (m_need != 0)
            return Feed::NotUtf8;
        // A CR as the very last byte had no LF to pair with and is kept as a character.
        if (m_pendingCr) {
            m_pendingCr = false;
            if (!put(u'\r'))
                return Feed::Failed;
        }
        // The text after the last break is a paragraph too, so an empty file yields one paragraph
        // of length 0 and "a\n" yields two.
        return endParagraph(false) ? Feed::Ok : Feed::Failed;
    }

    qint64 size() const { return m_pos; }
    qint64 wideUnits() const { return m_wide; }
    qint64 highBytes() const { return m_highBytes; }
    qint64 droppedCr() const { return m_droppedCr; }
    Breaks breaks() const { return m_breaks; }
    std::vector<Block> &blocks() { return m_blocks; }

private:
    Feed byte(unsigned char b)
    {
        if (m_need > 0) {
            // The range is narrowed only for the first byte after certain lead bytes; once that
            // byte has passed, the full 0x80 to 0xBF applies again.
            if (b < m_lo || b > m_hi)
                return Feed::NotUtf8;
            m_lo = 0x80;
            m_hi = 0xBF;
            // Each continuation byte adds six bits. For E2 82 AC the value goes from 2 to 0x82 and
            // then to 0x20AC.
            m_cp = (m_cp << 6) | (b & 0x3F);
            if (--m_need == 0 && !putCodePoint(m_cp))
                return Feed::Failed;
            return Feed::Ok;
        }
        // A held CR followed by LF is one break, and the CR is dropped and counted. Otherwise the
        // CR goes into the text and the current byte is still handled below.
        if (m_pendingCr) {
            m_pendingCr = false;
            if (b == '\n') {
                ++m_droppedCr;
                if (m_breaks == Breaks::Undecided)
                    m_breaks = Breaks::CrLf;
                return endParagraph(true) ? Feed::Ok : Feed::Failed;
            }
            if (!put(u'\r'))
                return Feed::Failed;
        }
        if (b == '\n') {
            // A bare LF after a CR LF means the CRs already dropped cannot be told apart later, so
            // the pass has to be redone. In the other order no second pass is needed: once LF is
            // settled, a CR is stored as an ordinary character.
            if (m_breaks == Breaks::CrLf)
                return Feed::MixedBreaks;
            m_breaks = Breaks::Lf;
            return endParagraph(true) ? Feed::Ok : Feed::Failed;
        }
        if (b == '\r' && m_breaks != Breaks::Lf) {
            m_pendingCr = true;
            return Feed::Ok;
        }
        if (b < 0x80 || !m_utf8) {
            if (b == '\t')
                m_hasTab = true;
            // Reached only in Latin-1, where the byte value is the code point. The count matters
            // because each of these takes two bytes in UTF-8.
            if (b >= 0x80)
                ++m_highBytes;
            return put(char16_t(b)) ? Feed::Ok : Feed::Failed;
        }
        // A UTF-8 lead byte: no overlong forms, no surrogates, nothing above U+10FFFF.
        m_lo = 0x80;
        m_hi = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms. The narrowed limits
        // below do the same for E0 and F0, while ED stops before the surrogates and F4 at
        // U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            m_need = 1;
            m_cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_need = 2;
            m_cp = b & 0x0F;
            if (b == 0xE0)
                m_lo = 0xA0;
            else if (b == 0xED)
                m_hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_need = 3;
            m_cp = b & 0x07;
            if (b == 0xF0)
                m_lo = 0x90;
            else if (b == 0xF4)
                m_hi = 0x8F;
        } else {
            return Feed::NotUtf8;
        }
        return Feed::Ok;
    }

    bool grow()
    {
        const qint64 cap = m_cap + m_cap / 4 + 65536;
        // On failure realloc leaves the old array untouched and m_out still points to it, so the
        // loader can free it.
        auto *nb = static_cast<char16_t *>(std::realloc(m_out, size_t(cap) * 2));
        if (!nb)
            return false;
        m_out = nb;
        m_cap = cap;
        return true;
    }

    bool put(char16_t c)
    {
        if (m_pos >= m_cap && !grow())
            return false;
        m_out[m_pos++] = c;
        return true;
    }

    bool putCodePoint(char32_t cp)
    {
        // Two units are stored and two are counted, so m_wide is a number of UTF-16 units above
        // 0xFF. Zero means that Latin-1 can hold the whole text.
        if (cp >= 0x10000) {
            m_wide += 2;
            m_hasTab = true;
            return put(QChar::highSurrogate(cp)) && put(QChar::lowSurrogate(cp));
        }
        if (cp > 0xFF)
            ++m_wide;
        if (cp >= 0x300)
            m_hasTab = true; // may be a mark or a wide character
        return put(char16_t(cp));
    }

    bool endParagraph(bool withBreak)
    {
        // Measured before the break is stored, so a paragraph's length does not include its '\n'.
        const qint64 len = m_pos - m_paraStart;
        if (len > qint64(std::numeric_limits<quint32>::max()))
            return false;
        Para para;
        para.len = quint32(len);
        // Without tabs or unusual characters each unit takes one column, so the length is the
        // width. With wrapping at column 80, 80 such characters are one line at once, while 81 go
        // through wrapParagraph.
        if (!m_hasTab && (!m_wrap || len <= m_column)) {
            para.lines = 1;
            para.width = quint32(len);
        } else {
            const WrapResult w = wrapParagraph(QStringView(m_out + m_paraStart, len), m_wrap, m_column,
                                               nullptr, m_hasTab ? 1 : 0);
            para.lines = w.lines;
            para.width = w.width;
        }
        Block *b = &m_blocks.back();
        // A full block gets its totals before the next one starts; the last block gets them below,
        // when the text ends. The pointer is fetched again because adding a block can move the
        // others.
        if (b->paras.size() >= BlockTarget) {
            b->recompute();
            m_blocks.emplace_back();
            b = &m_blocks.back();
            b->paras.reserve(BlockTarget);
        }
        b->paras.push_back(para);
        m_hasTab = false;
        // Both kinds of break are stored as a single '\n'; the file's own kind is kept only in
        // m_breaks.
        if (withBreak && !put(u'\n'))
            return false;
        m_paraStart = m_pos;
        if (!withBreak)
            m_blocks.back().recompute();
        return true;
    }

    char16_t *&m_out;
    qint64 &m_cap;
    qint64 m_pos = 0;
    qint64 m_paraStart = 0;
    bool m_utf8;
    Breaks m_breaks;
    bool m_wrap;
    int m_column;
    // Continuation bytes still expected; 0 means the next byte starts a new character.
    int m_need = 0;
    unsigned char m_lo = 0x80, m_hi = 0xBF;
    char32_t m_cp = 0;
    bool m_pendingCr = false;
    bool m_hasTab = false; // a tab, or a character that may not take one column
    qint64 m_wide = 0;
    qint64 m_highBytes = 0;
    qint64 m_droppedCr = 0;
    std::vector<Block> m_blocks;
};

} // namespace

// Decodes into a private array and touches the buffer's state only once a pass has succeeded.
// There are at most three passes: Latin-1 cannot report NotUtf8, and a settled LF cannot report
// MixedBreaks, so each reason to start again occurs once.
TextFileResult TextBuffer::LoadTextFile(const QString &path)
{
    TextFileResult r;
    const QString shown = QFileInfo(path).absoluteFilePath();
    const QString noMemory = QStringLiteral("insufficient memory for requested operation");
    Fd f;
    f.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
        r.error = readError(shown, reason(errno));
        return r;
    }
    struct stat st;
    if (::fstat(f.fd, &st) != 0) {
        r.error = readError(shown, reason(errno));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = readError(shown, S_ISDIR(st.st_mode) ? reason(EISDIR) : QStringLiteral("not a regular file"));
        return r;
    }

    std::unique_ptr<char[]> chunk(new (std::nothrow) char[size_t(ChunkSize)]);
    // A text never takes more UTF-16 units than the file has bytes.
    qint64 cap = qint64(st.st_size) + 65536;
    // The array comes from malloc because the Decoder enlarges it with realloc; new[] would not
    // fit that.
    auto *buf = static_cast<char16_t *>(std::malloc(size_t(cap) * 2));
    if (!chunk || !buf) {
        std::free(buf);
        r.error = readError(shown, noMemory);
        return r;
    }
    adviseLargeArray(buf, cap * 2);

    bool utf8 = true;
    Breaks breaks = Breaks::Undecided;
    try {
        for (;;) {
            if (::lseek(f.fd, 0, SEEK_SET) != 0) {
                r.error = readError(shown, reason(errno));
                break;
            }
            // Each pass writes from the start of the same array, over what the previous pass left,
            // but keeps the capacity it may have gained.
            Decoder dec(buf, cap, utf8, breaks, d->wrap, d->column);
            qint64 total = 0;
            Feed result = Feed::Ok;
            for (;;) {
                const qint64 n = readFully(f.fd, chunk.get(), ChunkSize);
                if (n < 0) {
                    r.error = readError(shown, reason(errno));
                    break;
                }
                if (n == 0)
                    break;
                total += n;
                result = dec.feed(reinterpret_cast<const unsigned char *>(chunk.get()), n);
                if (result != Feed::Ok)
                    break;
            }
            // Leaves the outer loop before finish(), so that a text cut short by a read error is
            // not taken for a complete one.
            if (!r.error.isEmpty())
                break;
            if (result == Feed::Ok)
                result = dec.finish();
            if (result == Feed::NotUtf8) {
                utf8 = false;
                continue;
            }
            if (result == Feed::MixedBreaks) {
                breaks = Breaks::Lf;
                continue;
            }
            if (result == Feed::Failed) {
                r.error = readError(shown, QStringLiteral("a line is too long or there is not enough memory"));
                break;
            }
            // Give back what the guess of the size left over.
            const qint64 units = dec.size();
            const qint64 keep = units + 65536;
            // A plain ASCII file with LF breaks gives as many units as bytes, so there is usually
            // nothing to trim; CR LF or multi-byte text leaves a surplus. If shrinking fails, the
            // larger array is simply used.
            if (keep < cap) {
                if (auto *nb = static_cast<char16_t *>(std::realloc(buf, size_t(keep) * 2))) {
                    buf = nb;
                    cap = keep;
                }
            }
            GapBuffer text;
            text.adopt(buf, units, cap);
            // The array now belongs to the GapBuffer; clearing the pointer keeps the final free
            // from releasing it.
            buf = nullptr;
            std::vector<Block> blocks = std::move(dec.blocks());
            // UTF-8 bytes of the text with '\n' as one byte.
            const qint64 bytes = total - dec.droppedCr() + (utf8 ? 0 : dec.highBytes());
            // For the four bytes "a\r\nb" the size passed on is 4 - 1 = 3. A Latin-1 file of one
            // byte E9 gives 1 + 1 = 2, its size in UTF-8.
            d->adoptLoaded(text, blocks, bytes, dec.wideUnits());
            d->fileName = path;
            d->encoding = utf8 ? Encoding::Utf8 : Encoding::Latin1;
            // A file without a complete break counts as LF.
            d->lineBreak = dec.breaks() == Breaks::CrLf ? LineBreak::CrLf : LineBreak::Lf;
            r.ok = true;
            break;
        }
    } catch (const std::bad_alloc &) {
        r.error = readError(shown, noMemory);
    }
    // Reached by failures and success alike after the array is allocated; after a success the
    // pointer is null and free does nothing.
    std::free(buf);
    return r;
}

// ---------------------------------------------------------------------------------------
// Saving

namespace {

// The text in UTF-8 (or Latin-1), line breaks as LF or CR LF. A lone surrogate (which
// UTF-8 cannot hold) is written as U+FFFD.
QByteArray encodeText(const GapBuffer &t, qint64 sizeHint, bool latin1, bool crlf)
{
    QByteArray out(sizeHint + 64, Qt::Uninitialized);
    char *o = out.data();
    qint64 w = 0;
    const qint64 n = t.size();
    for (qint64 i = 0; i < n; ++i) {
        // One step writes at most four bytes, so this much room is assured first. Resizing can
        // move the data, hence the pointer is fetched again.
        if (w + 4 > out.size()) {
            out.resize(out.size() + out.size() / 4 + 64);
            o = out.data();
        }
        const char16_t c = t.at(i);
        if (c == u'\n') {
            if (crlf)
                o[w++] = '\r';
            o[w++] = '\n';
        } else if (c < 0x80 || (latin1 && c <= 0xFF)) {
            o[w++] = char(c);
        } else if (c < 0x800) {
            // Two-byte form: U+00E9 becomes C3 A9.
            o[w++] = char(0xC0 | (c >> 6));
            o[w++] = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t.at(i + 1))) {
            // A surrogate pair is joined into one code point and its second half skipped: D83D
            // DE00 is U+1F600 and becomes F0 9F 98 80.
            const char32_t cp = QChar::surrogateToUcs4(c, t.at(i + 1));
            o[w++] = char(0xF0 | (cp >> 18));
            o[w++] = char(0x80 | ((cp >> 12) & 0x3F));
            o[w++] = char(0x80 | ((cp >> 6) & 0x3F));
            o[w++] = char(0x80 | (cp & 0x3F));
            ++i;
        } else {
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            o[w++] = char(0xE0 | (v >> 12));
            o[w++] = char(0x80 | ((v >> 6) & 0x3F));
            o[w++] = char(0x80 | (v & 0x3F));
        }
    }
    out.truncate(w);
    return out;
}

} // namespace

// Replaces the file with data and, if asked, keeps the old contents as the backup. The old backup
// is not touched until the new file is written, so a failed write leaves it in place.
TextFileResult writeTextFile(const QString &path, const QByteArray &data, bool makeBackup,
                             const QString &backupPath)
{
    TextFileResult r;
    const QString shown = QFileInfo(path).absoluteFilePath();
    const QByteArray target = QFile::encodeName(path);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        r.error = QStringLiteral("Cannot write %1: %2.")
                      .arg(shown, S_ISDIR(st.st_mode) ? reason(EISDIR) : QStringLiteral("not a regular file"));
        return r;
    }
    // No backup is made for a new file, nor when the backup name is the file itself, since the
    // backup would then overwrite the text just saved.
    const bool backup = makeBackup && exists && backupPath != path
                        && QFileInfo(backupPath).absoluteFilePath() != shown;
    const QByteArray bak = QFile::encodeName(backupPath);

    // Keep the old file's contents aside before it is replaced: a second name for it when
    // it has only one, else a copy in memory.
    QByteArray keptLink;
    QByteArray keptBytes;
    QString backupProblem;
    if (backup) {
        struct stat lst;
        // Unlike stat, lstat does not follow a symbolic link, so a path that is a link takes the
        // copy in memory instead.
        if (::lstat(target.constData(), &lst) == 0 && S_ISREG(lst.st_mode) && lst.st_nlink == 1) {
            const QFileInfo info(shown);
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray candidate = QFile::encodeName(
                    info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(".old-")
                    + QString::number(QRandomGenerator::global()->generate(), 36));
                if (::link(target.constData(), candidate.constData()) == 0) {
                    keptLink = candidate;
                    break;
                }
                // Only a name already in use is worth another random try. Other errors, such as a
                // file system without hard links, lead to the copy in memory.
                if (errno != EEXIST)
                    break;
            }
        }
        if (keptLink.isEmpty()) {
            QFile old(path);
            if (old.open(QIODevice::ReadOnly)) {
                keptBytes = old.readAll();
                // A failed read does not stop the save; it is remembered and ends up in the
                // warning.
                if (old.error() != QFileDevice::NoError)
                    backupProblem = old.errorString();
            } else {
                backupProblem = old.errorString();
            }
        }
    }

    const AtomicWriteResult w = writeFileAtomically(path, data);
    if (!w.ok) {
        // The old file still has its own name, so only the extra one is removed.
        if (!keptLink.isEmpty())
            ::unlink(keptLink.constData());
        r.error = w.error;
        return r;
    }
    r.ok = true;
    if (!backup)
        return r;
    if (!keptLink.isEmpty()) {
        // The rename takes the place of an earlier backup in one step, without copying contents.
        // If it fails, the temporary name is removed so that no stray file stays behind.
        if (::rename(keptLink.constData(), bak.constData()) != 0) {
            backupProblem = reason(errno);
            ::unlink(keptLink.constData());
        }
    } else if (backupProblem.isEmpty()) {
        // The copy is a new file, so it is then given the old file's permission bits, as read
        // before the save.
        const AtomicWriteResult b = writeFileAtomically(backupPath, keptBytes);
        if (b.ok)
            ::chmod(bak.constData(), st.st_mode & 07777);
        else
            backupProblem = b.error;
    }
    if (!backupProblem.isEmpty())
        r.warning = QStringLiteral("%1 was saved, but its backup %2 could not be made: %3")
                        .arg(shown, QFileInfo(backupPath).absoluteFilePath(), backupProblem);
    return r;
}

// Encodes everything before touching the disk, so running out of memory here leaves the file
// alone. The buffer's name, encoding and modified state change only after the write succeeded.
TextFileResult TextBuffer::SaveTextFile(const QString &path)
{
    TextFileResult r;
    // Latin-1 can hold the text only while every character fits; otherwise it goes out
    // as UTF-8 rather than losing characters.
    const bool latin1 = d->encoding == Encoding::Latin1 && d->wideUnits == 0;
    QByteArray data;
    try {
        // The size passed is only a first guess; CR LF output needs one more byte per break, and
        // encodeText grows its array for that.
        data = encodeText(d->text, d->textSize(), latin1, d->lineBreak == LineBreak::CrLf);
    } catch (const std::bad_alloc &) {
        r.error = QStringLiteral("Cannot write %1: insufficient memory for requested operation.")
                      .arg(QFileInfo(path).absoluteFilePath());
        return r;
    }
    r = writeTextFile(path, data, d->makeBackup, backupFileName(path, d->backupExt));
    if (!r.ok)
        return r;
    // The buffer switches to UTF-8 to match the file now on disk, so later saves go out the same
    // way and do not repeat the note.
    if (d->encoding == Encoding::Latin1 && !latin1) {
        d->encoding = Encoding::Utf8;
        const QString note = QStringLiteral("%1 holds characters that Latin-1 cannot store; it was saved as UTF-8.")
                                 .arg(QFileInfo(path).absoluteFilePath());
        // The backup may have left a warning already; both are kept, one per line.
        r.warning = r.warning.isEmpty() ? note : r.warning + u'\n' + note;
    }
    d->fileName = path;
    setModified(false);
    return r;
}
