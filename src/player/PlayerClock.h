#pragma once
// The player's clock: a timer with the interface of the window timer that keeps an absolute
// schedule. Deadline n+1 is deadline n plus the interval in force after tick n, whatever the
// time tick n really ran, so a late tick is not carried into the tempo. The first tick after a
// start sets the schedule where it ran, and a tick that comes more than a few intervals late (a
// stalled machine) starts the schedule anew, instead of firing a burst of missed ticks.
#include "controls/Controls.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

class QTimer;

// The clock's schedule, apart from the timer that waits for it (so it can be driven by made-up
// times): deadline n+1 is deadline n plus the interval in force after tick n.
struct ClockSchedule {
    using clock = std::chrono::steady_clock;
    clock::time_point deadline{};
    bool ticked = false;  // a tick has run since the start

    void start(clock::time_point now, std::chrono::milliseconds interval)
    {
        deadline = now + interval;
        ticked = false;
    }
    // The next deadline after the tick that began at `began`, as seen at `now`. The first tick
    // after a start sets the grid where it ran: a start that comes late (the event loop busy
    // when play is pressed) is not made up by the ticks after it, heard as a burst. A later late
    // tick is made up by the next one; one so late that the clock stalled starts the grid anew
    // (returns true).
    bool next(clock::time_point began, clock::time_point now, std::chrono::milliseconds interval,
              std::chrono::milliseconds maxcatchup)
    {
        if (!ticked) {
            ticked = true;
            deadline = std::max(deadline, began) + interval;
            return false;
        }
        deadline += interval;
        if (now - deadline > maxcatchup) {
            deadline = now + interval;
            return true;
        }
        return false;
    }
    // Running again after a hold on the grid it had: the first deadline still ahead.
    void resume(clock::time_point now, std::chrono::milliseconds interval)
    {
        if (deadline > now)
            return;
        const auto step = std::chrono::duration_cast<std::chrono::nanoseconds>(interval);
        const auto behind = std::chrono::duration_cast<std::chrono::nanoseconds>(now - deadline);
        deadline += step * (behind / step + 1);
    }
};

class TPlayerClock : public TComponent {
public:
    using clock = std::chrono::steady_clock;
    explicit TPlayerClock(TControl *owner = nullptr, const std::string &name = "");
    ~TPlayerClock() override;
    TPlayerClock(const TPlayerClock &) = delete;
    TPlayerClock &operator=(const TPlayerClock &) = delete;

    unsigned Interval() const { return interval_; }
    void setInterval(unsigned ms);  // at least 1 ms
    bool Enabled() const { return enabled_; }
    void setEnabled(bool b);
    bool running() const;
    // Runs again after a hold (setEnabled(false)) on the schedule it had: the next tick is the
    // first deadline of the old grid still ahead, so an edit does not move the loop's timing.
    // Ticks whose deadlines passed during the hold are skipped, as held MIDI-clock ticks are.
    void resumeOnGrid();
    TNotifyEvent OnTimer;
    void fire();  // runs OnTimer (what one tick does), as a test calls it

    // The deadline of the tick now running (or the last one), for the timing bench.
    clock::time_point deadline() const { return sched_.deadline; }
    uint32_t restarts() const { return restarts_; }  // schedules started anew after a stall

    // Lateness after which the schedule starts anew: a short delay is made up by the next tick,
    // but a stall is not played back as a burst of ticks (heard as notes bunched together).
    std::chrono::milliseconds maxcatchup() const
    {
        return std::max(std::chrono::milliseconds(2 * interval_), std::chrono::milliseconds(10));
    }

private:
    void arm();
    void due();
    QTimer *timer_ = nullptr;
    unsigned interval_ = 22;
    bool enabled_ = false;
    ClockSchedule sched_;
    uint32_t restarts_ = 0;
};

// Asks the real-time scheduler for the calling thread (the GUI thread that runs the ticks) by
// the rule of mididevice/RealtimeThreads.h, when the system allows it; silently leaves it as it
// is otherwise, and when QUORVANTIX_REALTIME=0. Returns whether the thread now runs real-time.
// Asks once; the clock asks on its first tick from the event loop. The output's sender follows.
bool requestRealtimeClock();
