// End to end over JACK: with "On Point" and "Rec" checked, pointer moves over the keyboard view
// sound the keys on the keyboard channel, and the notes they write into the playing Main loop
// come back on the following passes, each note-on ended.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "common/WireModel.h"

#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {
class OnPointOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        PianoGraph->rec->setChecked(false);
        PianoGraph->playonmouse->setChecked(false);
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};

// Every note-on of the channel is followed by its note-off (or a note-on of velocity 0); an
// all-notes-off ends none.
bool allended(const std::vector<Bytes> &got, int ch)
{
    for (const auto &[chan, note] : WireModel(got, WireModel::EndsNothing).soundingkeys())
        if (chan == ch)
            return false;
    return true;
}
}  // namespace

TEST_F(OnPointOnJack, PointedNotesSoundAndReplayFromTheLoop)
{
    TPianoGraph *pg = PianoGraph;
    bool ok = false;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-onpoint-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        // A loop of two 8-step sections with one note on channel 1.
        freelist(list);
        list = newlist();
        for (bool on : {true, false}) {
            midiftype v;
            v.miditime = on ? 1 : 2;
            v.midinum = 40;
            v.midion = on;
            v.midichan = 1;
            v.vol = 90;
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        mp->numinloop = 8;
        mp->samSpin->setValue(2);
        mp->atloopSpin->setValue(0);
        pg->setmain->setChecked(true);
        graphset = 3418;  // C major: its keys are shown
        pg->loaddriv(0);
        pg->playonmouse->setChecked(true);
        pg->rec->setChecked(true);
        const int ch = pg->pianochan;
        const int g = LayoutForm->plonums[6][5].note + pg->moct;  // G
        const int a = LayoutForm->plonums[8][5].note + pg->moct;  // A
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        runFor(std::chrono::milliseconds(40));
        pg->FormMouseMove(pg, {}, keypos2[6]->pos[5].x + 4, 80);
        runFor(std::chrono::milliseconds(30));
        pg->FormMouseMove(pg, {}, keypos2[8]->pos[5].x + 4, 80);
        runFor(std::chrono::milliseconds(30));
        pg->FormMouseMove(pg, {}, keypos2[8]->pos[5].x + 4, 140);  // below the keys
        pg->rec->setChecked(false);
        playTicksOf(std::chrono::milliseconds(5 * 17 * 10 + 100));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        pg->newmidioutreset();
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        int gs = 0, as = 0;
        for (const Bytes &b : got)
            if (b.size() == 3 && b[0] == 0x90 + ch - 1 && b[2] > 0) {
                gs += b[1] == g;
                as += b[1] == a;
            }
        // Once from the pointer, then once a pass: about five passes run, three are enough
        // on a loaded machine.
        ok = gs >= 4 && as >= 4 && allended(got, ch);
        if (!ok)
            std::fprintf(stderr, "attempt %d: G %d, A %d, ended %d\n", attempt, gs, as,
                         int(allended(got, ch)));
    }
    EXPECT_TRUE(ok);
}
