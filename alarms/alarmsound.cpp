/*
 * Turns an alarm type into a system sound and plays it through the sound service; when no sound
 * service is set, the call returns without playing anything.
 */
#include "alarms/alarmsound.h"

#include "platform/services.h"

void SoundAlarm(int alarmType)
{
    Sound *sound = services().sound;
    if (!sound)
        return;
    switch (alarmType) {
    case 1: sound->play(SystemSound::Beep, 10); break;
    case 2: sound->play(SystemSound::Asterisk); break;
    case 3: sound->play(SystemSound::Exclamation); break;
    case 4: sound->play(SystemSound::Hand); break;
    case 5: sound->play(SystemSound::Question); break;
    case 6: sound->play(SystemSound::Beep); break;
    default: break;
    }
}
