#include "platform/realservices.h"

#include <QApplication>
#include <canberra.h>

namespace {

// Plays the freedesktop sound theme's events through libcanberra; the X bell when no
// event plays (no sound service, or the theme lacks it).
class CanberraSound : public Sound {
public:
    ~CanberraSound() override
    {
        if (m_context)
            ca_context_destroy(m_context);
    }

    using Sound::play;
    void play(SystemSound sound, int times) override
    {
        if (times < 1)
            return;
        const char *id = "bell";
        switch (sound) {
        case SystemSound::Beep: id = "bell"; break;
        case SystemSound::Asterisk: id = "dialog-information"; break;
        case SystemSound::Exclamation: id = "dialog-warning"; break;
        case SystemSound::Hand: id = "dialog-error"; break;
        case SystemSound::Question: id = "dialog-question"; break;
        }
        if (!m_tried) {
            m_tried = true;
            if (ca_context_create(&m_context) != CA_SUCCESS)
                m_context = nullptr;
        }
        if (m_context
            && ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id, nullptr) == CA_SUCCESS)
            return;
        QApplication::beep();
    }

private:
    ca_context *m_context = nullptr;
    bool m_tried = false;
};

} // namespace

Sound *realSound()
{
    static CanberraSound sound;
    return &sound;
}
