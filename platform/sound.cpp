#include "platform/realservices.h"
#include "platform/soundevents.h"

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <canberra.h>
#include <dlfcn.h>

#include <deque>
#include <type_traits>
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

// libcanberra and the codecs it pulls in are loaded at the first sound, not at start: most
// runs play none.
struct CanberraApi {
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_destroy) contextDestroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play_full) playFull = nullptr;
    decltype(&ca_proplist_create) proplistCreate = nullptr;
    decltype(&ca_proplist_sets) proplistSets = nullptr;
    decltype(&ca_proplist_destroy) proplistDestroy = nullptr;

    // False when the library or one of its calls is missing; the X bell stands in then.
    bool load()
    {
        // Never unloaded: its threads may still report the end of a sound.
        void *lib = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        auto get = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        return get(contextCreate, "ca_context_create") && get(contextDestroy, "ca_context_destroy")
            && get(changeProps, "ca_context_change_props")
            && get(playFull, "ca_context_play_full")
            && get(proplistCreate, "ca_proplist_create") && get(proplistSets, "ca_proplist_sets")
            && get(proplistDestroy, "ca_proplist_destroy");
    }
};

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
            m_ca.contextDestroy(m_context);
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
        if (m_ca.proplistCreate(&props) != CA_SUCCESS)
            return false;
        const QByteArray name = eventId.toUtf8();
        m_ca.proplistSets(props, CA_PROP_EVENT_ID, name.constData());
        const int rc = m_ca.playFull(m_context, id, props, &soundFinished, nullptr);
        m_ca.proplistDestroy(props);
        return rc == CA_SUCCESS;
    }

    void ensureContext()
    {
        if (m_tried)
            return;
        m_tried = true;
        if (!m_ca.load() || m_ca.contextCreate(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return;
        }
        QByteArray name = QCoreApplication::applicationName().toUtf8();
        if (name.isEmpty())
            name = "skvt";
        m_ca.changeProps(m_context, CA_PROP_APPLICATION_NAME, name.constData(),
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

    CanberraApi m_ca;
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
