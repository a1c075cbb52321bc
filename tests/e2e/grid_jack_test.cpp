// End to end over JACK: with "X" marks and "Mute Marked" on the Grid, no note of a marked column
// reaches the outside listener; OnMove Play's moves deliver the loop's notes in order.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {
// Both tests play a loop built by loop() to an outside listener and compare the note-ons that come
// back. The fixture owns that list, while the program only borrows it through mainst.
class GridOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        // Playing stops first, and mainst goes back to the player's own list before ours is freed,
        // so mainst is not left pointing at freed nodes.
        storeplay = false;
        pianoroll->Mute1->setChecked(false);
        pianoroll->marks.clear();
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    // Notes 60 + k at steps k = 1..6 of each of two sections of 8, each held one step.
    void loop()
    {
        // A retry frees the list that mainst still points to, so storeplay must be off on entry;
        // each attempt clears it before it ends.
        freelist(list);
        list = newlist();
        for (int s = 0; s < 2; ++s)
            for (int k = 1; k <= 6; ++k)
                for (bool on : {true, false}) {
                    midiftype v;
                    // Section 1, k = 3 gives note 63 on at 8 + 3 = 11 and off at 12. The off of k
                    // and the on of k + 1 share a time, with the off appended first, so the list
                    // stays in time order.
                    v.miditime = 8 * s + k + (on ? 0 : 1);
                    v.midinum = int16_t(60 + k);
                    v.midion = on;
                    v.midichan = 1;
                    v.vol = 90;
                    appendnode(list, v);
                }
        mainst = list;
        mainloop = 16;
        mp->numinloop = 8;
        PianoGraph->setmain->setChecked(true);
    }
    static std::vector<int> noteons(const std::vector<Bytes> &got)
    {
        // A note-on with velocity 0 means a release in MIDI, so it is not counted; the mask drops
        // the channel.
        std::vector<int> v;
        for (const Bytes &b : got)
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0)
                v.push_back(b[1]);
        return v;
    }
    midifpointer list = nullptr;
};
}  // namespace

TEST_F(GridOnJack, MuteMarkedKeepsTheMarkedColumnsSilent)
{
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-grid-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        loop();
        pianoroll->marks.resize(20);
        pianoroll->marks.set(3, true);
        pianoroll->marks.set(5, true);
        pianoroll->marks.rebuild();
        pianoroll->Mute1->setChecked(true);
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        // 880 ms, up to 88 ticks of the 10 ms timer.
        playTicksOf(std::chrono::milliseconds(2 * 17 * 2 * 10 + 200));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        // Closing the port sends the reset that readThrough waits for; with the port open it would
        // wait out its limit.
        LayoutForm->closePort();
        const std::vector<int> notes = noteons(listener.readThrough(PortResetEnd));
        // One full pass leaves 2 sections x 4 unmarked notes = 8. Fewer gives up the attempt with
        // ok still false, and also keeps the four-element copy below within range.
        if (notes.size() < 8)
            continue;
        ok = true;
        for (int n : notes)
            ok = ok && n != 63 && n != 65;  // columns 3 and 5 of both sections
        // Of 61 to 66, marks 3 and 5 take out 63 and 65, so silence alone cannot pass.
        const std::vector<int> first(notes.begin(), notes.begin() + 4);
        ok = ok && first == std::vector<int>{61, 62, 64, 66};
    }
    EXPECT_TRUE(ok);
}

TEST_F(GridOnJack, OnMoveDeliversTheLoopInOrder)
{
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-onmove-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        loop();
        mp->Timer1->setEnabled(false);
        mp->mtimercnt = 0;
        // Each attempt starts from a fresh position, else a retry would carry on where the last
        // one stopped.
        mmoves->pos = onmove::Pos{};
        mmoves->IncludeSpin->setValue(1);
        for (int i = 0; i < 16; ++i) {
            mmoves->G1MouseMove();
            processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        mmoves->FormMouseMove();
        storeplay = false;
        LayoutForm->closePort();
        const std::vector<int> notes = noteons(listener.readThrough(PortResetEnd));
        // The whole sequence must match, so one lost or doubled note fails the attempt.
        ok = notes == std::vector<int>{61, 62, 63, 64, 65, 66, 61, 62, 63, 64, 65, 66};
        if (!ok)
            std::fprintf(stderr, "attempt %d: %zu note-ons\n", attempt, notes.size());
    }
    EXPECT_TRUE(ok);
}
