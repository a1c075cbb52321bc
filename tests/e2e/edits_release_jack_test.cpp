// End to end over JACK: edits made while the loop plays and a chord and a drum sound, heard by an
// outside listener: the Assembly, the Mix, Chop, then with the Acc's chord sounding too the Acc
// slicer's Note Length and backwards play. Each step is made while the notes sound, between two
// marks (program changes on channel 16): every note heard sounding at the first mark is released
// before the second, the drums go on sounding, and no key is struck again before it was released.
// The port sends no note-off for a note it is not sounding, so a release sent on the wrong
// channel is never heard.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace e2e;

namespace {

constexpr int Loop = 24;  // steps of the loop; the notes sound from step 2 to 20 (drum to 16)
using Key = std::pair<int, int>;  // channel 1..16, note

class EditsOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        pianoroll->O1Click(nullptr);
        pianoroll->marks.clear();
        SessionForm->Hide();
        voiceinfo->Hide();
        Form4->Close();
        if (mp->msustain)
            mp->playsustClick();
        voiceinfo->mixchns2 = 0;
        mp->loopnums[17] = 0;
        rcunit(*mp).UpDnplaycntClick(rcunit(*mp).UpDnplaycnt, btNext);
        mp->stepping = false;
        playpause = false;
        storeplay = false;
        mp->dotimer = false;
    }
    // Slot 1: a chord on channel 1 with a note below the output sweep, and a drum.
    void putslot()
    {
        midifpointer l = newlist();
        for (auto [on, off, chan, note] : {std::tuple{2, 20, 1, 60}, {2, 20, 1, 64}, {2, 20, 1, 15}, {2, 16, 10, 36}})
            for (bool isOn : {true, false}) {
                midiftype v;
                v.miditime = isOn ? on : off;
                v.midinum = static_cast<int16_t>(note);
                v.midion = isOn;
                v.midichan = static_cast<uint8_t>(chan);
                v.vol = isOn ? 80 : 0;
                appendnode(l, v);
            }
        if (mp->slothead(1) && mp->slothead(1) != mainst)
            freelist(mp->slothead(1));
        mp->slothead(1) = l;
        mp->slotcursor(1) = lastnode(l);
        mp->slotsaved(1) = true;
        mp->loopnums[1] = Loop;
    }
    // The Acc: a chord on channel 2 over the same steps as the slot's, switched on in the Mix
    // and with its button while the slot plays.
    void startacc()
    {
        freelist(mp->mfsustst);
        mp->mfsustst = newlist();
        for (bool isOn : {true, false})
            for (int note : {48, 52, 55}) {
                midiftype v;
                v.miditime = isOn ? 2 : 20;
                v.midinum = static_cast<int16_t>(note);
                v.midion = isOn;
                v.midichan = 2;
                v.vol = isOn ? 80 : 0;
                appendnode(mp->mfsustst, v);
            }
        mp->loopnums[17] = Loop;
        voiceinfo->mixchns2 |= chanset32{1} << 2;
        mp->msustinit = true;
        mp->playsustClick();
    }
    TPoint cellpoint(int c, int r) const
    {
        const TRect rc = SessionForm->SG[1]->CellRect(c, r);
        return {rc.Left + 3, rc.Top + 3};
    }
    void rightdrag(int c1, int r1, int c2, int r2)
    {
        const TPoint a = cellpoint(c1, r1), b = cellpoint(c2, r2);
        SessionForm->SGMouseDown(1, mbRight, {}, a.x, a.y);
        SessionForm->SGMouseUp(1, mbRight, {}, b.x, b.y);
    }
    // Runs the loop until its position, and the Acc's while it plays, lies where the chords and
    // the drum sound.
    bool whilesounding()
    {
        auto within = [](int p) { return p >= 5 && p <= 12; };
        return waitFor([&] {
            processEvents();
            return storeplay && within(mp->mtimercnt) && (!mp->msustain || within(mp->mtimercnt2));
        });
    }
    // A pass and a half of the loop (a step lasts two ticks).
    void pass() { playTicksOf(std::chrono::milliseconds(3 * Loop * int(mp->Timer1->Interval()))); }
};

// What the listener heard, read between marks.
struct Stream {
    std::vector<Bytes> got;
    static bool noteOn(const Bytes &b) { return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0; }
    static bool noteOff(const Bytes &b)
    {
        return b.size() == 3 && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0));
    }
    static Key key(const Bytes &b) { return {(b[0] & 15) + 1, b[1]}; }
    // Index of the program change `p` on channel 16, or got.size().
    size_t mark(int p) const
    {
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].size() == 2 && got[i][0] == 0xCF && got[i][1] == p)
                return i;
        return got.size();
    }
    std::set<Key> soundingat(size_t at) const
    {
        std::set<Key> s;
        for (size_t i = 0; i < at && i < got.size(); ++i)
            if (noteOn(got[i]))
                s.insert(key(got[i]));
            else if (noteOff(got[i]))
                s.erase(key(got[i]));
        return s;
    }
    bool releasedbetween(const Key &k, size_t from, size_t to) const
    {
        for (size_t i = from; i < to && i < got.size(); ++i)
            if (noteOff(got[i]) && key(got[i]) == k)
                return true;
        return false;
    }
    bool drumsbetween(size_t from, size_t to) const
    {
        for (size_t i = from; i < to && i < got.size(); ++i)
            if (noteOn(got[i]) && (got[i][0] & 15) == 9)
                return true;
        return false;
    }
    // A key struck again while it still sounds.
    std::string restruck() const
    {
        std::set<Key> s;
        for (const Bytes &b : got)
            if (noteOn(b)) {
                if (!s.insert(key(b)).second)
                    return std::to_string(key(b).first) + "/" + std::to_string(key(b).second);
            } else if (noteOff(b)) {
                s.erase(key(b));
            }
        return "";
    }
};

}  // namespace

