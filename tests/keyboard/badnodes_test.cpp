// Nodes no file should hold but some do — channel 0 or 17, note 200, a negative time — in the
// Main and the Acc list, through every kind of keyboard-view edit on the running program:
// nothing crashes and nothing outside 0..127 reaches the port.
#include "KbFixture.h"

#include "editors/pianorollUnit.h"
#include "keyboard/KbBlue.h"
#include "keyboard/OnPointControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One command of a test. The text goes into failure messages, and the function is run by runAll()
// once against Main and once against Acc, each time on freshly loaded lists, so a step must not
// count on what an earlier step did.
struct Step {
    std::string what;
    std::function<void(TPianoGraph &, Tmidiplayer &)> run;
};

// Each test hands its steps to runAll(), which loads the bad nodes, runs one step and checks the
// port and both lists. The fixture swaps its own lists into the player, so the player's pointers
// and channel sets are kept aside and put back at the end.
class BadNodes : public KeyboardTest {
protected:
    // acc belongs to the fixture, which frees it. The three keep pointers are the player's own
    // lists, only remembered here and not freed by this fixture.
    midifpointer acc = nullptr, keepacc = nullptr, keepcop = nullptr, keepcop2 = nullptr;
    chanset32 keepsets[4] = {};
    noteset keeporig;
    void SetUp() override
    {
        // The base set-up comes first: it sets pg and mp, which the lines below use.
        KeyboardTest::SetUp();
        keepacc = mp->mfsustst;
        keepsets[0] = mp->chanset;
        keepsets[1] = mp->chans2used;
        keepsets[2] = mp->chanset3;
        keepsets[3] = mp->chansused;
        keepcop = mp->mfcopst;
        keepcop2 = mp->mfcop2st;
        // With both copies null, a list found here at the end was made by a step. TearDown() tells
        // it apart by comparing the pointers with the kept ones.
        mp->mfcopst = mp->mfcop2st = nullptr;
        keeporig = pianoroll->orig;
        kbblue::state() = KbBlueState{};
        kbonpoint::time() = OnPointTimeState{};
    }
    void TearDown() override
    {
        // Boxes and captures are dropped while the lists still exist, because the setChecked()
        // calls that are not quiet can run click handlers.
        uncheckAll();
        pg->setmain->setChecked(true);
        // The player's list goes back before acc is freed, or mfsustst would point at freed nodes.
        if (mp->mfsustst == acc)
            mp->mfsustst = keepacc;
        freelist(acc);
        acc = nullptr;
        // Only a copy made during the test is freed, since the kept one still belongs to the
        // player. The second test also compares with mfcopst, because both pointers may name one
        // list, which must be freed once.
        if (mp->mfcopst != keepcop)
            freelist(mp->mfcopst);
        if (mp->mfcop2st != keepcop2 && mp->mfcop2st != mp->mfcopst)
            freelist(mp->mfcop2st);
        mp->mfcopst = keepcop;
        mp->mfcop2st = keepcop2;
        pg->snaplist = nullptr;
        pianoroll->orig = keeporig;
        kbonpoint::time() = OnPointTimeState{};
        mp->chanset = keepsets[0];
        mp->chans2used = keepsets[1];
        mp->chanset3 = keepsets[2];
        mp->chansused = keepsets[3];
        mp->ntrlon = false;
        // Last, because the base sets its fields again and frees the Main list, which ownedMain
        // still holds.
        KeyboardTest::TearDown();
    }
    void uncheckAll()
    {
        // Quietly, so that switching a box off does not start an edit or a new capture on the old
        // lists. The captures themselves are emptied by hand below, which unchecking without the
        // handler would not do.
        for (TCheckBox *b : {pg->mvonpnt, pg->tmonpnt, pg->Chnonpnt, pg->plussoff, pg->vol,
                             pg->NoteLength, pg->selectpnt, pg->contain, pg->Oct, pg->accmv,
                             pg->acctm, pg->playonmouse, pg->playvconly, pg->playtmonly,
                             pg->patloop, pg->merget, pg->onptchan, pg->mutetime})
            setQuietly(b, false);
        pg->FollowOnPoint->setChecked(false);
        PianoGraph->vconlyset.clear();
        pg->tmonlyset.reset();
        kbonpoint::time() = OnPointTimeState{};
        kbonpoint::chan() = OnPointChanState{};
    }
    // Main and Acc each: good notes 60, 64, 67 on channel 1 with their note-offs, and among
    // them a note-on at -5 on channel 0, one of note 200 on channel 17 with its note-off, and a
    // note-off of note 200 at -3. Every node marked for the on-point edits; 60, 64 and 67 blue.
    void load(bool onacc)
    {
        // The captures of the previous step go before the nodes they were taken from are freed.
        uncheckAll();
        // playMain() overwrites ownedMain without freeing it, so the list of the previous round
        // must go here. The first round passes null.
        freelist(ownedMain);
        playMain({{0, 60, 1}, {-5, 62, 1}, {10, 200, 1}, {12, 64, 1}, {20, 60, 0}, {22, 200, 0},
                  {30, 64, 0}, {40, 67, 1}, {-3, 200, 0}, {44, 67, 0}, {50, 62, 0}},
                 96);
        // One channel per node, in the order given to playMain(): the second entry, 0, belongs to
        // note 62 at -5, and the third, 17, to note 200 at 10. The note-off of 200 at -3 gets
        // channel 2, so no note-on shares its channel. The loop does not check the index, so a
        // node added above needs an entry here.
        const int chans[] = {1, 0, 17, 1, 1, 17, 1, 1, 2, 1, 0};
        int i = 0;
        // The walk stops at the node without a link and leaves that one alone, as do the other
        // walks in this fixture.
        for (midifpointer n = mainst; n->link; n = n->link) {
            n->midichan = static_cast<uint8_t>(chans[i++]);
            n->midinote = static_cast<int16_t>(noteClass(n->midinum));
            // tmpnum starts equal to the pitch, so a later difference between the two comes from
            // the step.
            n->tmpnum = n->midinum;
            n->midimove = n->midimoveud = n->match = true;
            n->onptgroup = 1;
            n->vol = 90;
        }
        freelist(acc);
        acc = newlist();
        // Copied only after Main has its channels and marks, so both lists start with the same
        // notes. appendnode() takes the contents, so an edit of one list does not show in the
        // other.
        for (midifpointer n = mainst; n->link; n = n->link)
            appendnode(acc, *n);
        mp->mfsustst = acc;
        mp->chanset = mp->chans2used = mp->chanset3 = mp->chansused = ALLBUT10;
        // The loop bounds agree with the length of 96 given to playMain().
        mp->loopfromvar = 0;
        mp->looptovar = 96;
        mp->numinloop = 24;
        mp->lastl = 1;
        mp->mtimercnt = 10;
        pianoroll->orig = notes({60, 64, 67});
        // Before the marking below, because show() redraws and clears the old keys.
        show(classes({C, E, G}));
        // Goes through the 12 pitch classes and rows 3 to 6 and marks each box whose note is 60,
        // 64 or 67. The note of a box depends on the octave shift moct, so the boxes are searched
        // for and not written down as fixed places.
        for (int n : {60, 64, 67})
            for (int p = 1; p <= 12; ++p)
                for (int r = 3; r <= 6; ++r)
                    if (TPianoGraph::rownote(p, r) + pg->moct == n)
                        keypos[p]->marked[r] = true;
        // Chooses the list the commands work on. Both lists are loaded either way, and runAll()
        // checks both, so damage to the list not chosen is seen too.
        if (onacc)
            pg->setacc->setChecked(true);
        else
            pg->setmain->setChecked(true);
        pg->maxcint = 2;
        pg->mbelow = true;
        // Last, so that messages sent while loading do not count as the step's. Otherwise a step
        // that does nothing could pass the check for sent messages.
        mem->clearSent();
    }
    // Every message sent is a whole one with data bytes inside 0..127.
    void expectClean(const std::string &what)
    {
        // An empty message ends this check at once, before b[0] is read, but runAll() goes on. The
        // first byte must be a status byte, 128 or more, and the rest must be below 128: note 200
        // sent as it stands would fail.
        for (const Bytes &b : sent()) {
            ASSERT_FALSE(b.empty()) << what;
            EXPECT_GE(b[0], 0x80) << what;
            for (size_t i = 1; i < b.size(); ++i)
                EXPECT_LT(b[i], 128) << what;
        }
    }
    void runAll(const std::vector<Step> &steps)
    {
        for (bool onacc : {false, true})
            for (const Step &s : steps) {
                const std::string what = s.what + (onacc ? " (Acc)" : " (Main)");
                load(onacc);
                // Taken after load() and before the step, so a difference is the step's own work.
                const std::string before = fingerprint();
                s.run(*pg, *mp);
                expectClean(what);
                // Each step reaches the notes: it edits the list or sounds or ends notes.
                EXPECT_TRUE(fingerprint() != before || !sent().empty()) << what;
                // No edit carries a note further out: pitches stay in 0..127 or the file's 200,
                // channels in 0..17.
                for (midifpointer head : {mainst, mp->mfsustst})
                    for (midifpointer m = head; m && m->link; m = m->link) {
                        // 200 is let through because the lists start with it, but a step that
                        // moves that node by one, to 199 or 201, fails.
                        EXPECT_TRUE((m->midinum >= 0 && m->midinum <= 127) || m->midinum == 200)
                            << what << ": " << m->midinum;
                        // No lower bound is tested: load() stores channels as uint8_t, and in that
                        // type channel 0 lowered by one becomes 255, which fails here.
                        EXPECT_LE(m->midichan, 17) << what;
                    }
            }
    }
    // Both lists' notes and what the captures take.
    std::string fingerprint() const
    {
        // Nodes are written in list order, so a changed order shows as well as a changed value.
        // The note-on flag is not included: a step that changed only that flag and sent nothing
        // would count as having done nothing.
        std::string f;
        for (midifpointer head : {mainst, mp->mfsustst})
            for (midifpointer m = head; m && m->link; m = m->link)
                f += std::to_string(m->miditime) + ":" + std::to_string(m->midinum) + ":" +
                     std::to_string(m->midichan) + ":" + std::to_string(m->vol) + ":" +
                     std::to_string(int(m->proll)) + std::to_string(int(m->midimove)) +
                     std::to_string(int(m->match)) + ":" + std::to_string(m->tmpnum) + ":" +
                     std::to_string(m->midinote) + ":" + std::to_string(m->onptgroup) + " ";
        // and what the captures take
        f += "| " + std::to_string(pg->maxcint) + " " + std::to_string(pg->cintar.size()) + " " +
             std::to_string(kbonpoint::time().cintime.size()) + " " + pg->tmonlyset.to_string() + " " +
             std::to_string(PianoGraph->vconlyset.w[0] ^ PianoGraph->vconlyset.w[1]);
        // Only the number of notes per channel is taken, so exchanging one captured note for
        // another does not show here.
        for (int c = 1; c <= 16; ++c)
            f += std::to_string(kbonpoint::chan().sustar[c].count());
        return f;
    }
    static void notch(Tmidiplayer &mp, bool up)
    {
        // Puts the time one past the last one noted, so the wheel handler does not find the two
        // equal.
        mp.arpseqtim = mp.lastarpseqtim + 1;
        if (up)
            kbonpoint::FormMouseWheelUp(*PianoGraph, TShiftState{});
        else
            kbonpoint::FormMouseWheelDown(*PianoGraph, TShiftState{});
    }
    // Every node two ticks later: the sorts have times to pair.
    static void later(midifpointer head)
    {
        // The whole list moves by the same amount, so its order and gaps stay: 12 becomes 14 and
        // -5 becomes -3, still negative. Callers shift one list only, which sets it apart from the
        // other.
        for (midifpointer m = head; m && m->link; m = m->link)
            m->miditime += 2;
    }
    // The blue key of 67 goes to 65.
    static void markF()
    {
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r) {
                // The same sum as in load(). Boxes of other notes are left alone, so 60, 64 and 65
                // end up marked.
                const int n = TPianoGraph::rownote(p, r) + PianoGraph->moct;
                if (n == 67 || n == 65)
                    keypos[p]->marked[r] = n == 65;
            }
    }
    static void sweep(TPianoGraph &pg)
    {
        // The pointer over the blue keys and back, in two rows.
        for (int y : {80, 110})
            for (int pc : {C, E, G, A, C})
                pg.FormMouseMove(&pg, {}, keypos2[pc]->pos[5].x + 4, y);
    }
    static void mouseup(TCheckBox *b, TMouseButton button)
    {
        if (b->OnMouseUp)
            b->OnMouseUp(b, button, TShiftState{}, 0, 0);
    }
};

