// End to end over JACK: the Main loop plays, "Diff. Chans" stores it into the Acc on channels of
// its own, the Acc switch goes "On" with its channel on in the Mix: the outside listener gets
// the Acc notes on the moved channel, one Acc step apart, beside the Main notes.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <array>
#include <chrono>
#include <thread>

using namespace e2e;

namespace {
class AccOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        if (mp->msustain)
            mp->playsustClick();
        mp->ntrlon = false;
        for (TCheckBox *b : {mp->chanrepeat2, mp->StayAtLp})
            b->setChecked(false);
        voiceinfo->mixchns2 = 0;
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    // Channel 1 notes 61..64 at Main steps 2, 6, 10, 14 of a 16-step loop, each held two steps.
    void loop()
    {
        freelist(list);
        list = newlist();
        for (int k = 0; k < 4; ++k)
            for (bool on : {true, false}) {
                midiftype v;
                v.miditime = 2 + 4 * k + (on ? 0 : 2);
                v.midinum = int16_t(61 + k);
                v.midion = on;
                v.midichan = 1;
                v.vol = 90;
                appendnode(list, v);
            }
        mainst = list;
        mainloop = 16;
        mp->numinloop = 16;
        mp->chansused = chanset32{1} << 1;
    }
    // The loop set to play on a stopped 10 ms clock, "Diff. Chans" stores it into the Acc (the
    // click starts the clock again), and the Acc goes "On" with its channels on in the Mix;
    // returns those channels.
    chanset32 startacc()
    {
        loop();
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->contplayClick(nullptr);
        mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
        const chanset32 acc = mp->chans2used;
        voiceinfo->mixchns2 = acc;
        mp->playsust->Click();
        mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
        return acc;
    }
    midifpointer list = nullptr;
};
}  // namespace

TEST_F(AccOnJack, DiffChansAccSoundsOnItsOwnChannelAtItsStepSpacing)
{
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-acc-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        const chanset32 acc = startacc();
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(3 * 34 * 10 + 300));
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        // The Acc's note-ons in order with their channel.
        std::vector<int> accnotes, mainnotes;
        int accchan = -1;
        for (const Bytes &b : got)
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0) {
                const int c = (b[0] & 0x0F) + 1;
                if (c == 1) {
                    mainnotes.push_back(b[1]);
                } else {
                    accnotes.push_back(b[1]);
                    accchan = c;
                }
            }
        if (accnotes.size() < 8 || mainnotes.size() < 4) {
            why = "too few notes: acc " + std::to_string(accnotes.size()) + ", main " +
                  std::to_string(mainnotes.size());
            continue;
        }
        ok = accchan > 1 && chanHas(acc, accchan);
        // One Acc step apart: the stored order over and over.
        for (size_t i = 0; i + 1 < accnotes.size() && ok; ++i)
            ok = accnotes[i + 1] == (accnotes[i] == 64 ? 61 : accnotes[i] + 1);
        if (!ok)
            why = "the Acc notes came on the wrong channel or out of order";
    }
    EXPECT_TRUE(ok) << why;
}

// Stop pressed with the mouse while Main, Acc and Acc2 play, with "Acc Pulse" and "Stay At/Slice"
// ticked (each resets the port when unticked): the listener hears one reset, a sustain-off and
// all-notes-off on each channel, and every note it heard struck ends.
TEST_F(AccOnJack, StopWhileAccAndAcc2PlayResetsTheWireOnce)
{
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-accstop-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        startacc();
        mp->ntrlstore->Click();  // Acc2 "S"
        mp->ntrlstoreMouseUp(mp->ntrlstore, mbLeft, TShiftState{}, 0, 0);
        mp->ntrlplay->Click();
        mp->ntrlplayMouseUp(mp->ntrlplay, mbLeft, TShiftState{}, 0, 0);
        ASSERT_TRUE(mp->msustain && mp->ntrlon);
        for (TCheckBox *b : {mp->chanrepeat2, mp->StayAtLp})
            b->Click();
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(400));
        mp->Show();
        // A marker on the wire (the bends centred): the resets after it are Stop's; ticking
        // the boxes above reset the port too.
        LayoutForm->undopitchbend();
        QWidget *w = mp->stopstoreplay->widget();
        const QPoint at = w->rect().center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
        runFor(std::chrono::milliseconds(300));
        mp->Timer1->setEnabled(false);
        const std::vector<Bytes> got = listener.stopAndRead();
        std::array<int, 16> resets{};  // after the marker
        std::array<std::array<int, 128>, 16> sounding{};
        int notes = 0, late = 0;
        bool stopped = false;
        for (const Bytes &b : got) {
            if (b.size() != 3)
                continue;
            const int c = b[0] & 0x0F, kind = b[0] & 0xF0;
            if (kind == 0xE0 && c == 15)
                stopped = true;
            if (kind == 0x90 && b[2] > 0) {
                ++sounding[c][b[1]];
                ++notes;
                late += resets[c] > 0;
            } else if ((kind == 0x80 || kind == 0x90) && sounding[c][b[1]] > 0) {
                --sounding[c][b[1]];
            } else if (kind == 0xB0 && b[1] == 123) {
                resets[c] += stopped;
                sounding[c].fill(0);
            }
        }
        why.clear();
        if (late > 0)
            why = std::to_string(late) + " notes struck after Stop's reset;";
        if (notes < 4 || !stopped) {
            why = "too few notes heard: " + std::to_string(notes);
            continue;
        }
        bool lost = false;
        for (int c = 0; c < 16; ++c) {
            if (resets[c] > 1)
                why += " channel " + std::to_string(c + 1) + " reset " + std::to_string(resets[c]) + " times;";
            lost = lost || resets[c] == 0;
            for (int n = 0; n < 128 && resets[c] > 0; ++n)
                if (sounding[c][n] > 0)
                    why += " note " + std::to_string(n) + " rings on channel " + std::to_string(c + 1) + ";";
        }
        if (!why.empty())
            break;  // a note after the reset or a second one is the program's, not a lost message
        ok = !lost;
        if (!ok)
            why = "a channel's reset was not heard";
    }
    EXPECT_TRUE(ok) << why;
}
