#pragma once
// The program's settings file: an INI file of [sections] and key=value lines.
//
// Section and key names compare without regard to letter case. Values are raw text: what
// is written is read back exactly, blanks at either end included, with no escaping.
// Booleans are "1" and "0". The file's order, its comments and lines this class does not
// understand are kept.
//
// Writes change the copy in memory and schedule a commit, which runs before control
// returns to the event loop; flush() commits at once, and the destructor commits what is
// left, and so does the application's aboutToQuit. A commit writes the whole file
// atomically. A failed commit is reported once (writeFailed; when nothing is connected to
// it, the message goes to the dialogs service, or to the log when there is none) and the
// values stay in memory for the next try.
//
// Names and values cannot hold line feeds: one written is stored as a blank (in a name a
// carriage return too; a value keeps it). A file that was not valid UTF-8 is read byte for
// byte as Latin-1 and written back the same way as long as every character fits and the
// bytes would be read as Latin-1 again, else as UTF-8; each line keeps its own end, new
// lines take the first line's, and a leading byte-order mark is kept.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class IniFile : public QObject {
    Q_OBJECT
public:
    // Longest text a read returns.
    static constexpr int MaxValueLength = 255;

    // Opens (reads) the file; a missing or unreadable file gives an empty one. A file that
    // exists but cannot be read is never replaced: commits fail until it is gone.
    explicit IniFile(const QString &path, QObject *parent = nullptr);
    ~IniFile() override;

    QString fileName() const { return m_path; }

    // Reads: the default when the key is absent. Text is cut to 255 characters (a
    // surrogate pair counts as one and is never split); an
    // integer that is not a decimal number or does not fit 32 bits gives the default; a
    // Boolean is an integer other than 0.
    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // The whole stored value, uncut (for callers that must not lose text).
    QString readRaw(const QString &section, const QString &key, const QString &def) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    // Key names of a section, in file order.
    QStringList sectionKeys(const QString &section) const;
    // How many key lines a section holds (a key on several lines counts each).
    qsizetype keyLineCount(const QString &section) const;
    // Calls f(key, value) for every key line of a section, in file order, without a
    // lookup per key: the key as the file spells it, the value as readString gives it, as
    // views that stay valid until the next change. A key may stand on more than one line;
    // reads find its first.
    template <typename F>
    void forEachValue(const QString &section, F &&f) const
    {
        if (const Section *s = findSection(section))
            for (const Line &l : s->lines)
                if (!l.key.isEmpty()) {
                    // The key as stored is the text before '=', trimmed; taken from the
                    // line's own text, it costs no second read of memory.
                    const QStringView text(l.text);
                    f(text.left(l.eq).trimmed(), cutValue(text.mid(l.eq + 1)));
                }
    }

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseSection(const QString &section);

    // A read-only file never writes (a second start must leave the file untouched).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Commits pending writes now. True when nothing is pending afterwards.
    bool flush();
    bool isDirty() const { return m_dirty; }
    // The message of the last failed commit, empty after a good one.
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    // Emitted once when commits start failing (not again until one succeeds).
    void writeFailed(const QString &message);

private:
    struct Line {
        QString text;   // the line as read or as it will be written
        QString key;    // empty for a line that is not key=value
        qsizetype eq = -1; // position of '=' in text
        QString eol;       // the line's own end as read ("\n", "\r\n"); empty for new lines
    };
    struct Section {
        QString name;        // as first written
        bool hasHeader = true;
        std::vector<Line> lines;
        QHash<QString, qsizetype> keyIndex; // lower-cased key -> first line with it
    };

    void load();
    void rebuildIndex();
    void rebuildKeyIndex(Section &s);
    void scheduleCommit();
    void reportFailure(const QString &message);
    const Section *findSection(const QString &section) const;
    const Line *find(const QString &section, const QString &key) const;
    // A value cut as reads cut it.
    static QStringView cutValue(QStringView value);
    Section &sectionFor(const QString &section);
    void markDirty();
    QByteArray serialize() const;

    QString m_path;
    std::vector<Section> m_sections; // m_sections[0] holds lines before the first header
    QHash<QString, qsizetype> m_sectionIndex; // lower-cased name -> index
    bool m_dirty = false;
    bool m_commitScheduled = false;
    bool m_readOnly = false;
    bool m_failureReported = false;
    bool m_finalLineBreak = true;
    bool m_crlf = false;        // the file's first line ends in CR LF
    bool m_latin1 = false;      // the file was not valid UTF-8
    bool m_bom = false;         // the file began with a UTF-8 byte-order mark
    QString m_lastError;
    // Why a file that exists could not be read; no commit may replace what was not read.
    QString m_unreadable;
};
