// A test that crashes or hangs says where: on a fatal signal, or when it outlives its watchdog
// (QV_TEST_WATCHDOG seconds), every thread's stack is printed to stderr (by gdb attached to the
// process where it is installed; on a crash the crashing thread's own frames first), then the
// process ends. A crash or hang under load on a CI machine is otherwise only a line "SegFault" or
// "Timeout" with nothing to go on.
#include "common/CrashReport.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

char pidText[16];
volatile sig_atomic_t reporting = 0;

void say(const char *text)
{
    (void)!write(STDERR_FILENO, text, std::strlen(text));
}

// Every thread's stack from gdb attached to this process, on stderr; waits for it. Only
// async-signal-safe calls: a fatal signal's handler uses it too.
void printEveryThread()
{
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const char *argv[] = {"timeout", "60", "gdb", "-nx", "-batch", "-p", pidText,
                              "-ex", "set print thread-events off",
                              "-ex", "thread apply all bt", nullptr};
        execvp("timeout", const_cast<char *const *>(argv));
        _exit(127);
    }
    if (child > 0) {
        say("*** every thread, from gdb:\n");
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        say("*** end of the report\n");
    }
}

// Only async-signal-safe calls here; the report is best effort.
void onFatal(int sig)
{
    if (reporting) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    reporting = 1;
    say("\n*** fatal signal ");
    say(sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE" : sig == SIGILL ? "SIGILL" : "SIGABRT");
    say(": the crashing thread's frames:\n");
    void *frames[64];
    const int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    printEveryThread();
    signal(sig, SIG_DFL);
    raise(sig);
}

} // namespace

void reportCrashes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return; // the sanitizer's own report says more
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    return;
#endif
#endif
    std::snprintf(pidText, sizeof pidText, "%d", int(getpid()));
#ifdef PR_SET_PTRACER
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); // gdb, our child, may attach
#endif
    void *warm[1];
    backtrace(warm, 1); // loads what backtrace needs now, not inside a handler
    struct sigaction a {};
    a.sa_handler = onFatal;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &a, nullptr);
    // A test that hangs is killed by its runner's timeout without a word: shortly before it,
    // it says where every thread waits, and ends.
    if (const char *limit = std::getenv("QV_TEST_WATCHDOG")) {
        const int seconds = std::atoi(limit);
        if (seconds > 0)
            std::thread([seconds] {
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                reporting = 1;
                std::fprintf(stderr, "\n*** still running after %d s: where every thread waits\n", seconds);
                printEveryThread();
                std::abort();
            }).detach();
    }
}
