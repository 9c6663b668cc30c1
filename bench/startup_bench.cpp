// Start-up figures: the program's start to its first idle moment with every module that
// this build has, and the round trip of a second start that hands a file name to a
// running instance (spawn to exit, on our own clock); each against a minimal Qt Widgets
// program that shows one frameless window holding one line of text, started back to back
// in the same rounds and printed as a ratio, with the peak memory of each. The empty
// frameless window is shown beside it for reference.
//
// Run from the build folder:
//   bench/startup_bench [rounds]
// Every start runs headless (offscreen) in a settings and runtime folder of its own.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Child {
    pid_t pid = -1;
    int err = -1; // read end of the child's stderr
    QByteArray log;
};

std::vector<std::string> environmentFor(const QString &home, const QString &runtime)
{
    auto replaced = [](const std::string &v) {
        for (const char *name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "SKVT_HOME=",
                                 "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "QT_LOGGING_RULES="})
            if (v.rfind(name, 0) == 0)
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (!replaced(*e))
            env.push_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("SKVT_SESSION_DRYRUN=1");
    env.push_back("QT_LOGGING_RULES=skvt.startup.debug=true;qt.qpa.*=false");
    env.push_back("SKVT_HOME=" + home.toStdString());
    env.push_back("XDG_CONFIG_HOME=" + (home + QStringLiteral("/xdg")).toStdString());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
    return env;
}

// Waits for the child to end, reading its stderr, and returns its peak resident memory in
// KiB; no polling interval, so the moment it returns is the moment the child ended.
long waitEnd(Child &c)
{
    if (c.pid <= 0)
        return -1;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(c.err, buf, sizeof buf);
        if (n > 0)
            c.log.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break; // end of file: the child has gone (it starts nothing that keeps stderr)
    }
    int status = 0;
    rusage usage{};
    while (::wait4(c.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ::close(c.err);
    c.pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "a second start ended with status %d:\n%s\n", status, c.log.constData());
    return usage.ru_maxrss;
}

Child spawn(const char *program, const std::vector<std::string> &args,
            const std::vector<std::string> &env, const QString &dir)
{
    Child c;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string d = dir.toStdString();
    posix_spawn_file_actions_addchdir_np(&actions, d.c_str());
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&c.pid, program, &actions, nullptr, argv.data(), envp.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.err = fds[0];
    return c;
}

// Reads the child's stderr until marker shows; false at end of file or after timeoutMs.
bool waitFor(Child &c, const char *marker, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!c.log.contains(marker)) {
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0)
            return false;
        pollfd p{c.err, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(c.err, buf, sizeof buf);
        if (n <= 0)
            return false;
        c.log.append(buf, n);
    }
    return true;
}

// Reads what is waiting without blocking, so that a long-running child never stalls on a
// full pipe.
void drain(Child &c)
{
    for (;;) {
        pollfd p{c.err, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return;
        char buf[4096];
        if (::read(c.err, buf, sizeof buf) <= 0)
            return;
    }
}

// Ends the child (when asked) and returns its peak resident memory in KiB.
long finish(Child &c, bool terminate)
{
    if (c.pid <= 0)
        return -1;
    if (terminate)
        ::kill(c.pid, SIGTERM);
    int status = 0;
    rusage usage{};
    for (int waited = 0;; waited += 10) {
        drain(c);
        const pid_t r = ::wait4(c.pid, &status, WNOHANG, &usage);
        if (r == c.pid)
            break;
        if (waited > 10000)
            ::kill(c.pid, SIGKILL);
        ::usleep(10000);
    }
    ::close(c.err);
    c.pid = -1;
    return usage.ru_maxrss;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> ms;
    long peakKiB = 0;
};

// Start to first idle, then ended.
bool startToIdle(const char *program, const std::vector<std::string> &env, const QString &dir,
                 Figures &f, const std::vector<std::string> &args = {})
{
    QElapsedTimer t;
    t.start();
    Child c = spawn(program, args, env, dir);
    if (c.pid <= 0)
        return false;
    const bool ok = waitFor(c, "first idle", 30000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const long peak = finish(c, true);
    if (!ok) {
        std::fprintf(stderr, "%s did not reach its first idle moment:\n%s\n", program, c.log.constData());
        return false;
    }
    f.ms.push_back(ms);
    f.peakKiB = std::max(f.peakKiB, peak);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir home, runtime, work;
    if (!home.isValid() || !runtime.isValid() || !work.isValid())
        return 1;
    {
        QFile ini(home.path() + QStringLiteral("/SKVT.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Settings]\nMods=1111\n");
    }
    const std::vector<std::string> env = environmentFor(home.path(), runtime.path());

    // One start first, so that every module has written its first-run settings.
    Figures warmUp;
    if (!startToIdle(SKVT_PROGRAM, env, work.path(), warmUp)
        || !startToIdle(SKVT_MINIMAL_WINDOW, env, work.path(), warmUp, {"text"}))
        return 1;

    Figures program, minimal, empty;
    for (int i = 0; i < rounds; ++i) {
        if (!startToIdle(SKVT_MINIMAL_WINDOW, env, work.path(), minimal, {"text"})
            || !startToIdle(SKVT_PROGRAM, env, work.path(), program)
            || !startToIdle(SKVT_MINIMAL_WINDOW, env, work.path(), empty))
            return 1;
    }

    // Second starts against a running first instance.
    Child first = spawn(SKVT_PROGRAM, {}, env, work.path());
    if (first.pid <= 0 || !waitFor(first, "first idle", 30000)) {
        std::fprintf(stderr, "the first instance did not start:\n%s\n", first.log.constData());
        finish(first, true);
        return 1;
    }
    Figures handOff, handOffMinimal;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        Child second = spawn(SKVT_PROGRAM, {"notes.txt"}, env, work.path());
        const long peak = waitEnd(second);
        handOff.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        handOff.peakKiB = std::max(handOff.peakKiB, peak);
        drain(first);
        // The anchor of the same round, while the first instance is running too.
        if (!startToIdle(SKVT_MINIMAL_WINDOW, env, work.path(), handOffMinimal, {"text"}))
            return 1;
        drain(first);
    }
    const long firstPeak = finish(first, true);

    const double minimalMs = median(minimal.ms);
    const double handOffMinimalMs = median(handOffMinimal.ms);
    std::printf("start-up figures, median of %d rounds, offscreen\n", rounds);
    std::printf("  minimal window, empty, start to first idle:    %8.1f ms   peak %7ld KiB\n",
                median(empty.ms), empty.peakKiB);
    std::printf("  minimal window, one line of text:              %8.1f ms   peak %7ld KiB\n",
                minimalMs, minimal.peakKiB);
    std::printf("  skvt, all modules built, start to first idle:  %8.1f ms   peak %7ld KiB   ratio %.2f\n",
                median(program.ms), program.peakKiB, median(program.ms) / minimalMs);
    std::printf("  minimal window with text, beside the hand-offs:%8.1f ms\n", handOffMinimalMs);
    std::printf("  skvt second start, hand-off, spawn to exit:    %8.1f ms   peak %7ld KiB   ratio %.2f\n",
                median(handOff.ms), handOff.peakKiB, median(handOff.ms) / handOffMinimalMs);
    std::printf("  skvt first instance serving the hand-offs:                   peak %7ld KiB\n",
                firstPeak);
    std::printf("  peak memory ratio, skvt / minimal with text:   %8.2f\n",
                double(program.peakKiB) / double(std::max(1L, minimal.peakKiB)));
    return 0;
}
