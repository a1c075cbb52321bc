// A seeded random walk over Player 1's edit controls while Main, Acc and Acc2 play, each on
// channels of its own: the handlers are fired in random order at random ticks, forwards and
// backwards, then the loops play two untouched passes. Judged from the bytes sent, by the test's
// own model of the wire: no key sounds longer than a pass since its strike, no key is struck
// while it sounds, and every part that nothing silenced strikes in the last passes.
// A few fixed seeds run here; QV_WALK_SEEDS=n runs seeds 1..n (from QV_WALK_FIRST when set;
// QV_WALK_REDUCE=1 also reduces each failing walk to a shorter one that still fails;
// QV_WALK_TRACE=1 prints the notes and the actions tick by tick; QV_WALK_LIST="wait action arg;
// ..." plays one walk as written, the actions by their number in the list below).
#include "PlayerFixture.h"

#include "common/EditWalk.h"
#include "editors/MixModel.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int MainLoop = 32, AccLoop = 16, Acc2Loop = 24;  // steps; a step is two ticks
constexpr long PassTicks = 2 * MainLoop + 4;  // the longest pass, and a step's slack
const std::set<int> MainChans{1, 3, 10}, AccChans{2, 4}, Acc2Chans{5, 6};

const std::set<int> &chans(int part) { return part == 0 ? MainChans : part == 1 ? AccChans : Acc2Chans; }
int partof(int chan)
{
    for (int p : {0, 1, 2})
        if (chans(p).count(chan))
            return p;
    return 3;
}

using N = walk::Note;
// Chords, drums, notes below 20 and above 100, and a note whose note-off lies past the loop end.
const std::vector<N> mainnotes{{0, 6, 1, 60},   {0, 6, 1, 64},   {0, 6, 1, 67},   {8, 14, 1, 62},
                               {8, 14, 1, 65},  {8, 14, 1, 69},  {16, 22, 1, 12}, {16, 22, 1, 110},
                               {28, 34, 3, 48}, {0, 1, 10, 36},  {8, 9, 10, 36},  {16, 17, 10, 36},
                               {24, 25, 10, 36}, {4, 5, 10, 42}, {12, 13, 10, 42}, {20, 21, 10, 42},
                               {28, 29, 10, 42}};
// The second slot: the same channels, other notes.
const std::vector<N> slot2notes{{0, 10, 1, 57},  {0, 10, 1, 61}, {12, 20, 3, 17}, {20, 36, 3, 104},
                                {0, 1, 10, 38},  {8, 9, 10, 38}, {16, 17, 10, 38}, {24, 25, 10, 38}};
const std::vector<N> accnotes{{0, 6, 2, 48},  {0, 6, 2, 52},  {0, 6, 2, 55}, {8, 14, 2, 50},
                              {8, 14, 2, 53}, {8, 14, 2, 57}, {4, 10, 4, 15}, {12, 18, 4, 105}};
const std::vector<N> acc2notes{{0, 10, 5, 72},  {0, 10, 5, 76},  {0, 10, 5, 79}, {12, 20, 5, 71},
                               {12, 20, 5, 74}, {12, 20, 5, 77}, {6, 9, 6, 18},  {20, 26, 6, 101}};

using walk::makelist;

using walk::click;

TSliceForm &slicer(bool acc2) { return acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4); }

