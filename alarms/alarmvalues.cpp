/*
 * Defines the alarm state shared across the program and loads its settings part from the settings
 * file.
 */
#include "alarms/alarmvalues.h"

#include "platform/inifile.h"
#include "common/globals.h"

AlarmValues AlarmSettings;
bool AlarmBusy = false;
int SnoozeMinutes = 0;
const QString AlarmSection = QStringLiteral("Alarm");

// Resets to the defaults first, so they stand when there is no settings file.
void AlarmValues::read()
{
    *this = AlarmValues();
    if (!SettingsFile)
        return;
    AlarmType = SettingsFile->readInteger(AlarmSection, QStringLiteral("AlarmType"), 1);
    // Only the upper end is bounded: 9 becomes 6, while 0 stays 0, for which SoundAlarm plays
    // nothing.
    if (AlarmType > 6)
        AlarmType = 6;
    ShowOnStartup = SettingsFile->readBool(AlarmSection, QStringLiteral("ShowOnStartup"), false);
    Show = SettingsFile->readBool(AlarmSection, QStringLiteral("Show"), true);
    Sound = SettingsFile->readBool(AlarmSection, QStringLiteral("Sound"), true);
    LastAlarm = SettingsFile->readString(AlarmSection, QStringLiteral("LastAlarm"), QString());
    LastAlarm2 = SettingsFile->readString(AlarmSection, QStringLiteral("LastAlarm2"), QString());
}