// Commands called directly, mostly after checking their box. Checking runs the click handler first
// and the mouse-up function follows, the order a real click gives.
TEST_F(BadNodes, ModeAndListCommands)
{
    runAll({
        {"Mv Vc armed and off", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.mvonpnt->setChecked(true);
             kbonpoint::mvonpntMouseUp(pg);
             pg.mvonpnt->setChecked(false);
         }},
        {"Mv Tm", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.tmonpnt->setChecked(true);
             kbonpoint::tmonpntMouseUp(pg);
         }},
        {"Mv Chn", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.Chnonpnt->setChecked(true);
             kbonpoint::ChnonpntMouseUp(pg, mbRight);
         }},
        {"Mute", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.plussoff->setChecked(true);
             kbblue::plussoffMouseUp(pg, mbMiddle);
         }},
        {"Note Len and Kp", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.NoteLength->setChecked(true);
             pg.contain->setChecked(true);
         }},
        {"Oct", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.Oct->setEnabled(true);
             pg.Oct->setChecked(true);
             kbonpoint::OctMouseUp(pg, mbRight);
             kbonpoint::muteoctalone(pg);
         }},
        {"pitch Acc and time Acc", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.accmv->setEnabled(true);
             pg.accmv->setChecked(true);
             pg.acctm->setEnabled(true);
             pg.acctm->setChecked(true);
             kbonpoint::acctmMouseUp(pg, mbRight);
             kbonpoint::acctmMouseUp(pg, mbMiddle);
         }},
        {"Selective items", [](TPianoGraph &pg, Tmidiplayer &) {
             for (int i = 0; i < 4; ++i)
                 kbonpoint::SelectiveClick(pg, i);
         }},
        {"Acc Repl Tm", [](TPianoGraph &pg, Tmidiplayer &) {
             for (TMouseButton b : {mbLeft, mbRight, mbMiddle})
                 kbonpoint::ReplaceTMouseUp(pg, b, TShiftState{});
         }},
        {"KP", [](TPianoGraph &pg, Tmidiplayer &) {
             kbonpoint::Kp2MouseUp(pg, mbRight);
             pg.Cop2chan();
             kbonpoint::Kp2MouseUp(pg, mbLeft);
         }},
        {"sorts and repeat division", [](TPianoGraph &pg, Tmidiplayer &mp) {
             // Acc now lies two ticks behind Main, so a note at 12 in Main has its partner at 14.
             later(mp.mfsustst);
             kbonpoint::Accchansort(pg);
             kbonpoint::Cop2chansort(pg);
             kbonpoint::repdo();
         }},
        {"fall-back chord", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.mbelow = false;
             // The sum of bits 1, 3, 4, 6, 8, 10 and 11, which counted from D are D, E, F, G, A, B
             // and C: the whole scale, not the three-note chord load() shows.
             graphset = 3418;  // C major
             pg.fallowset = classes({C, E});
             pg.falled = true;
             pg.mr2setcnt = 10;
             kbonpoint::fallchannel(pg);
             pg.fallchannelsec();
         }},
        {"snapshot, undo, channel undo, redo", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.Cop2chan();
             // After the snapshot, so that undo has something to bring back. Every pitch in Main
             // becomes 61, even 200, which makes the change plain in the pass on Acc too.
             for (midifpointer n = mainst; n && n->link; n = n->link)
                 n->midinum = 61;
             pg.Undo1Click(nullptr);
             pg.Undo1chnClick(nullptr);
             // A click event belongs to the left button, so only that one gets undo2Click(),
             // between press and release. The others are a press and a release alone.
             for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
                 pg.undo2MouseDown(pg.undo2, b, {}, 0, 0);
                 if (b == mbLeft)
                     pg.undo2Click(pg.undo2);
                 pg.undo2MouseUp(pg.undo2, b, {}, 0, 0);
             }
         }},
    });
}