// What the walk did that may rightly silence a part (the test's own record, not the program's).
struct Silencers {
    bool chronly = false;  // "Ch/Range Only" ticked
    // Opening the Mix with "Ch/Range Only" ticked unticks it and mutes the Main channels
    // outside the chosen ones ("Mute Blue Channels"); so does a channel spin change while
    // "Ch/Range Only" is ticked, and ticking it at a channel while the Mix shows. Unticking it
    // leaves the Mix's mutes as they are: the channels they left playing.
    bool muteblue = false;
    chanset32 mixmain = 0;
    bool mixshown = false;
    int chanspin = 0;
    bool vconly = false, vctm = false;
    std::set<int> muted;  // channels switched in a Mix row
    bool rowmuted[3] = {}, rowpaused[3] = {};
    bool paused = false;  // the count arrows' release pauses Player 1
    bool assembly = false;  // a channel switched in the Assembly
    // "Add" leaves the Acc row's labels blue with its channels still on; the Assembly's refresh
    // then takes the row as it shows, every Acc channel switched off.
    bool accadded = false, accblue = false;
    // "Add" also makes the Acc loop as long as the Main's, with the Main channel's notes of the
    // slot then playing: a section of the longer loop may hold none of its note-ons. The Acc
    // slicer's "Stay At" holding such a section (slicing off: it stays in the last slice's
    // window) rightly leaves the Acc silent. Set at the judgement, from the window it holds.
    bool accgrown = false, accheldempty = false;
    int addslot = 1;
    // Stay At on a section: the held window may hold none of the Main's note-ons (it begins a
    // step or two into the section).
    bool stayat = false;
    int section = 0;
    std::set<int> deleted;  // Main channels "Delete Chn" took out of the list
    // The Grid's Chop strikes only the Main's note-ons at a marked column of each section: a
    // slot or a section with none there rightly stays silent.
    bool chop = false;
    // "Mute Marked" silences the Main's note-ons at a marked column of its section; the Chop's
    // marks stay after its "Off" and join the marks it reads. When every note-on of the channels
    // left playing sits there (none at the loop's first step, which no mark holds back), the
    // Main rightly stays silent. Reckoned only for the slot's notes as stored (no Time Shift)
    // and a section count the walk set since the slot started.
    bool markmute = false;
    std::set<int> marks;
    int sections = 0, slot = 1;
    bool timeshifted = false;
    // The chosen channels among the Main's at channel 0: all but the drums, or the one "Add" chose.
    std::set<int> chosen{1, 3};
    bool stopped[3] = {};  // a play button stops the Acc and Acc2
    // Channels two parts play ("Add" copies a Main channel into the Acc): a strike of one part
    // over a key the other holds is no fault of either.
    std::set<int> shared;
    std::vector<std::string> silenced(int part) const
    {
        std::vector<std::string> why;
        if (rowmuted[part])
            why.push_back("its Mix row muted");
        if (rowpaused[part])
            why.push_back("its Mix row paused");
        if (stopped[part])
            why.push_back("a play button stopped it");
        bool any = false;
        for (int c : chans(part))
            any = any || muted.count(c);
        if (any)
            why.push_back("a channel switched in the Mix");
        if (paused)
            why.push_back("the count arrows paused");
        if (part == 1 && accblue)
            why.push_back("the Assembly took the Acc row as \"Add\" left it shown");
        if (part == 1 && accheldempty)
            why.push_back("the Acc slicer's Stay At holds a section with none of its note-ons");
        if (part == 0) {
            if (stayat && section != 0)
                why.push_back("Stay At holds a section");
            if (chronly && chanspin != 0)
                why.push_back("Ch/Range Only");
            if (chop)
                why.push_back("the Grid's Chop");
            // "Ch/Range Only" at channel 0 plays the chosen channels (never the drums' 10).
            auto plays = [&](int c) {
                return !deleted.count(c) && !(chronly && chanspin == 0 && !chosen.count(c)) &&
                       !(muteblue && !chanHas(mixmain, c));
            };
            bool left = false;
            for (int c : MainChans)
                left = left || plays(c);
            if (!left)
                why.push_back("its channels deleted or left out by Ch/Range Only");
            if (markmute && sections > 0 && !timeshifted) {
                bool allmarked = true;
                for (const N &n : slot == 1 ? mainnotes : slot2notes)
                    if (plays(n.chan))
                        allmarked = allmarked && n.on > 0 && marks.count(n.on % (MainLoop / sections));
                if (allmarked)
                    why.push_back("Mute Marked holds every note-on left");
            }
            if (vconly || vctm)
                why.push_back("a keyboard filter");
            if (assembly)
                why.push_back("the Assembly");
        }
        return why;
    }
};

using walk::Outcome;
using WalkStep = walk::Step;

