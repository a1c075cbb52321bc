// Player 1's harmony-replace options, the "Keybd"/"Fretbd" display links and "Undo Store".
#include "PlayerFixture.h"

#include "arps/Arp.h"
#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "fretboard/FbLinks.h"
#include "player/ListEdits.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"

namespace {

// Puts the shared forms and flags into one known state before and after each test: the controls
// belong to objects that the tests reach through globals, so a box left ticked in one would show
// up in the next. Tests then press controls the way a user does, through setChecked, OnClick or
// up(), and read the results back from flags and lists.
class HarmOpts : public PlayerTest {
protected:
    void SetUp() override
    {
        // clean() works on mp and the forms, so it runs inside the base fixture's set-up and
        // tear-down, not outside them.
        PlayerTest::SetUp();
        clean();
    }
    void TearDown() override
    {
        clean();
        PlayerTest::TearDown();
    }
    void clean()
    {
        PlayerLinkControls &l = playerlinks(*mp);
        mp->RepClick->setChecked(false);
        mp->RepClick->setCaption("On List click/drag");
        l.repclickstay = false;
        for (int i = 1; i <= 3; ++i)
            mp->mmcrep[i]->Font().setColor(mp->labcolor);
        // Both flags true is the state with no arrow chosen; each arrow sets a different pair.
        mp->mcrepup = mp->mcrepupdn = true;
        PianoGraph->arrow = false;
        genswitch::quiet(mp->trigchange, false);
        PianoGraph->trigchange = false;
        genswitch::quiet(PianoGraph->acctrig, false);
        genswitch::quiet(PianoGraph->onptchan, false);
        mp->replacegroup->KeepVc->setEnabled(true);
        genswitch::quiet(mp->replacegroup->KeepVc, false);
        kbfbon = false;
        selfilter = false;
        mp->keybdovrd = false;
        genswitch::quiet(mp->keyplaying, false);
        genswitch::quiet(mp->fretplaying, false);
        mp->keyplaying->setCaption("Keybd");
        PianoGraph->showchanv = false;
        PianoGraph->Hide();
        GuitarGraph->Hide();
    }
    // Calls the release handler directly. The ASSERT leaves only this helper, so with no handler
    // the failure is recorded and the calling test goes on.
    static void up(TControl *c, TMouseButton b)
    {
        ASSERT_TRUE(c->OnMouseUp);
        c->OnMouseUp(c, b, TShiftState(), 0, 0);
    }
    // Reduces a list to its {time, note} pairs; channel, velocity and on/off are not compared. A
    // null list gives an empty vector.
    static std::vector<std::array<int, 2>> content(midifpointer l)
    {
        std::vector<std::array<int, 2>> v;
        // The last node, the one with a null link, only closes the list and is not counted as a
        // note.
        for (midifpointer p = l; p && p->link; p = p->link)
            v.push_back({int(p->miditime), int(p->midinum)});
        return v;
    }
};

TEST_F(HarmOpts, DirectionArrowsSelectAtMostOneAndSetTheDirectionPair)
{
    struct Case {
        const char *what;
        std::vector<int> clicks;
        // An index into mmcrep, which counts from 1, so 0 matches no arrow and all three are
        // expected in labcolor.
        int green;  // 0 none
        bool up, updn;
    };
    // The clicks run in order from a clean state. For {1, 3}, "===>" first gives the pair
    // true/false, then "<===" takes over and leaves false/false. For {1, 1}, the second click
    // drops the choice and the pair returns to true/true.
    const Case cases[] = {
        {"===>", {1}, 1, true, false},
        {"<===>", {2}, 2, false, true},
        {"<===", {3}, 3, false, false},
        {"===> twice: none", {1, 1}, 0, true, true},
        {"another arrow takes over", {1, 3}, 3, false, false},
        {"back to <===>", {3, 2}, 2, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A second click on a chosen arrow turns it off, so a choice left over from the last case
        // would reverse the result.
        clean();
        for (int i : c.clicks)
            mp->mmcrep[i]->OnClick(mp->mmcrep[i]);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(mp->mmcrep[i]->Font().Color(), i == c.green ? clGreen : mp->labcolor) << i;
        EXPECT_EQ(mp->mcrepup, c.up);
        EXPECT_EQ(mp->mcrepupdn, c.updn);
        EXPECT_EQ(PianoGraph->arrow, c.green != 0);
    }
    EXPECT_EQ(mp->mmcrep[1]->Caption(), "===>");
    EXPECT_EQ(mp->mmcrep[2]->Caption(), "<===>");
    EXPECT_EQ(mp->mmcrep[3]->Caption(), "<===");
}

TEST_F(HarmOpts, TrigAccLpRestoresTheAllowedSetsAndSpansTheOnesInUse)
{
    TPianoGraph &kb = *PianoGraph;
    struct Case {
        const char *what;
        std::vector<int> trig, acc;
        bool trigbox, accbox;
        std::array<int, 2> trigspan, accspan;  // lowest, highest; 0 0 = empty
    };
    // In the first case 20 and 101 fall outside 31..100, which leaves 40 and 55, so the span holds
    // each note from 40 to 55. In the second, 120 is dropped from the Acc notes and 31 stands
    // alone, which spans nothing, just like the single 50.
    const Case cases[] = {
        {"both boxes, notes outside 31..100 left out", {20, 40, 55, 101}, {35, 90}, true, true, {40, 55}, {35, 90}},
        {"a single note spans nothing", {50}, {31, 120}, true, true, {0, 0}, {0, 0}},
        {"without the boxes the spans stay", {40, 60}, {40, 60}, false, false, {70, 71}, {70, 71}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        // clean() does not touch these sets, so they are emptied for each case.
        kb.trigacc2 = kb.qtrigacc2 = kb.trigacc = kb.qtrigacc = noteset{};
        for (int n : c.trig)
            kb.trigacc2.add(n);
        for (int n : c.acc)
            kb.qtrigacc2.add(n);
        // Notes that no other case expects: 70 and 71 must survive when the boxes are off and be
        // replaced when they are on.
        noteset old;
        old.add(70);
        old.add(71);
        kb.trigtmp2 = PianoGraph->trigtmp22 = old;
        genswitch::quiet(kb.onptchan, c.trigbox);
        genswitch::quiet(kb.acctrig, c.accbox);
        // The filler differs from the one marked slot, so a hold value of 64 in slot 3 cannot have
        // come from a neighbouring slot. The chnopt arrays work the same way with 20 and 66.
        kb.onpt.fill(30);
        kb.onpt[3] = 64;
        kb.chnopt.fill(20);
        kb.chnopt[2] = 66;
        // clean() left the box unticked, so this is a real change and runs the handler whose
        // results are checked below.
        mp->trigchange->setChecked(true);
        EXPECT_TRUE(kb.trigchange);
        EXPECT_EQ(kb.trigacc, kb.trigacc2);
        EXPECT_EQ(kb.qtrigacc, kb.qtrigacc2);
        auto span = [](std::array<int, 2> r) {
            noteset s;
            // The r[0] > 0 test turns {0, 0} into an empty set; without it the span would hold
            // note 0.
            for (int n = r[0]; r[0] > 0 && n <= r[1]; ++n)
                s.add(n);
            return s;
        };
        EXPECT_EQ(kb.trigtmp2, span(c.trigspan));
        EXPECT_EQ(genlink::trigAllowed(), span(c.trigspan)) << "the lists read the keyboard's set";
        EXPECT_EQ(PianoGraph->trigtmp22, span(c.accspan));
        if (c.trigbox) {
            EXPECT_EQ(kb.onpthold[3], 64);
        }
        if (c.accbox) {
            EXPECT_EQ(kb.chnopthold[2], 66);
        }
        mp->trigchange->setChecked(false);
        EXPECT_FALSE(kb.trigchange);
    }
}

TEST_F(HarmOpts, OnListClickDragEnablesItsOptionsAndClearsThemWhenUnchecked)
{
    PlayerLinkControls &l = playerlinks(*mp);
    TCheckBox *autoundo = mp->replacegroup->KeepVc;
    // Disabled beforehand, so that finding it enabled afterwards is due to "On List click/drag".
    // UseReplace is ticked for the same reason: it has to go off.
    autoundo->setEnabled(false);
    PianoGraph->UseReplace->setChecked(true);
    for (TCheckBox *b : {l.LpRep, l.KB2, l.dragonly})
        EXPECT_FALSE(b->Enabled());
    mp->RepClick->setChecked(true);
    for (TCheckBox *b : {autoundo, l.LpRep, l.KB2, l.dragonly})
        EXPECT_TRUE(b->Enabled()) << b->Caption();
    EXPECT_FALSE(PianoGraph->UseReplace->Checked());

    // "KB/FB" is the voicing switch the views read; "Lp" takes "Auto Undo" off.
    Generate->docopchan = false;
    // ArpOn is on and docopchan off before the click, so both changes made by "KB/FB" can be seen.
    ArpForm->ArpOn->setChecked(true);
    l.KB2->setChecked(true);
    EXPECT_TRUE(kbfbon);
    EXPECT_TRUE(Generate->docopchan);
    EXPECT_FALSE(ArpForm->ArpOn->Checked());
    autoundo->setChecked(true);
    // Set back to false, because "KB/FB" has already raised it and "Lp" must be seen to raise it
    // by itself.
    Generate->docopchan = false;
    l.LpRep->setChecked(true);
    EXPECT_FALSE(autoundo->Checked());
    EXPECT_TRUE(Generate->docopchan);
    EXPECT_TRUE(harmopts::loopRep(*mp));
    EXPECT_TRUE(fblink::loopRep()) << "the fretboard's replace reads the same box";
    l.dragonly->setChecked(true);
    EXPECT_TRUE(genlink::dragonly());

    // Right release: the "2" mode; the lists read it.
    up(mp->RepClick, mbRight);
    EXPECT_EQ(mp->RepClick->Caption(), "On List click/drag 2");
    EXPECT_TRUE(genlink::repclickstay());
    selfilter = true;
    up(mp->RepClick, mbLeft);
    EXPECT_FALSE(selfilter) << "any other release in mode 2 ends Select Filtered";

    // Unchecked: mode 2 ends, "Lp" and "KB/FB" go off through their handlers, all three disabled.
    selfilter = true;
    // "Lp" and "KB/FB" are still ticked here, so their flags, kbfbon and the two loopRep readings,
    // have to fall along with the boxes.
    mp->RepClick->setChecked(false);
    EXPECT_FALSE(selfilter);
    EXPECT_FALSE(genlink::repclickstay());
    EXPECT_EQ(mp->RepClick->Caption(), "On List click/drag");
    EXPECT_FALSE(l.KB2->Checked());
    EXPECT_FALSE(kbfbon);
    EXPECT_FALSE(l.LpRep->Checked());
    EXPECT_FALSE(harmopts::loopRep(*mp));
    EXPECT_FALSE(fblink::loopRep());
    // "Auto Undo" stays available, unlike the three boxes checked next.
    EXPECT_TRUE(autoundo->Enabled());
    for (TCheckBox *b : {l.LpRep, l.KB2, l.dragonly})
        EXPECT_FALSE(b->Enabled());
    // clean() does not reset this box, so it is unticked by hand before the next test.
    l.dragonly->setChecked(false);

    // Right release twice comes back to the plain caption and ends Select Filtered.
    up(mp->RepClick, mbRight);
    // Set between the two releases, so it is the second one, which leaves mode 2, that has to
    // clear it.
    selfilter = true;
    up(mp->RepClick, mbRight);
    EXPECT_EQ(mp->RepClick->Caption(), "On List click/drag");
    EXPECT_FALSE(selfilter);
}

// Each press exchanges the Main notes and loop length with the slot copy. Main starts as 60 at
// times 1 and 5 in 12 ticks, the copy as 67 at 2 and 9 in 16 ticks, so odd presses show the second
// take and even ones the first.
TEST_F(HarmOpts, UndoStoreSwapsTheLoopWithItsSlotCopyBackAndForth)
{
    playMain({{1, 60, 1}, {5, 60, 0}}, 12);
    const auto first = content(mainst);
    // The slot undo copy holds another take of 16 ticks.
    midifpointer other = newlist();
    add(other, 2, 67, true, 1);
    add(other, 9, 67, false, 1);
    // The slot is read after other has been freed, so it must hold nodes of its own.
    edits::retake(mp->smfcop2st, other, edits::Fields::Full);
    freelist(other);
    // The loop length that belongs to the slot copy; it becomes mainloop after the first swap.
    mp->sloopnumbu = 16;
    const auto second = content(mp->smfcop2st);

    // Emptied first, so that any message found afterwards was sent by the press.
    mem->clearSent();
    playerlinks(*mp).undostore->OnClick(playerlinks(*mp).undostore);
    EXPECT_EQ(content(mainst), second);
    EXPECT_EQ(mainloop, 16);
    EXPECT_FALSE(sent().empty()) << "the output is reset first";
    up(playerlinks(*mp).undostore, mbRight);  // a right release presses it too
    EXPECT_EQ(content(mainst), first);
    EXPECT_EQ(mainloop, 12);
    playerlinks(*mp).undostore->OnClick(playerlinks(*mp).undostore);
    EXPECT_EQ(content(mainst), second);

    // Nothing plays: nothing to swap.
    storeplay = playpause = false;
    // The second take is in Main now, so a swap here would bring the first one back; unchanged
    // content shows that the press was refused.
    playerlinks(*mp).undostore->OnClick(playerlinks(*mp).undostore);
    EXPECT_EQ(content(mainst), second);
}

TEST_F(HarmOpts, KeybdAndFretbdShowWhatPlaysOnOneViewAtATime)
{
    mp->playchanspin->setValue(3);
    mp->accumset = 0x0124;
    // Two keys lit by hand, so that switching to the keyboard view can be seen to clear both kinds
    // of mark.
    keypos[2]->shown[4] = keypos[5]->marked[3] = true;
    mp->fretplaying->setChecked(true);
    EXPECT_TRUE(GuitarGraph->Visible());
    EXPECT_EQ(mp->accumset, 0) << "the fretboard shows what plays from now";
    EXPECT_EQ(mp->chanplay, 3);

    // Filled again because ticking "Fretbd" emptied it. The keyboard must now pass this value to
    // graphset before clearing accumset.
    mp->accumset = 0x0124;
    mp->arpedit = true;
    mp->keyplaying->setChecked(true);
    EXPECT_FALSE(mp->fretplaying->Checked()) << "one view at a time";
    EXPECT_TRUE(PianoGraph->Visible());
    EXPECT_EQ(graphset, 0x0124);
    EXPECT_EQ(mp->accumset, 0);
    EXPECT_FALSE(mp->arpedit);
    EXPECT_FALSE(keypos[2]->shown[4]);
    EXPECT_FALSE(keypos[5]->marked[3]);
    EXPECT_TRUE(PianoGraph->firstmove);

    // Middle release: "Keybd3" shows MIDI-in notes only; again: back to "Keybd".
    up(mp->keyplaying, mbMiddle);
    EXPECT_EQ(mp->keyplaying->Caption(), "Keybd3");
    EXPECT_TRUE(mp->keyplayingmi);
    up(mp->keyplaying, mbMiddle);
    EXPECT_EQ(mp->keyplaying->Caption(), "Keybd");
    EXPECT_FALSE(mp->keyplayingmi);
    // Right release: all notes instead of the selected ones, only while Select Filtered is on.
    up(mp->keyplaying, mbRight);
    EXPECT_FALSE(mp->keybdovrd);
    // The same right release had no effect a moment ago; only this flag has changed since.
    selfilter = true;
    up(mp->keyplaying, mbRight);
    EXPECT_TRUE(mp->keybdovrd);

    // Unchecked: Select Filtered ends, the view keeps what played.
    mp->keyplaying->setChecked(false);
    EXPECT_FALSE(selfilter);
    EXPECT_TRUE(PianoGraph->keepplay);
    // While "Show Chan Vc" holds the view, the box changes nothing there.
    PianoGraph->showchanv = true;
    mp->accumset = 0x0008;
    mp->keyplaying->setChecked(true);
    EXPECT_EQ(mp->accumset, 0x0008);
    EXPECT_TRUE(PianoGraph->showchanv);
    // clean() leaves the channel spin alone, so it is set back here.
    mp->playchanspin->setValue(0);
}

}  // namespace
