// End to end over JACK, a Main loop playing: the keyboard view's edits reach the listener on the
// following passes. "Mv Vc" with a marked key moves the key's notes to the key the pointer goes
// to; "Replace Chan Selected" deals the marked keys out over the loop's notes and "Undo" brings
// the old notes back. Every note-on is ended, also those sounding while the edit came.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "common/WireModel.h"

#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

// Pitch classes counted from D.
enum : int { D = 1, E = 3, F = 4, G = 6, A = 8, B = 10, C = 11 };

class KbEditOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        TPianoGraph *pg = PianoGraph;
        pg->playonmouse->setChecked(false);
        pg->mvonpnt->setChecked(false);
        for (int pc = 1; pc <= 12; ++pc)
            for (int r = 3; r <= 6; ++r)
                keypos[pc]->marked[r] = false;
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    struct Node {
        int t, note;
        bool on;
    };
    // A loop of two 8-step sections on channel 1, labelled as the storing code labels its notes.
    void loop(std::initializer_list<Node> nodes)
    {
        freelist(list);
        list = newlist();
        for (const Node &n : nodes) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = v.tmpnum = static_cast<int16_t>(n.note);
            v.midion = n.on;
            v.midichan = 1;
            v.vol = 90;
            v.midimoveud = true;
            v.midinote = static_cast<int16_t>(noteClass(n.note));
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        mp->numinloop = 8;
        mp->samSpin->setValue(2);
        mp->atloopSpin->setValue(0);
        mp->loopfromvar = 0;
        mp->looptovar = 16;
        mp->chanset = ALLBUT10;
        mp->chanplay = 0;
        PianoGraph->setmain->setChecked(true);
        graphset = 3418;  // C major: its keys are shown
        PianoGraph->loaddriv(0);
    }
    void start()
    {
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
    }
    std::vector<Bytes> stop(Listener &listener)
    {
        mp->Timer1->setEnabled(false);
        storeplay = false;
        PianoGraph->newmidioutreset();
        LayoutForm->closePort();
        return listener.readThrough(PortResetEnd);
    }
    midifpointer list = nullptr;
};

int note(int pc, int row) { return LayoutForm->plonums[pc][row].note + PianoGraph->moct; }

// The note-ons of channel 1 in the order heard.
std::vector<int> ons(const std::vector<Bytes> &got)
{
    std::vector<int> v;
    for (const Bytes &b : got)
        if (b.size() == 3 && b[0] == 0x90 && b[2] > 0)
            v.push_back(b[1]);
    return v;
}

// Every note-on of channel 1 is followed by its note-off (or a note-on of velocity 0), and no
// other channel sounds.
bool allended(const std::vector<Bytes> &got)
{
    for (const Bytes &b : got)
        if (b.size() == 3 && (b[0] & 0xE0) == 0x80 && (b[0] & 0x0F) != 0)
            return false;
    return WireModel(got, WireModel::EndsNothing).sounding().empty();
}

std::string show(const std::vector<int> &v)
{
    std::string s;
    for (int n : v)
        s += " " + std::to_string(n);
    return s;
}

// Splits the heard note-ons into runs: each run the longest stretch whose notes all belong to
// one of the given sets, in the given order. True when every set is heard at least `least`
// times in its run and nothing else is heard.
bool runs(const std::vector<int> &heard, const std::vector<std::vector<int>> &sets, size_t least)
{
    size_t i = 0;
    for (const auto &set : sets) {
        size_t n = 0;
        while (i < heard.size() && std::find(set.begin(), set.end(), heard[i]) != set.end()) {
            ++i;
            ++n;
        }
        if (n < least)
            return false;
    }
    return i == heard.size();
}

}  // namespace

TEST_F(KbEditOnJack, MvVcMovesTheMarkedKeysNotesToTheKeyThePointerReaches)
{
    TPianoGraph *pg = PianoGraph;
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-kbedit-mvvc") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        const int c = note(C, 5), g = note(G, 5);
        loop({{1, c, true}, {4, c, false}, {9, c, true}, {12, c, false}});
        keypos[C]->marked[5] = true;
        pg->playonmouse->setChecked(true);  // "On Point"
        start();
        runFor(std::chrono::milliseconds(600));
        pg->mvonpnt->setChecked(true);  // "Mv Vc": arms the marked key's notes
        // The pointer comes onto the marked key, then goes to G.
        pg->FormMouseMove(pg, {}, keypos2[C]->pos[5].x + 4, 80);
        runFor(std::chrono::milliseconds(20));
        pg->FormMouseMove(pg, {}, keypos2[G]->pos[5].x + 4, 80);
        runFor(std::chrono::milliseconds(900));
        const std::vector<Bytes> got = stop(listener);
        const std::vector<int> heard = ons(got);
        // C each pass before, G each pass after, nothing else.
        ok = runs(heard, {{c}, {g}}, 3) && allended(got);
        if (!ok)
            why = "note-ons:" + show(heard) + (allended(got) ? "" : " (not all ended)");
    }
    EXPECT_TRUE(ok) << why;
}

TEST_F(KbEditOnJack, ReplaceChanSelectedDealsTheMarkedKeysOutAndUndoBringsTheOldNotesBack)
{
    TPianoGraph *pg = PianoGraph;
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-kbedit-replace") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        // C E G struck together and held over most of each section.
        loop({{1, 60, true}, {1, 64, true}, {1, 67, true}, {6, 60, false}, {6, 64, false},
              {6, 67, false}, {9, 60, true}, {9, 64, true}, {9, 67, true}, {14, 60, false},
              {14, 64, false}, {14, 67, false}});
        keypos[F]->marked[5] = true;
        keypos[A]->marked[5] = true;
        const int f = note(F, 5), a = note(A, 5);
        start();
        runFor(std::chrono::milliseconds(600));
        pg->StoretoChannelPlaying1->OnClick(pg->StoretoChannelPlaying1);  // "Replace Chan Selected"
        runFor(std::chrono::milliseconds(900));
        pg->undo2MouseDown(pg->undo2, mbLeft, {}, 0, 0);  // "Undo"
        pg->undo2Click(pg->undo2);
        pg->undo2MouseUp(pg->undo2, mbLeft, {}, 0, 0);
        runFor(std::chrono::milliseconds(900));
        const std::vector<Bytes> got = stop(listener);
        const std::vector<int> heard = ons(got);
        ok = runs(heard, {{60, 64, 67}, {f, a}, {60, 64, 67}}, 6) && allended(got);
        if (!ok)
            why = "note-ons:" + show(heard) + (allended(got) ? "" : " (not all ended)");
    }
    EXPECT_TRUE(ok) << why;
}