class EditWalk : public PlayerTest {
protected:
    void TearDown() override
    {
        tidy();
        PlayerTest::TearDown();
    }
    void tidy()
    {
        pianoroll->O1Click(nullptr);
        pianoroll->marks.clear();
        SessionForm->Hide();
        for (bool acc2 : {false, true}) {
            slicer(acc2).slicenl->setValue(0);
            slicer(acc2).Close();
        }
        walk::stopplayer1(*mp);
    }
    // From the start state: both slots stored, slot 1 playing, the Acc and Acc2 switched on.
    void start()
    {
        tidy();
        reset();
        mem->clearSent();
        walk::startplayer1(*mp, {mainnotes, slot2notes, MainLoop, accnotes, AccLoop, chanset32{1} << 2 | chanset32{1} << 4, acc2notes, Acc2Loop,
                                 chanset32{1} << 5 | chanset32{1} << 6});
    }

    struct Action {
        const char *name;
        int args;  // the argument is drawn from 0..args-1
        std::function<void(EditWalk &, int, Silencers &)> fire;
    };
    static const std::vector<Action> &actions();
    std::function<void(int)> advance;  // ticks the clock inside an action

    // Plays the walk from the start state and judges it.
    Outcome run(const std::vector<WalkStep> &walk)
    {
        start();
        Silencers s;
        walk::Stage stage;
        stage.tick = [this] { tick(); };
        stage.take = walk::takesent(mem);
        stage.fire = [&](const WalkStep &st) {
            actions()[size_t(st.action)].fire(*this, st.arg, s);
            mp->Timer1->setEnabled(false);
        };
        stage.name = [](int a) { return actions()[size_t(a)].name; };
        stage.lead = 6;
        // Two untouched passes: every key that sounds (also from the walk) is held to a pass.
        stage.passes = 2 * PassTicks;
        stage.hear = [](WireModel &wire, long t) { wire.checklength(t, PassTicks); };
        const walk::Heard h = walk::play(walk, stage, &advance);
        const WireModel &wire = h.wire;
        const long t = h.end;
        s.accheldempty = accheldempty(s);
        Outcome o;
        for (const auto &f : wire.faults)
            if (f.kind != WireModel::Restruck || !s.shared.count(f.chan))
                o.faults.push_back(f);
        const char *names[] = {"Main", "Acc", "Acc2"};
        for (int part = 0; part < 3; ++part) {
            if (!s.silenced(part).empty())
                continue;
            int n = 0;
            for (int c : chans(part))
                n += wire.strikes(c);
            if (n == 0)
                o.faults.push_back({t, std::string(names[part]) + " struck nothing in the two passes after the walk",
                                    WireModel::Silent, *chans(part).begin()});
        }
        tidy();
        return o;
    }

    // The Acc slicer's Stay At, slicing off, holds a whole section of the loop "Add" made as
    // long as the Main's, and none of the Acc's note-ons (its own and those "Add" copied) lies
    // in it, ends included.
    bool accheldempty(const Silencers &s) const
    {
        const TSliceForm &f = slicer(false);
        if (!s.accgrown || s.timeshifted || !f.stayat() || f.st.stayslice || mp->accLoopLength() != MainLoop)
            return false;
        const int count = f.samSpin->Value(), n = MainLoop / (count < 1 ? 1 : count);
        const int from = mp->accloopfromvar, to = mp->acclooptovar;
        if (n < 1 || from % n != 0 || to != from + n || to > MainLoop)
            return false;
        std::vector<N> acc = accnotes;
        for (const N &m : s.addslot == 1 ? mainnotes : slot2notes)
            if (m.chan == 3)
                acc.push_back(m);
        for (const N &m : acc)
            if (from <= m.on && m.on <= to)
                return false;
        return true;
    }

    static std::vector<walk::Named> named() { return walk::names(actions()); }
    void walkseed(unsigned seed)
    {
        const std::string failed =
            walk::walkseed(seed, 40, named(), [this](const std::vector<WalkStep> &w) { return run(w); }, partof);
        if (!failed.empty())
            ADD_FAILURE() << failed;
    }
};

