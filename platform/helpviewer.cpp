#include "platform/realservices.h"

// Placeholder until the help viewer lands.
namespace {
class NoHelp : public Help {
public:
    void showContents() override {}
    void showTopic(int) override {}
    void quit() override {}
};
} // namespace

Help *realHelp()
{
    static NoHelp h;
    return &h;
}
