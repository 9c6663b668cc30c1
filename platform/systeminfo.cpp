#include "platform/realservices.h"

// Placeholder until the memory figures land.
namespace {
class NoSystemInfo : public SystemInfo {
public:
    qint64 freeMemoryBytes() const override { return 0; }
    int freeResourcesPercent() const override { return 0; }
};
} // namespace

SystemInfo *realSystemInfo()
{
    static NoSystemInfo s;
    return &s;
}
