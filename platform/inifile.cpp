#include "platform/inifile.h"
#include "platform/atomicfile.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtDebug>

namespace {

QString keyOf(const QString &name)
{
    return name.trimmed().toLower();
}

// A name must stay on its own line, or the next load would read other keys and sections
// out of it.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// A value likewise; only a line feed ends a line here, so a carriage return stays (the
// line it ends is given an end that keeps it, see serialize()).
QString oneLineValue(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

// True when bytes read as UTF-8 give back exactly these bytes: then a reader takes them
// as UTF-8. An incomplete sequence at the end is not UTF-8.
bool isUtf8(const QByteArray &bytes, QString *text = nullptr)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom
                                                  | QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (utf8.hasError() || decoded.toUtf8() != bytes)
        return false;
    if (text)
        *text = std::move(decoded);
    return true;
}

// How many code units the first max characters of text take, counting a surrogate pair
// as one character and never splitting one.
qsizetype leftCharacterUnits(QStringView text, int max)
{
    if (text.size() <= max)
        return text.size();
    qsizetype units = 0;
    for (int chars = 0; chars < max && units < text.size(); ++chars) {
        if (text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate())
            units += 2;
        else
            units += 1;
    }
    return units;
}

// The first max characters of text.
QString leftCharacters(const QString &text, int max)
{
    const qsizetype units = leftCharacterUnits(text, max);
    return units == text.size() ? text : text.left(units);
}

bool fitsLatin1(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// "[name]", also with a comment behind the bracket ("[name] ; note").
bool parseHeader(const QString &trimmed, QString *name)
{
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return false;
    const QStringView rest = QStringView(trimmed).mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')))
        return false;
    *name = trimmed.mid(1, close - 1);
    return true;
}

} // namespace

IniFile::IniFile(const QString &path, QObject *parent)
    : QObject(parent), m_path(path)
{
    load();
    // Commit what is left when the event loop ends, while the application still exists.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flush(); });
}

IniFile::~IniFile()
{
    if (m_dirty)
        flush();
}

void IniFile::load()
{
    m_sections.clear();
    m_sections.push_back(Section{QString(), false, {}, {}});
    m_unreadable.clear();
    QFile f(m_path);
    const bool opened = f.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? f.readAll() : QByteArray();
    if (!opened || f.error() != QFileDevice::NoError) {
        // A folder in the way is refused by the commit itself.
        const QFileInfo fi(m_path);
        if (fi.exists() && !fi.isDir())
            m_unreadable = QStringLiteral("Cannot read %1: %2.").arg(fi.absoluteFilePath(), f.errorString());
        rebuildIndex();
        return;
    }
    f.close();
    m_finalLineBreak = bytes.isEmpty() || bytes.endsWith('\n');
    m_bom = bytes.startsWith("\xef\xbb\xbf");
    if (m_bom)
        bytes.remove(0, 3);
    const qsizetype firstLf = bytes.indexOf('\n');
    m_crlf = firstLf > 0 && bytes.at(firstLf - 1) == '\r';

    // UTF-8 when the bytes are valid UTF-8, else Latin-1, so that every byte survives.
    QString text;
    m_latin1 = !isUtf8(bytes, &text);
    if (m_latin1)
        text = QString::fromLatin1(bytes);

    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        QString line = text.mid(start, end - start);
        // Each line keeps its own end.
        QString eol;
        if (end < n) {
            eol = QStringLiteral("\n");
            if (line.endsWith(QLatin1Char('\r'))) {
                line.chop(1);
                eol = QStringLiteral("\r\n");
            }
        }
        start = end + 1;

        const QString trimmed = line.trimmed();
        QString name;
        if (parseHeader(trimmed, &name)) {
            Section s;
            s.name = name;
            s.lines.push_back(Line{line, QString(), -1, eol});
            m_sections.push_back(std::move(s));
            continue;
        }
        Line l{line, QString(), -1, eol};
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            l.key = line.left(eq).trimmed();
            if (!l.key.isEmpty())
                l.eq = eq;
        }
        if (l.eq < 0)
            l.key.clear();
        m_sections.back().lines.push_back(std::move(l));
    }
    rebuildIndex();
}

void IniFile::rebuildKeyIndex(Section &s)
{
    s.keyIndex.clear();
    for (qsizetype j = 0; j < qsizetype(s.lines.size()); ++j) {
        const Line &l = s.lines[size_t(j)];
        if (!l.key.isEmpty()) {
            const QString k = keyOf(l.key);
            if (!s.keyIndex.contains(k))
                s.keyIndex.insert(k, j);
        }
    }
}

void IniFile::rebuildIndex()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < qsizetype(m_sections.size()); ++i) {
        Section &s = m_sections[size_t(i)];
        rebuildKeyIndex(s);
        if (s.hasHeader) {
            const QString k = keyOf(s.name);
            if (!m_sectionIndex.contains(k))
                m_sectionIndex.insert(k, i);
        }
    }
}

const IniFile::Section *IniFile::findSection(const QString &section) const
{
    const auto si = m_sectionIndex.constFind(keyOf(section));
    if (si == m_sectionIndex.constEnd())
        return nullptr;
    return &m_sections[size_t(*si)];
}

const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const auto ki = s->keyIndex.constFind(keyOf(key));
    if (ki == s->keyIndex.constEnd())
        return nullptr;
    return &s->lines[size_t(*ki)];
}

QStringView IniFile::cutValue(QStringView value)
{
    return value.left(leftCharacterUnits(value, MaxValueLength));
}

