#include "platform/realservices.h"

// Placeholder until session control lands: refuses without a call.
namespace {
class NoSession : public SessionControl {
public:
    bool endSession(SessionEnd, QString *reason) override
    {
        if (reason)
            *reason = QStringLiteral("Ending the session is not available.");
        return false;
    }
};
} // namespace

SessionControl *realSessionControl()
{
    static NoSession s;
    return &s;
}
