#pragma once
// The alarm's sound, chosen by the alarm type of section "Alarm"; the alarm check and the
// Setup dialog's preview both play it through here.

// 1 ten beeps one after another, 2 asterisk, 3 exclamation, 4 hand, 5 question, 6 one
// beep, any other type no sound.
void SoundAlarm(int alarmType);
