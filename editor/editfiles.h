#pragma once
// The editor's file lists kept in the settings file: the recent files (section
// "Recent Files"), the user quick files (section "Quick"), the file filters (section
// "Filters"), the desktop's own quick files, and the reading of a text handed over by a
// second start. No window here.

#include <QString>
#include <QStringList>

class IniFile;

// Ten recent files, 1 the newest.
class RecentFileList {
public:
    static constexpr int Count = 10;
    QString entry(int i) const { return (i >= 1 && i <= Count) ? m_entries[i - 1] : QString(); }
    bool contains(const QString &name) const;
    // Puts the name first, unless it is blank, listed already, or cannot be stored whole;
    // true when the list changed.
    bool add(const QString &name);
    void load(const IniFile &ini);
    // False when a write failed (the keys not yet written stay as they were).
    bool save(IniFile &ini) const;

private:
    QString m_entries[Count];
};

// Up to twenty user quick files.
class QuickFileList {
public:
    static constexpr int MaxCount = 20;
    int count() const { return m_count; }
    QString file(int i) const { return (i >= 1 && i <= m_count) ? m_files[i - 1] : QString(); }
    // Count above 20 reads the first 20; below 0 or not a number reads none.
    void load(const IniFile &ini);
    // The number (1..count) of the file equal to the name, or 0.
    int find(const QString &name) const;
    // Appends the name and writes key Count and its Extra key; false when the list is
    // full or the name cannot be stored whole.
    bool add(IniFile &ini, const QString &name);
    // Removes entry k and rewrites the section (erased when the list is empty).
    void remove(IniFile &ini, int k);

private:
    QString m_files[MaxCount];
    int m_count = 0;
};

// A name the settings file can keep whole: at most 255 characters, no line break.
bool IsStorableName(const QString &name);

// The four start-up and settings files of this desktop offered in the Quick menu
// (index 0..3 for Tags 21..24).
QStringList SystemQuickFiles();
// The name may become a user quick file: it is none of the system files and no user
// quick file yet.
bool CanQuickAdd(const QString &name, const QuickFileList &quick);

// Filters: "Description|mask;mask", keys "1".."16" of section Filters.
constexpr int MaxFilters = 16;
// The filters as stored, in order, up to the first empty value or the sixteenth.
QStringList ReadFilters(const IniFile &ini);
// The filter text: the filters joined by "|" ("All Files|*.*" without any).
QString FilterText(const QStringList &filters);
// The filter text as file-dialog name filters ("Text Files (*.txt)"); a filter without
// "|" is offered with all files as its mask.
QStringList DialogFilters(const QString &filterText);
// The default filter number as the dialogs use it: 1 when it names no filter.
int ValidFilterDefault(int filterDefault, int filterCount);
void WriteDefaultFilters(IniFile &ini);

// A second start's text read as a request.
struct HandOff {
    QString name;       // the file named, as given; empty when the text names none
    bool print = false; // "/P": print it instead of showing it
};
HandOff ReadHandOff(const QString &text);
