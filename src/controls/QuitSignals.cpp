/*
 * Carries a signal into the event loop through a pipe: the handler writes one byte, and a socket
 * notifier on the reading end wakes up and calls `quit`. The flag quitAsked is shared by the three
 * signals, so SIGTERM after SIGINT counts as the second request.
 */
#include "controls/QuitSignals.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int quitPipe[2] = {-1, -1};
volatile sig_atomic_t quitAsked = 0;

extern "C" void quitSignalHandler(int sig)
{
    if (quitAsked) {
        // Asked again: whatever holds the program up, it ends now. The signal is blocked while
        // its handler runs, so the default action takes it as soon as the handler returns.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
        raise(sig);
        return;
    }
    quitAsked = 1;
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = write(quitPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void onQuitSignal(std::function<void()> quit)
{
    // A pipe already open means an earlier call did the setup; if no pipe can be made, the signals
    // keep their present handling.
    if (quitPipe[0] >= 0 || pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
        char byte;
        // The pipe does not block, so the loop ends once it is empty. Switching the notifier off
        // then keeps `quit` from being called twice.
        while (read(quitPipe[0], &byte, 1) > 0) {
        }
        notifier->setEnabled(false);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

#else

void onQuitSignal(std::function<void()>) {}

#endif
