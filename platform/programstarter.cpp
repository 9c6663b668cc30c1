#include "platform/realservices.h"

// Placeholder until the program starter lands: refuses every start.
namespace {
class NoStarter : public ProgramStarter {
public:
    int shellExecute(const QString &, const QString &, const QString &, int) override { return 2; }
    int winExec(const QString &, int) override { return 2; }
};
} // namespace

ProgramStarter *realProgramStarter()
{
    static NoStarter s;
    return &s;
}