TEST_F(BadNodes, WheelEdits)
{
    struct Box {
        const char *what;
        // A function and not a pointer, because the window is handed over only when the step runs.
        std::function<TCheckBox *(TPianoGraph &)> box;
    };
    const Box boxes[] = {
        {"Velo", [](TPianoGraph &pg) { return pg.vol; }},
        {"Select", [](TPianoGraph &pg) { return pg.selectpnt; }},
        {"Note Len", [](TPianoGraph &pg) { return pg.NoteLength; }},
        {"Mv Tm", [](TPianoGraph &pg) { return pg.tmonpnt; }},
        {"Mv Vc", [](TPianoGraph &pg) { return pg.mvonpnt; }},
        {"Mute", [](TPianoGraph &pg) { return pg.plussoff; }},
        {"Mv Chn", [](TPianoGraph &pg) { return pg.Chnonpnt; }},
        {"Kp", [](TPianoGraph &pg) { return pg.contain; }},
        {"Merge", [](TPianoGraph &pg) { return pg.merget; }},
        {"Trig", [](TPianoGraph &pg) { return pg.onptchan; }},
    };
    std::vector<Step> steps;
    for (const Box &b : boxes)
        steps.push_back({b.what, [b](TPianoGraph &pg, Tmidiplayer &mp) {
                             // The box's own click takes its capture first, where it has one.
                             TCheckBox *box = b.box(pg);
                             box->setEnabled(true);
                             box->setChecked(true);
                             // Five notches up and two down, so the direction turns four times and
                             // the sum is three up. An even count could bring the notes back to
                             // where they began, and the step would look as if it had done
                             // nothing.
                             for (bool up : {true, true, false, true, true, false, true})
                                 notch(mp, up);
                             // Without the handler, so that what runAll() checks next is the work
                             // of the notches and not of switching off.
                             setQuietly(box, false);
                         }});
    runAll(steps);
}

