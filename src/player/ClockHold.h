#pragma once
// Holds Player 1's clock off the lists while an edit rewrites them, and lets it run again when
// the edit ends, however it ends. Under outside MIDI clock the ticks keep arriving, so the
// guard clears the tick's work flag instead of stopping the timer. The hold counts as a list
// edit when it starts and when it ends, so nothing built over a list outlives the edit.
#include "player/PlayerClock.h"
#include "shared/NoteList.h"

class ClockHold {
public:
    ClockHold(TPlayerClock *timer, bool &dotimer, bool midiclock)
        : timer_(timer), dotimer_(dotimer), midiclock_(midiclock)
    {
        ++depth_;
        listedited();
        if (midiclock_) {
            dotimer_ = false;
        } else if (timer_) {
            wasrunning_ = timer_->Enabled();
            timer_->setEnabled(false);
        }
    }
    ~ClockHold()
    {
        --depth_;
        listedited();
        if (keep_)
            return;
        if (midiclock_) {
            if (depth_ == 0)  // an inner hold leaves the flag to the outer one
                dotimer_ = true;
        }
        else if (timer_ && wasrunning_)
            timer_->resumeOnGrid();  // the loop keeps its timing, as under MIDI clock
    }
    ClockHold(const ClockHold &) = delete;
    ClockHold &operator=(const ClockHold &) = delete;

    // The clock stays stopped when the hold ends (it ran for a loop that no longer plays).
    void keepstopped() { keep_ = true; }

    // Number of holds in force (nested edits hold once each).
    static int depth() { return depth_; }

private:
    TPlayerClock *timer_;
    bool &dotimer_;
    bool midiclock_;
    bool wasrunning_ = false;
    bool keep_ = false;
    static inline int depth_ = 0;
};
