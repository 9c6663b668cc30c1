/*
 * Supplies the wall clock in local time through one shared Clock object.
 */
#include "platform/realservices.h"

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

Clock *realClock()
{
    static SystemClock clock;
    return &clock;
}
