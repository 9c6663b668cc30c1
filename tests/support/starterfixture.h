#pragma once
// A starter window for a test. The starter window frees the settings file when it is
// destroyed; here the test's fixture owns that file, so it is kept out of the starter's
// reach.

#include "platform/inifile.h"
#include "shell/fakefrm.h"
#include "common/globals.h"

#include <memory>

struct StarterFixture {
    std::unique_ptr<TFakefrm> window = std::make_unique<TFakefrm>();
    ~StarterFixture()
    {
        IniFile *const kept = SettingsFile;
        SettingsFile = nullptr;
        window.reset();
        SettingsFile = kept;
    }
};