QString IniFile::readRaw(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = find(section, key);
    if (!l)
        return def;
    return l->text.mid(l->eq + 1);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return leftCharacters(readRaw(section, key, def), MaxValueLength);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Line *l = find(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = QStringView(l->text).mid(l->eq + 1).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

bool IniFile::sectionExists(const QString &section) const
{
    return m_sectionIndex.contains(keyOf(section));
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    QStringList keys;
    const auto si = m_sectionIndex.constFind(keyOf(section));
    if (si == m_sectionIndex.constEnd())
        return keys;
    for (const Line &l : m_sections[size_t(*si)].lines)
        if (!l.key.isEmpty())
            keys.append(l.key);
    return keys;
}

qsizetype IniFile::keyLineCount(const QString &section) const
{
    qsizetype n = 0;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                ++n;
    return n;
}

IniFile::Section &IniFile::sectionFor(const QString &section)
{
    const QString k = keyOf(section);
    const auto si = m_sectionIndex.constFind(k);
    if (si != m_sectionIndex.constEnd())
        return m_sections[size_t(*si)];
    Section s;
    s.name = section;
    s.lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), QString(), -1, {}});
    m_sections.push_back(std::move(s));
    m_sectionIndex.insert(k, qsizetype(m_sections.size()) - 1);
    return m_sections.back();
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (m_readOnly)
        return;
    const QString name = oneLine(key);
    const QString text = oneLineValue(value);
    Section &s = sectionFor(oneLine(section));
    const auto ki = s.keyIndex.constFind(keyOf(name));
    if (ki != s.keyIndex.constEnd()) {
        // The key keeps the spelling the file gave it.
        Line &l = s.lines[size_t(*ki)];
        const QString newText = l.text.left(l.eq + 1) + text;
        if (newText == l.text)
            return;
        l.text = newText;
    } else {
        // New keys go behind the section's last entry, before trailing blank lines.
        qsizetype at = qsizetype(s.lines.size());
        while (at > 1 && s.lines[size_t(at - 1)].key.isEmpty()
               && s.lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        s.lines.insert(s.lines.begin() + at,
                       Line{name + QLatin1Char('=') + text, name.trimmed(), name.size(), {}});
        // Only blank lines follow the new one, so every other key keeps its index.
        s.keyIndex.insert(keyOf(name), at);
    }
    markDirty();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    if (m_readOnly)
        return;
    const QString k = keyOf(oneLine(section));
    bool erased = false;
    for (size_t i = m_sections.size(); i-- > 1;) {
        if (m_sections[i].hasHeader && keyOf(m_sections[i].name) == k) {
            m_sections.erase(m_sections.begin() + qsizetype(i));
            erased = true;
        }
    }
    if (erased) {
        rebuildIndex();
        markDirty();
    }
}

void IniFile::markDirty()
{
    m_dirty = true;
    scheduleCommit();
}

void IniFile::scheduleCommit()
{
    if (m_commitScheduled)
        return;
    m_commitScheduled = true;
    // A queued call runs as soon as the current event's handling is over, so all the
    // writes of one event go to disk in one commit, before the loop waits again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_commitScheduled = false;
            flush();
        },
        Qt::QueuedConnection);
}

QByteArray IniFile::serialize() const
{
    // Lines read keep their own ends; new ones take the first line's.
    const QString newEol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const Line *last = nullptr;
    for (const Section &s : m_sections)
        if (!s.lines.empty())
            last = &s.lines.back();
    QString out;
    for (const Section &s : m_sections) {
        for (const Line &l : s.lines) {
            out += l.text;
            QString eol = l.eol;
            if (eol.isEmpty() && (&l != last || m_finalLineBreak))
                eol = newEol;
            // A carriage return at the end of the text would be read as part of a
            // line-feed end.
            if (eol == QLatin1String("\n") && l.text.endsWith(QLatin1Char('\r')))
                eol = QStringLiteral("\r\n");
            out += eol;
        }
    }
    QByteArray bytes;
    if (m_bom)
        bytes = "\xef\xbb\xbf";
    // A file read as Latin-1 stays Latin-1 while it can and while it would be read as
    // Latin-1 again; a character beyond it, or bytes that a reader would take as UTF-8
    // (its only invalid bytes were overwritten), make the whole file UTF-8, which keeps
    // every character as it is.
    if (m_latin1 && fitsLatin1(out)) {
        const QByteArray latin1 = out.toLatin1();
        if (!isUtf8(latin1)) {
            bytes += latin1;
            return bytes;
        }
    }
    bytes += out.toUtf8();
    return bytes;
}

bool IniFile::flush()
{
    if (!m_dirty || m_readOnly)
        return !m_dirty;
    if (!m_unreadable.isEmpty()) {
        const QFileInfo fi(m_path);
        if (!fi.exists() || fi.isDir())
            m_unreadable.clear();
    }
    AtomicWriteResult r{false, m_unreadable};
    if (m_unreadable.isEmpty()) {
        // Bytes the file already holds are not written again: no new inode, no fsync.
        const QByteArray bytes = serialize();
        r = fileHoldsExactly(m_path, bytes) ? AtomicWriteResult{true, QString()}
                                            : writeFileAtomically(m_path, bytes);
    }
    if (r.ok) {
        m_dirty = false;
        m_lastError.clear();
        m_failureReported = false;
        return true;
    }
    m_lastError = QStringLiteral("The settings could not be saved. %1").arg(r.error);
    if (!m_failureReported) {
        m_failureReported = true;
        reportFailure(m_lastError);
    }
    return false;
}

void IniFile::reportFailure(const QString &message)
{
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&IniFile::writeFailed));
    Q_EMIT writeFailed(message);
    if (heard)
        return;
    // Nobody listens: tell the user ourselves, when there is a way to.
    const QCoreApplication *app = QCoreApplication::instance();
    if (services().dialogs && app && app->inherits("QApplication"))
        services().dialogs->messageDlg(message, MsgType::Error, mbOK);
    else
        qWarning().noquote() << message;
}
