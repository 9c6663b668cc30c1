#include "platform/inifile.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTimer>

namespace {

QString keyOf(const QString &name)
{
    return name.trimmed().toLower();
}

// Text of a file whose encoding is not known: UTF-8 when it is valid, else Latin-1, so
// that every byte survives a round trip.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

IniFile::IniFile(const QString &path, QObject *parent)
    : QObject(parent), m_path(path)
{
    load();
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
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        rebuildIndex();
        return;
    }
    const QByteArray bytes = f.readAll();
    m_finalLineBreak = bytes.isEmpty() || bytes.endsWith('\n');
    const QString text = decode(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = n;
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        start = end + 1;

        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            Section s;
            s.name = trimmed.mid(1, trimmed.size() - 2);
            s.lines.push_back(Line{line, QString(), -1});
            m_sections.push_back(std::move(s));
            continue;
        }
        Line l{line, QString(), -1};
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            l.key = line.left(eq).trimmed();
            l.eq = eq;
        }
        m_sections.back().lines.push_back(std::move(l));
    }
    rebuildIndex();
}

void IniFile::rebuildIndex()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < qsizetype(m_sections.size()); ++i) {
        Section &s = m_sections[size_t(i)];
        s.keyIndex.clear();
        for (qsizetype j = 0; j < qsizetype(s.lines.size()); ++j) {
            const Line &l = s.lines[size_t(j)];
            if (!l.key.isEmpty()) {
                const QString k = l.key.toLower();
                if (!s.keyIndex.contains(k))
                    s.keyIndex.insert(k, j);
            }
        }
        if (s.hasHeader) {
            const QString k = keyOf(s.name);
            if (!m_sectionIndex.contains(k))
                m_sectionIndex.insert(k, i);
        }
    }
}

const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    const auto si = m_sectionIndex.constFind(keyOf(section));
    if (si == m_sectionIndex.constEnd())
        return nullptr;
    const Section &s = m_sections[size_t(*si)];
    const auto ki = s.keyIndex.constFind(keyOf(key));
    if (ki == s.keyIndex.constEnd())
        return nullptr;
    return &s.lines[size_t(*ki)];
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
    return readRaw(section, key, def).left(MaxValueLength);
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

IniFile::Section &IniFile::sectionFor(const QString &section)
{
    const QString k = keyOf(section);
    const auto si = m_sectionIndex.constFind(k);
    if (si != m_sectionIndex.constEnd())
        return m_sections[size_t(*si)];
    Section s;
    s.name = section;
    s.lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), QString(), -1});
    m_sections.push_back(std::move(s));
    m_sectionIndex.insert(k, qsizetype(m_sections.size()) - 1);
    return m_sections.back();
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (m_readOnly)
        return;
    Section &s = sectionFor(section);
    const QString k = keyOf(key);
    const QString lineText = key + QLatin1Char('=') + value;
    const auto ki = s.keyIndex.constFind(k);
    if (ki != s.keyIndex.constEnd()) {
        Line &l = s.lines[size_t(*ki)];
        const QString newText = l.text.left(l.eq + 1) + value;
        if (newText == l.text)
            return;
        l.text = newText;
    } else {
        // New keys go behind the section's last entry, before trailing blank lines.
        qsizetype at = qsizetype(s.lines.size());
        while (at > 1 && s.lines[size_t(at - 1)].key.isEmpty()
               && s.lines[size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        s.lines.insert(s.lines.begin() + at, Line{lineText, key, key.size()});
        s.keyIndex.clear();
        for (qsizetype j = 0; j < qsizetype(s.lines.size()); ++j) {
            const Line &l = s.lines[size_t(j)];
            if (!l.key.isEmpty() && !s.keyIndex.contains(l.key.toLower()))
                s.keyIndex.insert(l.key.toLower(), j);
        }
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
    const QString k = keyOf(section);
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
    if (!m_commitScheduled) {
        m_commitScheduled = true;
        // Runs as soon as control is back in the event loop.
        QTimer::singleShot(0, this, [this] {
            m_commitScheduled = false;
            flush();
        });
    }
}

QByteArray IniFile::serialize() const
{
    QString out;
    bool first = true;
    for (const Section &s : m_sections) {
        for (const Line &l : s.lines) {
            if (!first)
                out += QLatin1Char('\n');
            out += l.text;
            first = false;
        }
    }
    if (!first && m_finalLineBreak)
        out += QLatin1Char('\n');
    return out.toUtf8();
}

bool IniFile::flush()
{
    if (!m_dirty || m_readOnly)
        return !m_dirty;
    const AtomicWriteResult r = writeFileAtomically(m_path, serialize());
    if (r.ok) {
        m_dirty = false;
        m_lastError.clear();
        m_failureReported = false;
        return true;
    }
    m_lastError = r.error;
    if (!m_failureReported) {
        m_failureReported = true;
        Q_EMIT writeFailed(r.error);
    }
    return false;
}
