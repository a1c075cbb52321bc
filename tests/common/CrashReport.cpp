// A test that crashes says where: on a fatal signal every thread's stack is printed to stderr
// (by gdb attached to the dying process where it is installed, else the crashing thread's own
// frames), then the signal takes its course. A crash under load on a CI machine is otherwise
// only a line "SegFault" with nothing to go on.
#include "common/CrashReport.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

char pidText[16];
volatile sig_atomic_t reporting = 0;

void say(const char *text)
{
    (void)!write(STDERR_FILENO, text, std::strlen(text));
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
        while (waitpid(child, &status, 0) < 0) {
        }
        say("*** end of the crash report\n");
    }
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
}
