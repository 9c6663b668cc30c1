// The program's front: a second start hands its command line to the running instance on
// QtCore alone and ends; otherwise the program proper is loaded and run. Loading the
// toolkit takes most of a second start's time, and a second start shows nothing.

#include "shell/secondstart.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// The program library beside this executable.
std::string programLibrary()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, size_t(n)) : std::string();
    const std::string::size_type slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "libskvt-program.so";
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> code = HandOffBeforeStart(arguments))
        return *code;

    const std::string library = programLibrary();
    void *program = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!program) {
        std::fprintf(stderr, "skvt: cannot load the program: %s\n", ::dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(::dlsym(program, "skvt_program_main"));
    if (!entry) {
        std::fprintf(stderr, "skvt: %s holds no program\n", library.c_str());
        return 1;
    }
    return entry(argc, argv);
}
