// End to end for the Assembly window: while a slot plays through JACK, a cell click adds another
// saved slot's channel and the outside listener hears it on the next pass; a second click takes
// it out again, its sounding note is released and it is not heard any more.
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
    bool ok = false;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-asm-dump") + "-" + std::to_string(++made));
        ASSERT_TRUE(routeOutputTo(listener));
        Form1->AssemblyButton->Click();
        SessionForm->one->setChecked(true);
        mp->playbuts[3]->Click();
        ASSERT_TRUE(mp->Timer1->Enabled());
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
        // Two more passes without it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until)
            processEvents();
        mp->stopstoreplay->Click();
        mp->Timer1->setEnabled(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        got = listener.stopAndRead();
        const Bytes on2{0x91, 64, 97}, off2{0x81, 64, 0};
        auto firston = std::find(got.begin(), got.end(), on2);
        auto off = std::find(firston, got.end(), off2);
        ok = firston != got.end() && off != got.end() && std::find(off, got.end(), on2) == got.end();
        if (!ok)
            report(attempt, got, {on2, off2});
    }
    EXPECT_TRUE(ok) << "channel 2 was heard after its removal, or never";
}
