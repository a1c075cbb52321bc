#include "player/PlayerClock.h"

#include "mididevice/RealtimeThreads.h"

#include <QThread>
#include <QTimer>


using namespace std::chrono;

TPlayerClock::TPlayerClock(TControl *, const std::string &name) : TComponent(name)
{
    timer_ = new QTimer();
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { due(); });
}

TPlayerClock::~TPlayerClock() { delete timer_; }

void TPlayerClock::setInterval(unsigned ms)
{
    // The next wait takes it; the schedule goes on from the last deadline.
    interval_ = ms < 1 ? 1 : (ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms);
}

void TPlayerClock::setEnabled(bool b)
{
    if (b == enabled_)
        return;
    enabled_ = b;
    if (b) {
        // The one-time work comes before the first deadline, so the first tick is as punctual
        // as the rest: the real-time request when the event loop runs (a play pressed; a test
        // calling the handler directly leaves its thread as it is).
        if (QThread::currentThread()->loopLevel() > 0)
            requestRealtimeClock();
        sched_.start(clock::now(), milliseconds(interval_));
        arm();
    } else {
        timer_->stop();
    }
}

bool TPlayerClock::running() const { return timer_->isActive(); }

void TPlayerClock::resumeOnGrid()
{
    if (enabled_)
        return;
    if (sched_.deadline == clock::time_point{}) {
        setEnabled(true);  // never ran: nothing to keep
        return;
    }
    enabled_ = true;
    sched_.resume(clock::now(), milliseconds(interval_));
    arm();
}

void TPlayerClock::fire()
{
    if (OnTimer)
        OnTimer(this);
}

void TPlayerClock::arm()
{
    const auto left = sched_.deadline - clock::now();
    // The event loop wakes on whole milliseconds: wake just before, wait out the rest in due().
    const auto ms = left > 0ns ? duration_cast<milliseconds>(left) : 0ms;
    timer_->start(int(ms.count()));
}

void TPlayerClock::due()
{
    if (!enabled_)
        return;
    // Less than a millisecond early: wait it out here, so the tick starts on its deadline.
    while (clock::now() < sched_.deadline && sched_.deadline - clock::now() < 2ms) {
    }
    if (clock::now() < sched_.deadline) {
        arm();
        return;
    }
    // The first tick the event loop runs asks for real-time scheduling (not a test's direct call).
    requestRealtimeClock();
    const auto began = clock::now();
    const auto was = sched_.deadline;
    fire();
    if (!enabled_ || sched_.deadline != was)
        return;  // the tick stopped the clock, or stopped and started it anew
    if (sched_.next(began, clock::now(), milliseconds(interval_), maxcatchup()))
        ++restarts_;
    arm();
}

bool requestRealtimeClock()
{
    static int state = -1;  // -1 not asked yet, 0 no, 1 yes
    if (state < 0)
        state = realtime::request() ? 1 : 0;
    return state == 1;
}
