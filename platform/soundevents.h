#pragma once
// The sound theme's events for each system sound, in the order the sound service tries
// them; the X bell sounds when none of them plays.

#include "platform/services.h"

#include <QStringList>

QStringList SoundEventIds(SystemSound sound);
