/*
 * Trims, splits, parses and formats text, and looks up files and environment variables, keeping no
 * state between calls. Upper and lower case are handled for A to Z only, so those results do not
 * depend on the locale. Beep and the fallback for COMSPEC go through the platform layer.
 */
#include "common/utils.h"

#include <limits>

#include "platform/services.h"
#include "platform/terminal.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

// Folds a to z before comparing; other letters must match exactly, so é and É count as different.
bool sameNameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= 'a' && x <= 'z')
            x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// "/opt/apps/EDITOR.EXE" becomes "editor.exe", loses its last four characters and ends as
// "Editor". A name without a slash is taken whole, because lastIndexOf then gives -1 and the cut
// starts at 0.
QString TitleFromFileName(const QString &path)
{
    QString name = LowerCaseAscii(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    // Drop a three-letter extension, but never the whole name (".txt" stays).
    if (name.size() > 4 && name.at(name.size() - 4) == QLatin1Char('.'))
        name.chop(4);
    if (!name.isEmpty()) {
        const char16_t c = name.at(0).unicode();
        if (c >= 'a' && c <= 'z')
            name[0] = QChar(char16_t(c - 32));
    }
    return name.left(MaxTextLength);
}

QByteArray PCharOf(const QString &text)
{
    return text.toLocal8Bit();
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Both loops stop one short, so text made only of blanks comes back as its last blank, not as
// empty text; TrimLeadingBlanks does the same.
QString TrimBlanks(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n - 1 && IsBlank(text.at(start)))
        ++start;
    qsizetype end = n;
    while (end - 1 > start && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString TrimLeadingBlanks(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() - 1 && IsBlank(text.at(start)))
        ++start;
    return text.mid(start);
}

QString GetEnvVar(const QString &name)
{
    // The first entry whose name matches without regard to ASCII case wins, so "path" also finds
    // PATH.
    for (char **entry = environ; entry && *entry; ++entry) {
        const QString e = QString::fromLocal8Bit(*entry);
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        if (eq > 0 && sameNameAscii(QStringView(e).left(eq), name)) {
            // A variable set to nothing returns empty text, just like one that is not set; only
            // COMSPEC goes on to the fallback.
            if (eq + 1 < e.size() || !sameNameAscii(name, u"COMSPEC"))
                return e.mid(eq + 1);
            break; // an empty COMSPEC names nothing to start
        }
    }
    if (sameNameAscii(name, u"COMSPEC"))
        return terminalEmulator();
    return QString();
}

void Beep()
{
    if (services().sound)
        services().sound->play(SystemSound::Beep);
}

// -1 means that there is no such entry, which keeps it apart from an empty file or a folder, both
// 0.
qint64 FileSizeByName(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists())
        return -1;
    return fi.isFile() ? fi.size() : 0; // a folder is an entry of size 0
}

QDateTime FileDateByName(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.isFile())
        return QDateTime();
    // Milliseconds are dropped, so times compare equal when they agree to the second.
    QDateTime t = fi.lastModified();
    const QTime time = t.time();
    t.setTime(QTime(time.hour(), time.minute(), time.second()));
    return t;
}

QString UpperCaseAscii(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return s;
}

QString LowerCaseAscii(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return s;
}

QString AddBackslash(const QString &text)
{
    if (text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString RemoveBackslash(const QString &text)
{
    // The root keeps its separator, as a drive root does.
    if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        return text.left(text.size() - 1);
    return text;
}

QString FormatThousands(qint64 value)
{
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest qint64,
    // whose positive value does not fit the signed type.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // Works from the right so that earlier positions stay valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<int> ParseDecimal(QStringView text, bool skipLeadingBlanks)
{
    qsizetype i = 0;
    if (skipLeadingBlanks)
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stopping here keeps the 64-bit value from overflowing on long input. The limit is one
        // above the int maximum so that -2147483648 can pass; the same digits without a minus are
        // refused by the range check after the loop.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

// "a", CR LF, LF, "b" gives "a", an empty line and "b": the CR takes the LF after it along, and
// the second LF ends a line of its own.
QStringList SplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