const std::vector<EditWalk::Action> &EditWalk::actions()
{
    static const std::vector<Action> a{
        {"Ch/Range Only", 1,
         [](EditWalk &w, int, Silencers &s) {
             const bool ticked = !w.mp->mutechan2->Checked();
             click(w.mp->mutechan2);
             s.chronly = w.mp->mutechan2->Checked();
             // Ticked at a channel while the Mix shows, it mutes the Main row outside the
             // channel and ticks "Mute Blue Channels", which unticks it again when it was off
             // (the Mix closed once): the row goes on muting.
             if (ticked && s.chanspin != 0 && s.mixshown) {
                 s.muteblue = true;
                 s.mixmain = chanset32{1} << s.chanspin;
             }
         }},
        {"channel spin", 5,
         [](EditWalk &w, int arg, Silencers &s) {
             const int v[] = {0, 1, 2, 3, 10};
             w.mp->playchanspin->setValue(v[arg]);
             s.chanspin = v[arg];
             s.chosen = v[arg] == 0 ? std::set<int>{1, 3} : std::set<int>{v[arg]};
             // The range from the spin to itself, which leaves out 10.
             if (s.chronly && s.chanspin != 0) {
                 s.muteblue = true;
                 s.mixmain = s.chanspin == 10 ? 0 : chanset32{1} << s.chanspin;
             }
         }},
        {"Mix", 1,
         [](EditWalk &w, int, Silencers &s) {
             w.mp->ChansClick(nullptr);
             s.mixshown = true;
             s.chronly = w.mp->mutechan2->Checked();
             if (voiceinfo->mutev->Checked()) {
                 s.muteblue = true;
                 s.mixmain = voiceinfo->mixchns;
             }
         }},
        {"Mix channel", 9,
         [](EditWalk &, int arg, Silencers &s) {
             // Main 1, 3, 10; Acc 2, 4; Acc2 5, 6; and two channels no part plays
             const int row[] = {0, 0, 0, 1, 1, 2, 2, 0, 1}, chan[] = {1, 3, 10, 2, 4, 5, 6, 7, 8};
             // A label switches its channel off only when it shows yellow; a gray one (the row
             // not taken since the Mix was last opened, or never opened) or a blue one turns
             // yellow and leaves its channel sounding.
             const mix::RowId rows[] = {mix::mainrow, mix::accrow, mix::acc2row};
             const bool wasyellow = voiceinfo->m.row(rows[row[arg]]).colour[chan[arg]] == mix::Colour::yellow;
             if (row[arg] == 0)
                 voiceinfo->mainClick(chan[arg]);
             else if (row[arg] == 1)
                 voiceinfo->accClick(chan[arg]);
             else
                 voiceinfo->acc2Click(chan[arg]);
             if (wasyellow)
                 s.muted.insert(chan[arg]);
             else
                 s.muted.erase(chan[arg]);
         }},
        {"Mix Reset/Mute/Pause", 9,
         [](EditWalk &, int arg, Silencers &s) {
             TButton *b[] = {voiceinfo->voiceinfook, voiceinfo->reset2, voiceinfo->reset3};
             const int row = arg / 3, how = arg % 3;
             TButton *r = b[row];
             if (how == 0) {  // left: reset
                 click(r, mbLeft);
                 s.rowmuted[row] = s.rowpaused[row] = false;
                 if (row == 1)
                     s.accadded = false;  // the row shows again what plays
             } else if (how == 1) {  // right: mute all
                 click(r, mbRight);
                 s.rowmuted[row] = true;
             } else {  // middle held down pauses, the release lets go
                 if (!s.rowpaused[row]) {
                     if (r->OnMouseDown)
                         r->OnMouseDown(r, mbMiddle, {}, 2, 2);
                 } else if (r->OnMouseUp) {
                     r->OnMouseUp(r, mbMiddle, {}, 2, 2);
                 }
                 s.rowpaused[row] = !s.rowpaused[row];
             }
         }},
        {"Mix close", 1,
         [](EditWalk &, int, Silencers &s) {
             voiceinfo->Close();
             s.mixshown = false;
         }},
        {"section spin", 5,
         [](EditWalk &w, int arg, Silencers &s) {
             w.mp->atloopSpin->setValue(arg);
             s.section = w.mp->atloopSpin->Value();
         }},
        {"section count", 4,
         [](EditWalk &w, int arg, Silencers &s) {
             w.mp->samSpin->setValue(arg + 1);
             s.sections = arg + 1;
         }},
        {"Stay At", 1,
         [](EditWalk &w, int, Silencers &s) {
             click(w.mp->StayAtLp);
             s.stayat = w.mp->StayAtLp->Checked();
             // Switched on with no section chosen, it holds the section playing (the spin shows it).
             s.section = w.mp->atloopSpin->Value();
         }},
        {"slicer open", 2, [](EditWalk &, int arg, Silencers &) { slicer(arg == 1).Show(); }},
        {"slicer Stay At / Slice", 4,
         [](EditWalk &, int arg, Silencers &) { click(slicer(arg / 2 == 1).StayAtLp, arg % 2 ? mbRight : mbLeft); }},
        {"slicer section", 8,
         [](EditWalk &, int arg, Silencers &) {
             TSliceForm &f = slicer(arg / 4 == 1);
             f.lMouseUp(f.llabs[arg % 4 + 1], mbLeft, {}, 0, 0);
         }},
        {"slicer count", 8, [](EditWalk &, int arg, Silencers &) { slicer(arg / 4 == 1).samSpin->setValue(arg % 4 + 1); }},
        {"slicer Note Length", 8,
         [](EditWalk &, int arg, Silencers &) { slicer(arg / 4 == 1).slicenl->setValue(arg % 4); }},
        {"slicer close", 2, [](EditWalk &, int arg, Silencers &) { slicer(arg == 1).Close(); }},
        {"Grid Chop", 3,
         [](EditWalk &, int arg, Silencers &s) {
             s.chop = true;
             s.markmute = false;  // Chop unticks "Mute Marked"
             s.marks.insert(4 + 8 * arg);
             pianoroll->marks.resize(40);
             pianoroll->marks.set(size_t(4 + 8 * arg), true);
             pianoroll->marks.rebuild();
             pianoroll->countskipClick(true);
         }},
        {"Grid Chop Off", 1,
         [](EditWalk &, int, Silencers &s) {
             pianoroll->O1Click(nullptr);
             s.chop = s.markmute = false;
         }},
        {"Mute Marked", 3,
         [](EditWalk &, int arg, Silencers &s) {
             s.marks.insert(8 * arg);
             pianoroll->marks.resize(40);
             pianoroll->marks.set(size_t(8 * arg), true);
             pianoroll->marks.rebuild();
             pianoroll->Mute1->setChecked(!pianoroll->Mute1->Checked());
             s.markmute = !s.markmute;
         }},
        {"Vc Only", 1,
         [](EditWalk &, int, Silencers &s) {
             click(PianoGraph->playvconly);
             s.vconly = PianoGraph->playvconly->Checked();
         }},
        {"Vc(Tm)", 1,
         [](EditWalk &, int, Silencers &s) {
             click(PianoGraph->playtmonly);
             s.vctm = PianoGraph->playtmonly->Checked();
         }},
        {"Time Shift", 4,
         [](EditWalk &w, int arg, Silencers &s) {
             const int v[] = {-1, 1, 3, 0};
             w.mp->timesftSpin->setValue(v[arg]);
             s.timeshifted = s.timeshifted || v[arg] != 0;
         }},
        {"Note Shift", 3,
         [](EditWalk &w, int arg, Silencers &) { w.mp->notesftSpin->setValue(arg - 1); }},
        {"Chromatic Up", 1, [](EditWalk &w, int, Silencers &) { w.mp->replacegroup->distributeClick(nullptr); }},
        {"Chromatic Down", 1, [](EditWalk &w, int, Silencers &) { w.mp->replacegroup->Distribut2Click(nullptr); }},
        // The count arrows held: the loops step that way while the button is down; its release
        // pauses them.
        {"arrow held", 8,
         [](EditWalk &w, int arg, Silencers &s) {
             RcUnit &rc = rcunit(*w.mp);
             rc.UpDnplaycntMouseDown(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
             rc.UpDnplaycntClick(rc.UpDnplaycnt, arg % 2 ? btNext : btPrev);
             w.advance(2 + 3 * (arg / 2));
             rc.UpDnplaycntMouseUp(rc.UpDnplaycnt, mbLeft, {}, 5, 5);
             s.paused = true;
         }},
        // "UP" goes on forwards from the pause (and switches the Acc2 off).
        {"UP", 1,
         [](EditWalk &w, int, Silencers &s) {
             click(w.mp->pressoff);
             s.paused = false;
             s.stopped[2] = true;
         }},
        {"slot", 2,
         [](EditWalk &w, int arg, Silencers &s) {
             click(w.mp->playbuts[arg + 1]);
             s.slot = arg + 1;
             s.sections = 0;  // the slot's start sets the section length anew (a step longer)
             s.paused = false;
             s.stopped[1] = s.stopped[2] = true;
         }},
        {"Acc Add", 1,
         [](EditWalk &w, int, Silencers &s) {
             // Main's channel 3 joins the Acc list.
             w.mp->chanset = chanset32{1} << 3;
             s.chosen = {3};
             w.mp->AddChnnClick(nullptr);
             s.shared.insert(3);
             s.accadded = true;
             s.accgrown = true;
             s.addslot = s.slot;
         }},
        // List edits: "Delete Chn" takes the spin's channel out of the Main list; "Undo".
        {"Delete Chn", 1,
         [](EditWalk &w, int, Silencers &s) {
             click(playerlinks(*w.mp).del);
             // At channel 0 the chosen channels are all but the drums' 10.
             if (s.chanspin == 0)
                 for (int c : MainChans)
                     if (c != 10)
                         s.deleted.insert(c);
             if (MainChans.count(s.chanspin))
                 s.deleted.insert(s.chanspin);
             // With no section chosen it sets the channel spin back to all: a second press
             // takes out all but the drums.
             if (w.mp->atloopSpin->Value() == 0) {
                 s.chanspin = 0;
                 s.chosen = {1, 3};
             }
         }},
        {"Undo", 1,
         [](EditWalk &w, int, Silencers &s) {
             click(w.mp->undoBut);
             s.sections = 0;  // a restored list may set the section length anew
         }},
        {"Grid", 1, [](EditWalk &, int, Silencers &) { pianoroll->Show(); }},
        {"Grid close", 1, [](EditWalk &, int, Silencers &) { pianoroll->Close(); }},
        {"Assembly", 1, [](EditWalk &, int, Silencers &) { Form1->AssemblyButton->Click(); }},
        {"Assembly right-drag", 4,
         [](EditWalk &, int arg, Silencers &s) {
             const int c1[] = {5, 1, 2, 1}, c2[] = {5, 3, 2, 1};
             auto pt = [](int c, int r) {
                 const TRect rc = SessionForm->SG[1]->CellRect(c, r);
                 return TPoint{rc.Left + 3, rc.Top + 3};
             };
             const TPoint a = pt(c1[arg], 1), b = pt(c2[arg], 1);
             SessionForm->SGMouseDown(1, mbRight, {}, a.x, a.y);
             SessionForm->SGMouseUp(1, mbRight, {}, b.x, b.y);
             s.assembly = true;
             s.accblue = s.accblue || s.accadded;
         }},
        {"Assembly close", 1, [](EditWalk &, int, Silencers &) { SessionForm->Close(); }},
    };
    return a;
}

// A few walks, forwards and backwards over every control: seeds whose walks met, among others,
// a pause, the slicers' Stay At alone and with Note Length, Chromatic over a note-off past the
// loop end, the Acc's Add with an Assembly drag, a Mix row's pause, Chop, the keyboard
// filters, a channel chosen while "Ch/Range Only" is ticked beside the Mix, and "Delete Chn" pressed
// twice at the drums (816495).
TEST_F(EditWalk, NoKeyStuckNoneStruckTwiceEveryPartPlays)
{
    // Untouched, the loops play clean: what the walks find comes of the edits.
    const Outcome still = run({});
    EXPECT_FALSE(still.failed()) << "without edits:\n" << walk::text(still);
    for (unsigned seed : {1u, 10u, 25u, 35u, 61u, 76u, 117u, 190u, 199u, 200u, 238u, 245u, 296u, 451u, 720u, 921u, 9777u, 816495u})
        walkseed(seed);
}

// The longer run beside the fuzz targets: QV_WALK_SEEDS=n walks seeds 1..n; QV_WALK_LIST plays
// one walk as printed (the actions by their number in the list above).
TEST_F(EditWalk, ManySeeds)
{
    if (!walk::manyseeds([this](unsigned seed) { walkseed(seed); },
                         [this](const std::vector<WalkStep> &w) { return run(w); }, named()))
        GTEST_SKIP() << "QV_WALK_SEEDS is not set";
}

}  // namespace