// These commands work with the blue keys 60, 64 and 67 that load() marks.
TEST_F(BadNodes, BlueNoteCommands)
{
    runAll({
        {"Chan Arrange", [](TPianoGraph &pg, Tmidiplayer &) {
             for (int i = 0; i < 3; ++i)
                 kbblue::ArrangeVcClick(pg);
             for (TMouseButton b : {mbLeft, mbRight, mbMiddle, mbRight})
                 kbblue::ArrangeVcMouseUp(pg, b);
         }},
        {"Move and Copy", [](TPianoGraph &pg, Tmidiplayer &) {
             kbonpoint::cmdcontrols().MCCSpin->setValue(2);
             kbblue::AssignVcClick(pg);
             kbblue::VccopyClick(pg);
         }},
        {"time arrows", [](TPianoGraph &pg, Tmidiplayer &) {
             // Two down and three up leave the times one step further, so the edit stays visible
             // in the fingerprint.
             for (bool up : {false, false, true, true, true})
                 kbblue::UpDown1ChangingEx(pg, up);
         }},
        {"Move Vc and Move Vc2", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.firstmove = true;
             for (bool up : {true, true, false})
                 kbblue::MoveVoicedupdnChangingEx(pg, up);
             // The right press changes the mode, and the one at the end of the step is its
             // counterpart. uncheckAll() does not touch this mode, so the step has to see to it.
             kbblue::MoveVoicedMouseUp(pg, mbRight);  // "Move Vc2"
             for (bool up : {false, false, true})
                 kbblue::MoveVoicedupdnChangingEx(pg, up);
             kbblue::MoveVoicedupdnMouseUp(pg, mbLeft);
             kbblue::MoveVoicedMouseUp(pg, mbRight);
         }},
        {"Move Vc paused", [](TPianoGraph &pg, Tmidiplayer &) {
             // Stopped but paused, a state load() does not set up. playpause is put back by the
             // step because load() leaves it alone, while storeplay is set again by playMain().
             storeplay = false;
             playpause = true;
             kbblue::MoveVoicedupdnChangingEx(pg, true);
             kbblue::MoveVoicedupdnChangingEx(pg, false);
             playpause = false;
         }},
        {"Repl Tm/Vc sort", [](TPianoGraph &pg, Tmidiplayer &) {
             // The snapshot comes before the shift, so it keeps the earlier times while Main moves
             // two ticks on.
             pg.Cop2chan();
             later(mainst);
             kbblue::AnalyseClick(pg);
         }},
        {"Vc Only and Vc(Tm) boxes", [](TPianoGraph &pg, Tmidiplayer &) {
             pg.playvconly->setChecked(true);
             kbblue::playvconlyMouseUp(pg, mbRight);
             pg.playtmonly->setChecked(true);
             kbblue::playtmonlyMouseUp(pg, mbRight);
             kbblue::snaptoClick(pg);
             kbblue::tmnegClick(pg);
         }},
    });
}

