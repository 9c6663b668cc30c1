#include "platform/realservices.h"
#include "platform/soundevents.h"

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <canberra.h>

#include <deque>
#include <mutex>

QStringList SoundEventIds(SystemSound sound)
{
    switch (sound) {
    case SystemSound::Beep: return {QStringLiteral("bell")};
    case SystemSound::Asterisk: return {QStringLiteral("dialog-information")};
    case SystemSound::Exclamation: return {QStringLiteral("dialog-warning")};
    case SystemSound::Hand: return {QStringLiteral("dialog-error")};
    // The freedesktop theme has no dialog-question (nor its fallback "dialog"), but it has
    // window-question.
    case SystemSound::Question:
        return {QStringLiteral("dialog-question"), QStringLiteral("window-question")};
    }
    return {};
}

namespace {

// How long an X bell is left to sound before the next repeat, and how long a played event
// may take before the queue goes on without its end being reported.
constexpr int BellGapMs = 250;
constexpr int EventLimitMs = 10000;

// libcanberra reports the end of a sound from a thread of its own. The report is handed
// to the main thread through this receiver, which lives as a child of the application:
// once it is gone (the application ended) nothing more is handed over.
std::mutex receiverMutex;
QObject *receiver = nullptr;

void soundFinished(ca_context *, uint32_t id, int error, void *);

// Plays the theme's events through one libcanberra context, one sound after another: a
// repeat starts when the previous sound has ended, so repeats never mix into one sound
// and the event loop is never held. The X bell stands in for an event that does not play.
class CanberraSound : public Sound {
public:
    ~CanberraSound() override
    {
        {
            const std::lock_guard lock(receiverMutex);
            receiver = nullptr;
        }
        if (m_context)
            ca_context_destroy(m_context);
    }

    using Sound::play;
    void play(SystemSound sound, int times) override
    {
        for (int i = 0; i < times; ++i)
            m_queue.push_back(sound);
        if (!m_busy)
            startNext();
    }

    // The end of the sound with this id, on the main thread.
    void finished(uint32_t id, int error)
    {
        if (!m_busy || id != m_playId)
            return;
        if (error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED) {
            // Not played after all (not found, no device): the next event, or the bell.
            ++m_attempt;
            tryEvents();
            return;
        }
        m_queue.pop_front();
        startNext();
    }

private:
    void startNext()
    {
        m_busy = false;
        ++m_playId;
        if (m_queue.empty())
            return;
        m_busy = true;
        m_attempt = 0;
        tryEvents();
    }

    void tryEvents()
    {
        const QStringList ids = SoundEventIds(m_queue.front());
        ensureContext();
        for (; m_context && m_attempt < ids.size(); ++m_attempt) {
            ++m_playId;
            if (playEvent(ids.at(m_attempt), m_playId)) {
                const uint32_t id = m_playId;
                QTimer::singleShot(EventLimitMs, receiverObject(),
                                   [this, id] { finished(id, CA_SUCCESS); });
                return;
            }
        }
        QApplication::beep();
        m_queue.pop_front();
        const uint32_t id = ++m_playId;
        QTimer::singleShot(BellGapMs, receiverObject(), [this, id] {
            if (m_busy && id == m_playId)
                startNext();
        });
    }

    bool playEvent(const QString &eventId, uint32_t id)
    {
        ca_proplist *props = nullptr;
        if (ca_proplist_create(&props) != CA_SUCCESS)
            return false;
        const QByteArray name = eventId.toUtf8();
        ca_proplist_sets(props, CA_PROP_EVENT_ID, name.constData());
        const int rc = ca_context_play_full(m_context, id, props, &soundFinished, nullptr);
        ca_proplist_destroy(props);
        return rc == CA_SUCCESS;
    }

    void ensureContext()
    {
        if (m_tried)
            return;
        m_tried = true;
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return;
        }
        QByteArray name = QCoreApplication::applicationName().toUtf8();
        if (name.isEmpty())
            name = "skvt";
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, name.constData(),
                                CA_PROP_APPLICATION_ID, "skvt", nullptr);
    }

    static QObject *receiverObject()
    {
        const std::lock_guard lock(receiverMutex);
        if (!receiver && QCoreApplication::instance()) {
            receiver = new QObject(QCoreApplication::instance());
            QObject::connect(receiver, &QObject::destroyed, [] {
                const std::lock_guard lock(receiverMutex);
                receiver = nullptr;
            });
        }
        return receiver;
    }

    ca_context *m_context = nullptr;
    bool m_tried = false;
    std::deque<SystemSound> m_queue; // the sound playing first, then the ones waiting
    bool m_busy = false;
    int m_attempt = 0;               // which of the sound's events is being tried
    uint32_t m_playId = 0;           // the current play; older reports are ignored
};

CanberraSound &canberraSound()
{
    static CanberraSound sound;
    return sound;
}

void soundFinished(ca_context *, uint32_t id, int error, void *)
{
    const std::lock_guard lock(receiverMutex);
    if (receiver)
        QMetaObject::invokeMethod(
            receiver, [id, error] { canberraSound().finished(id, error); }, Qt::QueuedConnection);
}

} // namespace

Sound *realSound()
{
    return &canberraSound();
}
