// Start-up to the main window shown, against a bare Qt window on the same display. Each run is a
// fresh process (loader, static initialisers, fonts and the skin all count); the parent takes
// the time from just before the spawn to the moment the child saw its window exposed, and
// prints the median of the runs, with the CPU time the child had used by then (user + system),
// which a loaded machine disturbs less than the wall time, and the pages it touched for the first
// time (minor faults): on a virtual machine each costs tens of microseconds, so memory the start
// touches weighs as much as the work it does. The program starts as main() starts it: the main
// window first, the others made while the event loop is idle; the moment the last is made is
// printed too.
//   startup_bench [runs]          runs both, alternating, `runs` times each (default 15)
// The display is whatever QT_QPA_PLATFORM says (offscreen unless set); run it under xvfb-run
// with QT_QPA_PLATFORM=xcb for a real X server.
#include "controls/Controls.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void report(int fd)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const int64_t t[3] = {monotonicNs(),
                          (int64_t(ru.ru_utime.tv_sec) + ru.ru_stime.tv_sec) * 1000000 +
                              ru.ru_utime.tv_usec + ru.ru_stime.tv_usec,
                          int64_t(ru.ru_minflt)};
    (void)!write(fd, t, sizeof t);
}

// Processes events until the window is on the display; then reports the moment through the
// pipe.
void reportWhenExposed(QWidget *w, int fd)
{
    QElapsedTimer guard;
    guard.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();  // the first paint of what was exposed
    report(fd);
}

[[noreturn]] void childBare(int argc, char **argv, int fd)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("bare");
    w.resize(800, 600);
    w.show();
    reportWhenExposed(&w, fd);
    std::fflush(stdout);
    _exit(0);  // without the teardown, which is not part of a start
}

// What main() does, up to the main window shown; then on to the moment every window is made.
[[noreturn]] void childProgram(int argc, char **argv, int fd)
{
    QApplication app(argc, argv);
    startProgramWindows();
    reportWhenExposed(Form1->widget(), fd);
    QElapsedTimer guard;
    guard.start();
    while (windowsLeftToMake() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    report(fd);
    std::fflush(stdout);
    _exit(0);
}

struct Start {
    double wallMs = -1, cpuMs = -1, faults = -1;
    double allWallMs = -1, allCpuMs = -1;  // every window made
};

// One start of `mode` in a fresh process: from spawn to its window exposed.
Start runOnce(const char *self, const char *mode)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::string fdArg = std::to_string(fds[1]);
    char *args[] = {const_cast<char *>(self), const_cast<char *>(mode), fdArg.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = 0;
    const int64_t t0 = monotonicNs();
    const int rc = posix_spawn(&pid, self, &fa, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    int64_t t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0};
    const bool got = rc == 0 && read(fds[0], t1, sizeof t1) == sizeof t1;
    const bool gotAll = got && read(fds[0], t2, sizeof t2) == sizeof t2;
    close(fds[0]);
    int status = 0;
    if (rc == 0)
        waitpid(pid, &status, 0);
    if (!got)
        return {};
    Start s{double(t1[0] - t0) / 1e6, double(t1[1]) / 1e3, double(t1[2])};
    if (gotAll) {
        s.allWallMs = double(t2[0] - t0) / 1e6;
        s.allCpuMs = double(t2[1]) / 1e3;
    }
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && (!std::strcmp(argv[1], "bare") || !std::strcmp(argv[1], "program"))) {
        const int fd = std::atoi(argv[2]);
        int qargc = 1;
        if (!std::strcmp(argv[1], "bare"))
            childBare(qargc, argv, fd);
        childProgram(qargc, argv, fd);
    }
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                             : "offscreen", 1);
    setenv("QUORVANTIX_MIDI_API", "memory", 0);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = 0;
    std::vector<Start> bare, program;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(runOnce(self, "bare"));
        program.push_back(runOnce(self, "program"));
    }
    for (const auto *v : {&bare, &program})
        for (const Start &s : *v)
            if (s.wallMs < 0) {
                std::fprintf(stderr, "a start did not show its window\n");
                return 1;
            }
    auto med = [](const std::vector<Start> &v, double Start::*f) {
        std::vector<double> x;
        for (const Start &s : v)
            x.push_back(s.*f);
        return median(x);
    };
    const double bw = med(bare, &Start::wallMs), pw = med(program, &Start::wallMs);
    const double bc = med(bare, &Start::cpuMs), pc = med(program, &Start::cpuMs);
    const double bf = med(bare, &Start::faults), pf = med(program, &Start::faults);
    std::printf("platform %s, %d runs each, medians from spawn to window shown\n",
                std::getenv("QT_QPA_PLATFORM"), runs);
    std::printf("                 wall ms    cpu ms  page faults\n");
    std::printf("bare Qt window  %8.1f  %8.1f  %11.0f\n", bw, bc, bf);
    std::printf("main window     %8.1f  %8.1f  %11.0f\n", pw, pc, pf);
    std::printf("ratio           %8.2f  %8.2f  %11.2f\n", pw / bw, pc / bc, pf / bf);
    std::printf("all windows     %8.1f  %8.1f\n", med(program, &Start::allWallMs),
                med(program, &Start::allCpuMs));
    return 0;
}