// Here the pointer does the editing: "On Point" is on, one box or a pair of boxes is checked, and
// the pointer moves over the keys and is released.
TEST_F(BadNodes, PointerStepsWithTheEditBoxes)
{
    struct Box {
        const char *what;
        // Sets a whole mode, since some cases need a second box, checked after the main one.
        std::function<void(TPianoGraph &)> set;
    };
    const Box boxes[] = {
        {"Mv Vc", [](TPianoGraph &pg) { pg.mvonpnt->setChecked(true); }},
        {"Mv Vc with Kp", [](TPianoGraph &pg) {
             pg.mvonpnt->setChecked(true);
             pg.contain->setChecked(true);
         }},
        {"Mv Vc with Oct", [](TPianoGraph &pg) {
             pg.mvonpnt->setChecked(true);
             pg.Oct->setChecked(true);
         }},
        {"Mv Vc melodic", [](TPianoGraph &pg) {
             pg.mvonpnt->setChecked(true);
             pg.FollowOnPoint->setChecked(true);
         }},
        {"Mute with m.t.", [](TPianoGraph &pg) {
             pg.plussoff->setChecked(true);
             pg.mutetime->setChecked(true);
         }},
        {"Velo", [](TPianoGraph &pg) { pg.vol->setChecked(true); }},
        {"Note Len", [](TPianoGraph &pg) { pg.NoteLength->setChecked(true); }},
        {"Mv Tm", [](TPianoGraph &pg) { pg.tmonpnt->setChecked(true); }},
        {"Mv Chn", [](TPianoGraph &pg) { pg.Chnonpnt->setChecked(true); }},
    };
    std::vector<Step> steps;
    for (const Box &b : boxes)
        steps.push_back({b.what, [b](TPianoGraph &pg, Tmidiplayer &) {
                             // Before the edit box, so that the box is checked with "On Point"
                             // already in force.
                             pg.playonmouse->setChecked(true);  // "On Point"
                             b.set(pg);
                             sweep(pg);
                             // The release is over E in the upper row, while the sweep ended on C
                             // in the lower one.
                             pg.FormMouseUp(&pg, mbLeft, {}, keypos2[E]->pos[5].x + 4, 80);
                             pg.FollowOnPoint->setChecked(false);
                             setQuietly(pg.mutetime, false);
                         }});
    runAll(steps);
}

