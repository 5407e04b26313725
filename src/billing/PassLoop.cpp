/*
 * SIGTERM and SIGINT only set a volatile sig_atomic_t flag, the kind of write a signal handler may
 * make; passes and waits poll it.
 */
#include "billing/PassLoop.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace billing {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onStopSignal(int)
{
    g_stop = 1;
}

} // namespace

void installStopSignals()
{
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

bool stopSignalled() { return g_stop != 0; }
void clearStopSignal() { g_stop = 0; }

bool waitUnlessStopped(int ms)
{
    QElapsedTimer t;
    t.start();
    while (!stopSignalled() && t.elapsed() < ms)
        QThread::msleep(quint32(qMin<qint64>(100, ms - t.elapsed())));
    return !stopSignalled();
}

} // namespace billing