TEST_F(EditsOnJack, EveryNoteHeardIsReleasedOnceAndTheDrumsPlayOn)
{
    struct Step {
        const char *name;
        std::function<void()> edit;
        std::function<void()> after;  // puts back what the next step needs
        std::function<void()> before = [] {};  // sets up what the edit needs, before the wait
        std::set<Key> sounds = {};  // heard sounding when the edit is made, beside the drum
    };
    const std::set<Key> accchord{{2, 48}, {2, 52}, {2, 55}};
    const std::vector<Step> steps{
        {"Assembly right click", [&] { rightdrag(5, 1, 5, 1); }, [] {}},
        {"Assembly channel move", [&] { rightdrag(1, 1, 3, 1); }, [] {}},
        {"Mix mute", [] { voiceinfo->mainClick(3); }, [] { voiceinfo->mainClick(3); }},
        {"Chop",
         [] {
             pianoroll->marks.resize(40);
             pianoroll->marks.set(2, true);
             pianoroll->marks.rebuild();
             pianoroll->countskipClick(true);
         },
         [] { pianoroll->O1Click(nullptr); }},  // Chop holds the position: the next steps need it to run
        // The Acc slicer slicing sections 1 and 2 of the playing Acc, given a note length while
        // its chord sounds; then the slicer closes and the Acc plays on.
        {"slicer Note Length",
         [] {
             Form4->samSpin->setValue(2);
             Form4->StayAtLp->Click();
             Form4->StayAtLpMouseUp(Form4->StayAtLp, mbRight, {}, 0, 0);
             Form4->lMouseUp(Form4->llabs[2], mbLeft, {}, 0, 0);
             Form4->slicenl->setValue(4);
         },
         [] { Form4->Close(); },
         [&] {
             startacc();
             mp->accsliceClick(nullptr);  // "Acc Slice" shows the slicer
             pass();
         },
         accchord},
        // The count arrows' down button held: Main and Acc play backwards; the release pauses.
        {"backwards play",
         [] {
             RcUnit &rc = rcunit(*midiplayer);
             rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
             rc.UpDnplaycntClick(rc.UpDnplaycnt, btPrev);
         },
         [] {
             RcUnit &rc = rcunit(*midiplayer);
             rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
         },
         [&] { pass(); },  // the Acc round again after its slicer closed
         accchord},
    };
    bool ok = false;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-edits-dump") + "-" + std::to_string(++made));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        putslot();
        rcunit(*mp).UpDnplaycntClick(rcunit(*mp).UpDnplaycnt, btNext);  // forwards, as at start
        // The windows open first, as they stay open while a user starts slots.
        mp->ChansClick(nullptr);  // Player 1's "Mix"
        voiceinfo->mutev->setChecked(true);  // as the program starts
        Form1->AssemblyButton->Click();
        mp->playbuts[1]->Click();  // a click on the play button: press and release
        mp->playstored1MouseUp(mp->playbuts[1], mbLeft, {}, 0, 0);
        ASSERT_TRUE(mp->Timer1->Enabled());
        pass();
        SessionForm->initbut();
        ASSERT_EQ(SessionForm->SG[1]->Cells(1, 1), "ON");
        bool placed = true;
        for (size_t k = 0; k < steps.size() && placed; ++k) {
            steps[k].before();
            if (!(placed = whilesounding())) {  // a loaded machine: the attempt is given up
                std::fprintf(stderr, "attempt %d, %s: the loop did not reach the chords' steps\n", attempt,
                             steps[k].name);
                break;
            }
            LayoutForm->cp(int(2 * k + 1), 16);
            steps[k].edit();
            pass();
            LayoutForm->cp(int(2 * k + 2), 16);
            steps[k].after();
        }
        pianoroll->O1Click(nullptr);
        mp->stopstoreplay->Click();
        mp->Timer1->setEnabled(false);
        if (!placed) {
            tidy();  // what the given-up step had opened
            continue;
        }
        // A last mark after the stop (past the steps' marks): once it is heard, all the stop sent is in.
        LayoutForm->cp(127, 16);
        const Stream h{listener.readThrough({0xCF, 127})};
        ok = true;
        for (size_t k = 0; k < steps.size(); ++k) {
            const size_t a = h.mark(int(2 * k + 1)), b = h.mark(int(2 * k + 2));
            const std::set<Key> sounding = h.soundingat(a);
            std::set<Key> due = steps[k].sounds;
            due.insert({10, 36});
            if (a == h.got.size() || b == h.got.size() ||
                !std::includes(sounding.begin(), sounding.end(), due.begin(), due.end())) {
                std::fprintf(stderr, "attempt %d, %s: marks or the sounding notes not heard\n", attempt,
                             steps[k].name);
                ok = false;
                continue;
            }
            for (const Key &n : sounding)
                if (!h.releasedbetween(n, a, b)) {
                    std::fprintf(stderr, "attempt %d, %s: %d/%d never released\n", attempt, steps[k].name, n.first,
                                 n.second);
                    ok = false;
                }
            if (!h.drumsbetween(a, b)) {
                std::fprintf(stderr, "attempt %d, %s: the drums fell silent\n", attempt, steps[k].name);
                ok = false;
            }
        }
        if (const std::string k = h.restruck(); !k.empty()) {
            std::fprintf(stderr, "attempt %d: %s struck again while sounding\n", attempt, k.c_str());
            ok = false;
        }
    }
    EXPECT_TRUE(ok);
}