// The new chord is given either as a set or by the marked keys. C F A shares only C with the
// loaded C E G, so the notes on E and G have no place in it.
TEST_F(BadNodes, ReplaceByChord)
{
    runAll({
        {"chord given", [](TPianoGraph &pg, Tmidiplayer &) { pg.AllChannel(true, classes({C, F, A})); }},
        {"marked keys", [](TPianoGraph &pg, Tmidiplayer &) {
             // The call passes no chord, so the marked keys 60, 64 and 65 are what it has to go
             // by.
             markF();
             pg.AllChannel(false, 0);
         }},
        {"Replace Chan Selected", [](TPianoGraph &pg, Tmidiplayer &) {
             markF();
             pg.AllChannelsClick(pg.StoretoChannelPlaying1);
             pg.undo2Click(pg.undo2);
         }},
        {"at the loop", [](TPianoGraph &pg, Tmidiplayer &mp) {
             pg.patloop->setChecked(true);
             markF();
             pg.AllChannelsTime(mp.mtimercnt);
             for (int p = 1; p <= 12; ++p)
                 for (int r = 3; r <= 6; ++r)
                     keypos[p]->marked[r] = false;
             // Set directly, not through show(), so nothing is redrawn. With the marks just
             // cleared, the second call at the same time has only this chord to go by, while the
             // first had the marked keys.
             graphset = classes({C, F, A});
             pg.AllChannelsTime(mp.mtimercnt);
         }},
    });
}

}  // namespace
