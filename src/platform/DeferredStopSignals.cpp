/*
 * On Unix, SIGTERM and SIGINT go through a self-pipe: the handler notes the signal and writes a
 * byte, and a socket notifier runs the callback on the event loop. The destructor restores the
 * earlier handlers and raises any noted signal again. Elsewhere nothing is installed and
 * signalled() is always false.
 */
#include "platform/DeferredStopSignals.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t g_signal = 0;
// One pipe serves the whole process; -1 means it is not made yet.
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: note the signal and wake the event loop.
extern "C" void onDeferredStopSignal(int sig)
{
    g_signal = sig;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

bool makePipe()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe(g_pipe) != 0)
        return false;
    // Non-blocking ends keep the handler's write from blocking and let draining stop when empty.
    // Close-on-exec keeps the ends out of child processes.
    for (const int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

void drainPipe()
{
    char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

constexpr int Signals[] = {SIGTERM, SIGINT};

} // namespace

struct DeferredStopSignals::Private {
    struct sigaction previous[2] = {};
    bool installed = false;
    std::unique_ptr<QSocketNotifier> notifier;
};

DeferredStopSignals::DeferredStopSignals(std::function<void()> onSignal) : d(std::make_unique<Private>())
{
    if (!makePipe())
        return;
    // Bytes or a signal left from an earlier instance are cleared, so they cannot fire this
    // callback.
    drainPipe();
    g_signal = 0;
    d->notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(),
                     [onSignal = std::move(onSignal)] {
                         drainPipe();
                         if (onSignal)
                             onSignal();
                     });
    struct sigaction action = {};
    action.sa_handler = onDeferredStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        sigaction(Signals[i], &action, &d->previous[i]);
    d->installed = true;
}

DeferredStopSignals::~DeferredStopSignals()
{
    if (!d->installed)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(Signals[i], &d->previous[i], nullptr);
    // The notifier goes first so the callback cannot run again. The restored handling then decides
    // what the raise does.
    d->notifier.reset();
    const int sig = g_signal;
    if (sig != 0) {
        g_signal = 0;
        std::raise(sig);
    }
}

bool DeferredStopSignals::signalled() { return g_signal != 0; }

} // namespace platform

#else

namespace platform {
struct DeferredStopSignals::Private {};
DeferredStopSignals::DeferredStopSignals(std::function<void()>) {}
DeferredStopSignals::~DeferredStopSignals() = default;
bool DeferredStopSignals::signalled() { return false; }
} // namespace platform

#endif
