#pragma once
// The alarm settings held in memory for the whole run (section "Alarm"), shared by the
// alarm window, the tick's alarm check and the Setup dialog.

#include <QString>

struct AlarmValues {
    int AlarmType = 1;          // the sound; above 6 is taken as 6
    bool ShowOnStartup = false; // show the alarm window at start-up
    bool Show = true;           // show the pop-up
    bool Sound = true;          // sound the alarm
    QString LastAlarm;          // the last alarm, first line
    QString LastAlarm2;         // the last alarm, second line

    // Reads the values from section "Alarm", with their defaults.
    void read();
};

extern AlarmValues AlarmSettings;

// True while the alarm check handles a record, so that a tick arriving inside that
// handling does not start another.
extern bool AlarmBusy;
// Snooze minutes chosen in the alarm pop-up, 0 for none.
extern int SnoozeMinutes;

// Section and keys.
extern const QString AlarmSection;      // "Alarm"
