// End to end for the Assembly window: while a slot plays through JACK, a cell click adds another
// saved slot's channel and the outside listener hears it on the next pass; a second click takes
// it out again, its sounding note is released and it is not heard any more. A click on the
// playing slot's own channel mutes it: the loop runs on and that channel is silent.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "editors/Session.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace e2e;

namespace {

constexpr uint8_t MarkProgram = 5;
constexpr uint8_t EndProgram = 6;

class AssemblyOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        SessionForm->Hide();
        storeplay = false;
        mp->dotimer = false;
    }
    void putslot(int n, int chan, int note, int loop)
    {
        midifpointer l = newlist();
        for (bool on : {true, false}) {
            midiftype v;
            v.miditime = on ? 2 : 20;
            v.midinum = static_cast<int16_t>(note);
            v.midion = on;
            v.midichan = static_cast<uint8_t>(chan);
            v.vol = on ? 80 : 0;
            appendnode(l, v);
        }
        if (mp->slothead(n) && mp->slothead(n) != mainst)
            freelist(mp->slothead(n));
        mp->slothead(n) = l;
        mp->slotcursor(n) = lastnode(l);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = loop;
    }
    void click(int c, int r)
    {
        const TRect rc = SessionForm->SG[1]->CellRect(c, r);
        SessionForm->SGMouseDown(1, mbLeft, {}, rc.Left + 3, rc.Top + 3);
        SessionForm->SGMouseUp(1, mbLeft, {}, rc.Left + 3, rc.Top + 3);
    }
};

}  // namespace

TEST_F(AssemblyOnJack, AddedChannelIsHeardAndItsRemovalReleasesIt)
{
    putslot(3, 1, 60, 30);
    putslot(4, 2, 64, 30);
    std::vector<Bytes> got;
    bool ok = false, muted = false;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-asm-dump") + "-" + std::to_string(++made));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->playbuts[3]->Click();
        ASSERT_TRUE(mp->Timer1->Enabled());
        // The window opened while the slot plays shows its channels "ON".
        Form1->AssemblyButton->Click();
        SessionForm->one->setChecked(true);
        ASSERT_TRUE(waitFor([&] {
            processEvents();
            return chanon[1].has(60);
        }));
        click(2, 4);  // slot 4's channel 2 joins the playing loop
        EXPECT_EQ(SessionForm->SG[1]->Cells(2, 4), "ON");
        ASSERT_TRUE(waitFor([&] {
            processEvents();
            return chanon[2].has(64);
        }));
        click(2, 4);  // and leaves it
        EXPECT_EQ(SessionForm->SG[1]->Cells(2, 4), "");
        // Channel 1 heard again, then muted in the playing row; a program change on channel 16
        // marks the moment in the listener's stream (everything after it was sent later).
        chanon[1].clear();
        ASSERT_TRUE(waitFor([&] {
            processEvents();
            return chanon[1].has(60);
        }));
        EXPECT_EQ(mp->buttnon, 3);
        EXPECT_EQ(SessionForm->SG[1]->Cells(1, 3), "ON");
        click(1, 3);
        EXPECT_EQ(SessionForm->SG[1]->Cells(1, 3), "OFF");
        LayoutForm->cp(MarkProgram, 16);
        // Two more passes without either.
        playTicksOf(std::chrono::milliseconds(1500));
        EXPECT_TRUE(storeplay && mp->Timer1->Enabled()) << "muting leaves the loop running";
        mp->stopstoreplay->Click();
        mp->Timer1->setEnabled(false);
        // A last mark after the stop: once it is heard, all the stop sent is in.
        LayoutForm->cp(EndProgram, 16);
        got = listener.readThrough({0xCF, EndProgram});
        const Bytes on2{0x91, 64, 97}, off2{0x81, 64, 0};
        auto firston = std::find(got.begin(), got.end(), on2);
        auto off = std::find(firston, got.end(), off2);
        ok = firston != got.end() && off != got.end() && std::find(off, got.end(), on2) == got.end();
        if (!ok)
            report(attempt, got, {on2, off2});
        const Bytes mark{0xCF, MarkProgram};
        auto on1 = [](const Bytes &b) { return b.size() == 3 && b[0] == 0x90 && b[1] == 60 && b[2] > 0; };
        const auto marked = std::find(got.begin(), got.end(), mark);
        muted = marked != got.end() && std::find_if(marked, got.end(), on1) == got.end() &&
                std::find_if(got.begin(), marked, on1) != got.end();
        ok = ok && muted;
        if (!muted)
            report(attempt, got, {mark});
    }
    EXPECT_TRUE(ok) << "channel 2 was heard after its removal, or never";
    EXPECT_TRUE(muted) << "channel 1 was heard after its mute, or never";
}
