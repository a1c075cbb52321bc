// End to end over JACK: a Main loop plays C# and F# on channel 1; with the Scale List in front
// on its C major row, Player 1's "Replace" fits the playing loop into the scale: from then on
// the listener hears the scale's notes on the same channel, in the same order.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "generator/KeyPick.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {
class ReplaceOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        storeplay = false;
        KeyPickForm->Hide();
        mp->listspin->setChecked(false);
        mainst = mp->mf12st;
        freelist(list);
        list = nullptr;
    }
    midifpointer list = nullptr;
};

// C major, pitch classes counted from D.
pcset cmajor()
{
    pcset s = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(s, pc);
    return s;
}
}  // namespace

TEST_F(ReplaceOnJack, ReplaceFitsThePlayingLoopIntoTheScaleListsRow)
{
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-replace-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(10);
        freelist(list);
        list = newlist();
        struct Node {
            int t, note;
            bool on;
        };
        for (const Node &n : {Node{2, 61, true}, Node{4, 61, false}, Node{8, 66, true}, Node{10, 66, false}}) {
            midiftype v;
            v.miditime = n.t;
            v.midinum = static_cast<int16_t>(n.note);
            v.midion = n.on;
            v.midichan = 1;
            v.vol = 90;
            v.midinote = static_cast<int16_t>((n.note - 2) % 12 + 1);  // its pitch class from D
            appendnode(list, v);
        }
        mainst = list;
        mainloop = 16;
        mp->looptovar = 16;
        mp->chanset = ALLBUT10;
        // The Scale List in front, its C major row chosen; "List/Transpose" on entry 1.
        KeyPickForm->Show();
        KeyPickForm->NKeys(cmajor());
        KeyPickForm->KeyPickList->setItemIndex(0);
        mp->listspin->setChecked(true);
        mp->replacegroup->TransSpin->setValue(1);
        mp->mcrepup = false;  // "<===>"
        mp->mcrepupdn = true;
        mp->mtimercnt = 0;
        mp->lastsftim = 0;
        storeplay = true;
        mp->Timer1->setEnabled(true);
        playTicksOf(std::chrono::milliseconds(900));  // about three passes
        mp->replacegroup->excuteClick(nullptr);  // "Replace"
        playTicksOf(std::chrono::milliseconds(1200));  // about four passes
        mp->Timer1->setEnabled(false);
        storeplay = false;
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        std::vector<int> ons;
        bool otherchannel = false;
        for (const Bytes &b : got)
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0) {
                otherchannel = otherchannel || (b[0] & 0x0F) != 0;
                ons.push_back(b[1]);
            }
        // Before: 61, 66 each pass; after the replace: their scale neighbours, never again 61/66.
        size_t firstnew = ons.size();
        for (size_t i = 0; i < ons.size(); ++i)
            if (ons[i] != 61 && ons[i] != 66) {
                firstnew = i;
                break;
            }
        bool fitted = firstnew >= 2 && ons.size() - firstnew >= 4;
        // The fitted C# (60 or 62) and the fitted F# (65 or 67) take turns, as the old notes did.
        const auto low = [](int n) { return n == 60 || n == 62; };
        const auto high = [](int n) { return n == 65 || n == 67; };
        for (size_t i = firstnew; i < ons.size() && fitted; ++i)
            fitted = (low(ons[i]) || high(ons[i])) && (i == firstnew || low(ons[i]) != low(ons[i - 1]));
        ok = fitted && !otherchannel;
        if (!ok) {
            why = "note-ons:";
            for (int n : ons)
                why += " " + std::to_string(n);
        }
    }
    EXPECT_TRUE(ok) << why;
}
