// The keyboard view's commands on the blue (marked) notes: "Chan Arrange" (pitch rotation,
// channel ring, random spread), "Move", "Copy", the time arrows, and the channel sort against
// the undo copy behind "Single R/L Clk Edit" and both players' "Repl Tm/Vc".
#include "keyboard/KbBlue.h"

#include "arps/Arp.h"
#include "editors/LoopNotes.h"
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbCommands.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

namespace kbblue {

namespace {
constexpr chanset32 chan10 = chanset32{1} << 10;

bool midiclock() { return Form1 && Form1->Defain && Form1->Defain->Checked(); }

edits::NoteOff portoff() { return loopnotes::off(); }

int listindex(const TPianoGraph &pg) { return pg.setmain->Checked() ? 0 : pg.setacc->Checked() ? 1 : 2; }

// The player's channel set of the chosen list.
chanset32 listchans(const TPianoGraph &pg, const Tmidiplayer &mp)
{
    switch (listindex(pg)) {
    case 0: return mp.chanset;
    case 1: return mp.chans2used;
    default: return mp.chanset3;
    }
}

// The section range of the commands with "At Lp" (and Player 2 not active); else the loop.
// byspin: "Chan Arrange" counts a chosen section itself, the others take the player's window.
void range(const TPianoGraph &pg, const Tmidiplayer &mp, bool byspin, int32_t &from, int32_t &to)
{
    // Example with numinloop 960: a spin of 3 gives 1920 to 2880 for byspin, while the others read
    // loopfromvar and looptovar. At spin 0 the section is lastl, so lastl 2 gives 960 to 1920.
    if (pg.patloop->Checked() && !p2active) {
        const int s = mp.atloopSpin->Value();
        if (s > 0 && byspin) {
            from = int32_t(mp.numinloop) * (s - 1);
            to = int32_t(mp.numinloop) * s;
        } else if (s > 0) {
            from = mp.loopfromvar;
            to = mp.looptovar;
        } else {
            from = (int32_t(mp.lastl) - 1) * mp.numinloop;
            to = int32_t(mp.lastl) * mp.numinloop;
        }
        return;
    }
    from = 0;
    to = mainloop;
}

void restartclock(Tmidiplayer &mp)
{
    // Timer1 is not started under the MIDI clock; dotimer is raised instead.
    if (midiclock())
        mp.dotimer = true;
    else
        mp.Timer1->setEnabled(true);
}

// The notes of the marked keys (or the shown ones) within lo..hi.
noteset keynotes(const TPianoGraph &pg, bool shown, int lo, int hi)
{
    noteset s;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (shown ? keypos[p]->shown[r] : keypos[p]->marked[r]) {
                const int n = TPianoGraph::rownote(p, r) + pg.moct;
                if (n >= lo && n <= hi)
                    s.add(n);
            }
    return s;
}

std::vector<int> ascending(const noteset &s, int lo, int hi)
{
    std::vector<int> v;
    for (int n = lo; n <= hi; ++n)
        if (s.has(n))
            v.push_back(n);
    return v;
}

// Paused without a repeat count, the keys shown become the marked ones.
void markshown()
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 1; r <= 6; ++r)
            keypos[p]->marked[r] = keypos[p]->shown[r];
}

bool anyshown()
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->shown[r])
                return true;
    return false;
}

// "Move" and "Copy" mark the channel in the Mix window's row of the list.
void mixmark(TPianoGraph &pg, int chan)
{
    if (!voiceinfo || !voiceinfo->Showing() || chan < 1 || chan > 16)
        return;
    const chanset32 b = chanset32{1} << chan;
    const int row = listindex(pg);
    mix::Row &r = voiceinfo->m.row(mix::RowId(row));
    if (row == 0) {
        r.colour[chan] = mix::Colour::yellow;
        voiceinfo->mixchns |= b;
    } else {
        if (pg.pianochan >= 1 && pg.pianochan <= 16)
            r.colour[pg.pianochan] = mix::Colour::yellow;
        if (row == 1) {
            voiceinfo->mixchns2 |= b;
        } else {
            // chanset3 is widened too, so listchans returns the new channel for this list from now
            // on.
            voiceinfo->mixchns3 |= b;
            if (midiplayer)
                midiplayer->chanset3 |= b;
        }
    }
    voiceinfo->paintlater();
}

void nextchanarvar()
{
    // Runs 1 to 8 and then back to 1. Left and right clicks on "Chan Arrange" share it, so a right
    // click also advances the next pitch rotation.
    int16_t &v = state().chanarvar;
    v = static_cast<int16_t>(v + 1);
    if (v >= 9 || v < 1)
        v = 1;
}

kbcmd::Rows rows()
{
    return [](int pc, int row) { return TPianoGraph::rownote(pc, row); };
}

// Arpeggiators that share the click: Distrib indices, or a common random alternate channel.
void arpchannels(TPianoGraph &pg)
{
    const std::array<TArpBase *, 6> arps = arpforms();
    if (pg.Distarp1->Checked()) {
        const int16_t idx[] = {1, 2, 3, 4, 5, 1};
        for (int i = 0; i < 6; ++i)
            if (arps[i] && arps[i]->WindowState() == wsNormal)
                arps[i]->chndx = idx[i];
        return;
    }
    static std::mt19937 gen(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const int r = int(gen() % 16);
    std::vector<int> taken;
    for (int i = 0; i < 6; ++i) {
        TArpBase *a = arps[i];
        if (!a || a->WindowState() != wsNormal || (i > 0 && !a->Showing()))
            continue;
        // For a spin of 0 or more the result stays within 1 to 16 without 10. With r 5, a spin of
        // 12 gives 17 % 17 = 0 and becomes 1; a spin of 5 gives 10 and becomes 11.
        int e = (a->Chanspinalt->Value() + r) % 17;
        if (e == 0)
            e = 1;
        if (e == 10)
            e = 11;
        // When the channel is already taken, the spin keeps its value, but chanalt is still
        // raised.
        if (i == 0 || std::find(taken.begin(), taken.end(), e) == taken.end())
            a->Chanspinalt->setValue(e);
        taken.push_back(e);
        a->chanalt = true;
    }
}
}  // namespace

KbBlueControls &controls()
{
    static KbBlueControls c;
    return c;
}

void enableedits(TPianoGraph &pg)
{
    // build must have run first: AssignVc and Vccopy are used here without a null test.
    for (TControl *c : std::initializer_list<TControl *>{pg.MoveVoiced, pg.Showchan, pg.MoveVoicedupdn,
                                                         controls().AssignVc, controls().Vccopy})
        c->setEnabled(true);
}

// One state serves the whole program, so the counter, the channels being moved and the Vc2 range
// last from click to click.
KbBlueState &state()
{
    static KbBlueState s;
    return s;
}

// The handlers hold pg by reference, so pg has to outlive the controls. MoveVoicedupdn and
// MoveVoiced are given handlers here but not created, so they must exist already.
void build(TPianoGraph &pg)
{
    KbBlueControls &c = controls();
    TControl *parent = pg.OnPointGroup ? static_cast<TControl *>(pg.OnPointGroup) : static_cast<TControl *>(&pg);
    c.ArrangeVc = new TButton(parent, "ArrangeVc");
    c.ArrangeVc->setCaption("Chan Arrange");
    c.ArrangeVc->setHint("Left-clicks rearrange notes stored among selected notes in blue  - middle click randomly "
                         "distributes notes. Right-click to rearrange channels  - may be used for Arps if Player is off.");
    c.ArrangeVc->setBounds(0, 140, 110, 24);
    c.ArrangeVc->OnClick = [&pg](TObject *) { ArrangeVcClick(pg); };
    c.ArrangeVc->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { ArrangeVcMouseUp(pg, b); };
    c.AssignVc = new TButton(parent, "AssignVc");
    c.AssignVc->setCaption("Move");
    c.AssignVc->setHint("Lets you assign blue notes of Player's channel selected to the channel selected on the right. "
                        "Also works with paused notes.");
    c.AssignVc->setBounds(0, 140, 60, 24);
    c.AssignVc->OnClick = [&pg](TObject *) { AssignVcClick(pg); };
    c.Vccopy = new TButton(parent, "Vccopy");
    c.Vccopy->setCaption("Copy");
    c.Vccopy->setHint("Lets you copy blue notes of Player's channel selected to the channel selected on the right. "
                      "Also works on paused notes.");
    c.Vccopy->setBounds(0, 140, 60, 24);
    c.Vccopy->OnClick = [&pg](TObject *) { VccopyClick(pg); };
    c.UpDown1 = new TUpDown(parent, "UpDown1");
    c.UpDown1->setBounds(0, 140, 18, 24);
    c.UpDown1->setMin(-100);
    c.UpDown1->setHint("Increments time(forward or backward) of blue notes selected. ");
    // The direction is all that is read; the new position is ignored, and updNone does nothing.
    c.UpDown1->OnChangingEx = [&pg](TObject *, bool &, int, TUpDownDirection d) {
        if (d != updNone)
            UpDown1ChangingEx(pg, d == updUp);
    };
    pg.MoveVoicedupdn->setMin(-100);
    pg.MoveVoicedupdn->OnChangingEx = [&pg](TObject *, bool &, int, TUpDownDirection d) {
        if (d != updNone)
            MoveVoicedupdnChangingEx(pg, d == updUp);
    };
    pg.MoveVoicedupdn->OnMouseMove = [&pg](TObject *, TShiftState, int x, int) { MoveVoicedupdnMouseMove(pg, x); };
    pg.MoveVoicedupdn->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) {
        MoveVoicedupdnMouseUp(pg, b);
    };
    pg.MoveVoiced->setHint("Right-click will cause notes to wrap around within current set of notes in drag-selected "
                           "area in aqua.");
    pg.MoveVoiced->OnMouseUp = [&pg](TObject *, TMouseButton b, TShiftState, int, int) { MoveVoicedMouseUp(pg, b); };
    wirefilters(pg);
}

void AnalyseClick(TPianoGraph &pg)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || !(storeplay || mp->repeatbool))
        return;
    // Timer1 is held while the sort works on the list, and stays off afterwards under the MIDI
    // clock.
    mp->Timer1->setEnabled(false);
    kbonpoint::Cop2chansort(pg);
    if (!midiclock())
        mp->Timer1->setEnabled(true);
}

void ArrangeVcClick(TPianoGraph &pg)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    pg.Cop2chan();
    kbcmd::Window w;
    range(pg, *mp, true, w.from, w.to);
    // selfilter is cleared before it is copied into w below; the other order would pass the old
    // filter on. The flag is shared, so later commands see the change too.
    if (mp->repeatcnt2 >= 1)
        selfilter = false;
    nextchanarvar();
    // With a selection in numsset, marks outside it are dropped: marks 48, 52 and 55 with a
    // selection holding 52 and 55 rotate just those two.
    noteset marked = keynotes(pg, false, 0, 127);
    if (!pg.numsset.empty())
        for (int n = 0; n < 128; ++n)
            if (marked.has(n) && !pg.numsset.has(n))
                marked.remove(n);
    // At least two pitches between 20 and 100 are needed, since one has nothing to change places
    // with. chanarvar has stepped on by then, even when nothing is rotated.
    const std::vector<int> rot = ascending(marked, 20, 100);
    if (!p2active && rot.size() >= 2) {
        w.selfilter = selfilter;
        w.loop = mainloop;
        kbcmd::arrangepitches(pg.chosenlist(), rot, state().chanarvar, mp->chanset, w, rows(), portoff());
    }
    if (!p2active)
        restartclock(*mp);
    pg.newmidioutreset();
}

void ArrangeVcMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    // With the Player idle, a release of any mouse button deals new channels to the arpeggiators.
    if (ArpForm && ArpForm->Showing() && !storeplay && !mp->repeatbool)
        arpchannels(pg);
    if (storeplay || mp->repeatbool) {
        if (Button == mbRight) {
            pg.Cop2chan();
            if (mp->repeatcnt2 >= 1)
                selfilter = false;
            kbcmd::Window w;
            range(pg, *mp, true, w.from, w.to);
            nextchanarvar();
            if (!p2active) {
                w.selfilter = selfilter;
                w.loop = mainloop;
                const int row = listindex(pg);
                // Handed to arrangechans to record a channel in the Mix set of the chosen row.
                // Without the Mix window it returns at once, so chanset3 is not changed either.
                auto onchan = [row](int c) {
                    const chanset32 b = chanset32{1} << c;
                    if (!voiceinfo)
                        return;
                    if (row == 0)
                        voiceinfo->mixchns |= b;
                    else if (row == 1)
                        voiceinfo->mixchns2 |= b;
                    else {
                        voiceinfo->mixchns3 |= b;
                        midiplayer->chanset3 |= b;
                    }
                };
                const bool follow = pg.Chnonpnt->Checked();
                kbcmd::arrangechans(pg.chosenlist(), state().chanarvar, w, portoff(), onchan,
                                    follow ? &pg.cintar : nullptr, pg.maxcint);
            }
            restartclock(*mp);
            // Runs after arrangechans so that the row's handler sees the bits set through onchan.
            if (voiceinfo) {
                switch (listindex(pg)) {
                case 0: voiceinfo->voiceinfookClick(nullptr); break;
                case 1: voiceinfo->reset2Click(nullptr); break;
                default: voiceinfo->reset3Click(nullptr); break;
                }
            }
        } else if (Button == mbMiddle) {
            pg.Cop2chan();
            static std::mt19937 gen;
            // Reseeded from the clock at each middle click. The lambda below divides by n, so n
            // must be at least 1.
            gen.seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
            kbcmd::Window w;
            range(pg, *mp, true, w.from, w.to);
            const std::vector<int> pool = ascending(keynotes(pg, false, 20, 103), 20, 103);
            if (!p2active) {
                w.selfilter = selfilter;
                w.loop = mainloop;
                kbcmd::distribute(pg.chosenlist(), pool, mp->chanset, w, pg.ct,
                                  [](int n) { return int(gen() % unsigned(n)); }, portoff());
            }
            restartclock(*mp);
        }
    }
    pg.newmidioutreset();
}

void AssignVcClick(TPianoGraph &pg)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || p2active || !((storeplay && !mp->keyplaying->Checked()) || playpause))
        return;
    pg.Cop2chan();
    // The next arrow step must choose its channels and match its notes afresh, as this move
    // changes which channel the notes are on.
    pg.firstmove = true;
    // Has to come before keynotes, which reads the marks.
    if (playpause && !mp->repeatbool)
        markshown();
    const noteset marks = keynotes(pg, false, 16, 103);
    int32_t from = 0, to = 0;
    if (playpause) {
        // Paused at 480, the range is 479 to 482; "Copy" uses 479 to 481.
        from = int32_t(mp->mtimercnt) - 1;
        to = int32_t(mp->mtimercnt) + 2;
    } else {
        range(pg, *mp, false, from, to);
    }
    const int chan = kbonpoint::cmdcontrols().MCCSpin->Value();
    kbcmd::movemarked(pg.chosenlist(), marks, from, to, chan, mainloop, portoff());
    mixmark(pg, chan);
}

void VccopyClick(TPianoGraph &pg)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp || p2active)
        return;
    pg.Cop2chan();
    if (!((storeplay && !mp->keyplaying->Checked()) || playpause))
        return;
    kbcmd::CopyOpts o;
    // Paused, the window is the spot of the pause; with "At Lp" it is the section. Otherwise
    // o.window keeps its default.
    if (playpause) {
        o.window = true;
        o.from = int32_t(mp->mtimercnt) - 1;
        o.to = int32_t(mp->mtimercnt) + 1;
    } else if (pg.patloop->Checked()) {
        o.window = true;
        range(pg, *mp, false, o.from, o.to);
    }
    if (playpause && !mp->repeatbool)
        markshown();
    const noteset marks = keynotes(pg, false, 16, 103);
    // The copy list is made once, on first use, and later copies are handed the same one.
    if (!mp->mfcopst)
        mp->mfcopst = newlist();
    o.selfilter = selfilter;
    o.chan = kbonpoint::cmdcontrols().MCCSpin->Value();
    o.loop = mainloop;
    mp->chanscopied |= kbcmd::copymarked(pg.chosenlist(), mp->mfcopst, marks, o);
    mixmark(pg, o.chan);
}

void UpDown1ChangingEx(TPianoGraph &pg, bool up)
{
    Tmidiplayer *mp = midiplayer;
    if (Generate)
        Generate->docopchan = true;
    if (!mp || p2active)
        return;
    if (!playpause && !(storeplay && !mp->keyplaying->Checked()))
        return;
    // Cop2chan runs on the first step of a series and not on the following ones, until frststrch
    // is raised again.
    if (pg.frststrch) {
        pg.Cop2chan();
        pg.frststrch = false;
    }
    if (playpause)
        markshown();
    const noteset notes = keynotes(pg, playpause || pg.playtmonly->Checked(), 16, 103);
    if (notes.empty())
        return;
    midifpointer list = pg.chosenlist();
    KbBlueState &s = state();
    // The first step picks the channels and has timemark go through the list; later steps reuse
    // movechans and skip both, until firstmove is raised again as in AssignVcClick.
    if (pg.firstmove) {
        s.movechans = 0;
        // With graphclick set and playchanspin at 0, the channels come from the list's own midion
        // notes whose pitch is among the chosen keys. The test for under 32 keeps the shift inside
        // the 32-bit set. If nothing matches, listchans steps in.
        if (graphclick && mp->playchanspin->Value() == 0)
            for (midifpointer n : edits::ListRange{list})
                if (n->midion && notes.has(n->midinum) && n->midichan < 32)
                    s.movechans |= chanset32{1} << n->midichan;
        if (s.movechans == 0)
            s.movechans = listchans(pg, *mp);
        int32_t from = 0, to = 0;
        if (playpause) {
            from = int32_t(mp->mtimercnt) - 1;
            to = int32_t(mp->mtimercnt) + 1;
        } else {
            range(pg, *mp, false, from, to);
        }
        kbcmd::timemark(list, notes, s.movechans, pg.patloop->Checked() || playpause, from, to);
        pg.firstmove = false;
        graphclick = false;
    }
    // Must come before timestep: the offs near the current position are handled while the notes
    // still have their old times.
    kbcmd::offsnear(list, mp->mtimercnt, pg.mixbset, selfilter,
                    portoff());
    if (!anyshown())
        return;
    kbcmd::timestep(list, notes, s.movechans, pg.mixbset, selfilter, up, mainloop);
}

namespace {
using Marks = std::array<std::array<bool, 7>, 13>;
Marks savemarks()
{
    Marks m{};
    for (int p = 1; p <= 12; ++p)
        for (int r = 1; r <= 6; ++r)
            m[p][r] = keypos[p]->marked[r];
    return m;
}
void putmarks(const Marks &m)
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 1; r <= 6; ++r)
            keypos[p]->marked[r] = m[p][r];
}
void clearmarks() { putmarks(Marks{}); }
// The blue mark of the key that sounds note n.
void marknote(const TPianoGraph &pg, int n)
{
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (TPianoGraph::rownote(p, r) + pg.moct == n)
                keypos[p]->marked[r] = true;
}
// The last class whose rows 3..6 give the note or lie an octave off it; 0 when none does.
int tableclass(int n)
{
    int found = 0;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r) {
            const int v = TPianoGraph::rownote(p, r);
            if (v == n || v + 12 == n || v - 12 == n)
                found = p;
        }
    return found;
}
// A step while nothing moves in the list: the keyboard chord sounds again (released on every
// second step).
void replaychord(TPianoGraph &pg, bool up)
{
    // The arrow sets the direction only at the first step after a left release, which puts movecnt
    // back to 0; later steps keep pdir as MoveVoicedupdnMouseMove leaves it.
    if (pg.movecnt == 0)
        pg.pdir = up ? 1 : -1;
    graphclick = false;
    pg.keepplay = false;
    pg.movecnt = static_cast<int16_t>(pg.movecnt + 1);
    // Count 1 just strikes, 2 releases and strikes, 3 strikes again.
    if (pg.movecnt % 2 == 0)
        pg.notplayedup(pg.pianochan);
    pg.notplayeddn(pg.pianochan);
}
void vconlyrefresh(TPianoGraph &pg)
{
    if (pg.playvconly->Checked() && pg.playvconly->OnClick)
        pg.playvconly->OnClick(pg.playvconly);
}
}  // namespace

// With nothing marked and no pause, the arrow replays the keyboard chord. Otherwise it moves the
// marked notes of the list by a step: the notes are read from the keys, channels and matches are
// fixed on the first step, the old pitches are silenced, vcstep sets the new ones, and the marks
// follow to the new keys. A refused step puts the marks back.
void MoveVoicedupdnChangingEx(TPianoGraph &pg, bool up)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    if (pianoroll)
        pianoroll->linkm = true;
    if (pg.patloop->Checked())
        pg.Cop2chan();
    pg.moveplayed = false;
    if (!storeplay && !playpause && !mp->repeatbool) {
        clearmarks();
        replaychord(pg, up);
    }
    const bool pausedonly = playpause && !mp->repeatbool;
    if (!pausedonly && !pg.anymarked()) {
        // Tells MoveVoicedupdnMouseUp to release this chord even while the Player is running.
        pg.moveplayed = true;
        replaychord(pg, up);
        clearmarks();
        vconlyrefresh(pg);
        return;
    }
    if (Generate)
        Generate->docopchan = true;
    if (p2active || !(mp->repeatbool || playpause || (storeplay && !mp->keyplaying->Checked()))) {
        vconlyrefresh(pg);
        return;
    }
    if (playpause)
        pg.newmidioutreset();
    kbcmd::VcStep o;
    // Read before clearmarks below, which would leave nothing to move.
    o.marked = keynotes(pg, false, 16, 103);
    if (o.marked.empty()) {
        vconlyrefresh(pg);
        return;
    }
    // Paused, the twelve classes are opened to the step by showing rows 3 to 6 in full; the
    // display is set back to the marked keys at the end.
    if (pausedonly)
        for (int p = 1; p <= 12; ++p)
            for (int r = 3; r <= 6; ++r)
                keypos[p]->shown[r] = true;
    for (int p = 1; p <= 12; ++p)
        for (int r = 3; r <= 6; ++r)
            if (keypos[p]->shown[r])
                pcAdd(o.shown, p);
    // Kept for a refused step, because the marks are cleared before vcstep can answer.
    const Marks saved = savemarks();
    // The button's caption is the mode flag. In Vc2 mode the old marks stay and the targets are
    // added to them.
    const bool vc2 = pg.kbselused && pg.MoveVoiced->Caption() == "Move Vc2";
    if (!vc2)
        clearmarks();
    midifpointer list = pg.chosenlist();
    KbBlueState &s = state();
    // With mutechan2 on the main list, the Player's chanset is taken anew at each step, not just
    // the first.
    if (mp->mutechan2->Checked() && pg.setmain->Checked()) {
        s.movechans = mp->chanset;
    } else if (pg.firstmove) {
        s.movechans = 0;
        if (graphclick && mp->playchanspin->Value() == 0)
            for (midifpointer n : edits::ListRange{list}) {
                // This runs for each note walked, ahead of the filter, so midinote is updated on
                // notes that are not being moved too; a class of 0 leaves it alone.
                if (const int p = tableclass(n->midinum))
                    n->midinote = static_cast<int16_t>(p);
                if (n->midion && n->miditime <= mainloop && n->midinum > 10 && n->midinum < 120 &&
                    o.marked.has(n->midinum) && n->midichan < 32)
                    s.movechans |= chanset32{1} << n->midichan;
            }
        if (s.movechans == 0)
            s.movechans = listchans(pg, *mp);
    }
    if (pg.firstmove) {
        pg.Cop2chan();
        // The lowest and highest selected notes become the wrap range: 48, 52 and 60 give 48 to
        // 60, and an empty selection gives 0 and 0. They go into the state because o is built anew
        // on each step.
        if (vc2) {
            o.srt = o.end = 0;
            for (int n = 20; n <= 120; ++n)
                if (pg.numsset.has(n)) {
                    if (o.srt == 0)
                        o.srt = n;
                    o.end = n;
                }
            s.srtselnum = static_cast<int16_t>(o.srt);
            s.endselnum = static_cast<int16_t>(o.end);
        }
        kbcmd::vcmatch(list, o.marked, s.movechans, mainloop);
    }
    o.srt = s.srtselnum;
    o.end = s.endselnum;
    // Example with lastl 3 and numinloop 960: 1920 to 2880, or 1920 to the loop's end with
    // toloopnum checked. A spin above 0 uses the Player's own window instead.
    if ((storeplay || mp->repeatbool) && pg.patloop->Checked()) {
        o.window = true;
        if (mp->atloopSpin->Value() > 0) {
            o.from = mp->loopfromvar;
            o.to = mp->looptovar;
        } else {
            o.from = (int32_t(mp->lastl) - 1) * mp->numinloop;
            o.to = pg.toloopnum && pg.toloopnum->Checked() ? mainloop : int32_t(mp->lastl) * mp->numinloop;
        }
    } else if (pausedonly) {
        o.window = true;
        o.from = int32_t(mp->mtimercnt) - 2;
        o.to = int32_t(mp->mtimercnt) + 2;
        if (pg.firstmove)
            pg.Cop2chan();
    }
    pg.firstmove = false;
    graphclick = false;
    o.numinloop = mp->numinloop;
    o.chans = s.movechans;
    o.up = up;
    o.moct = pg.moct;
    o.keyrange = pg.kbselused;
    o.wrap = vc2;
    o.selfilter = selfilter;
    o.rec = pg.rec->Checked();
    o.pos = mp->mtimercnt;
    o.loop = mainloop;
    if (storeplay || playpause) {
        // The release comes first, since vcstep changes the pitches that the note-offs must name.
        kbcmd::vcsilence(list, o, portoff());
        const kbcmd::VcStepResult r = kbcmd::vcstep(list, o, rows(), portoff());
        for (int t : r.targets)
            marknote(pg, t);
        if (r.recing)
            midiplayer->recing = true;
        if (r.lastold >= 0)
            mp->replacegroup->pick.toreplace = static_cast<int16_t>(r.lastold);
        // The old marks return, and the step ends before a chord is struck or loaddriv is called.
        if (r.refused) {
            putmarks(saved);
            vconlyrefresh(pg);
            return;
        }
    }
    if (pausedonly) {
        // Shown keys must equal the marked ones before the strike loop, which sounds what is
        // shown.
        for (int p = 1; p <= 12; ++p)
            for (int r = 1; r <= 6; ++r)
                keypos[p]->shown[r] = keypos[p]->marked[r];
        mp->stpmove = true;
        mp->piangraph();
        const int chan = mp->chanplay > 0 ? mp->chanplay : 1;
        // A channel in midiinchans is not struck here. With no chanplay, channel 1 is used, and
        // vollast is held within 0 to 127.
        if (!chanHas(mp->midiinchans, chan))
            for (int p = 1; p <= 12; ++p)
                for (int r = 3; r <= 6; ++r)
                    if (keypos[p]->shown[r])
                        pg.chordnotes.strike(TPianoGraph::rownote(p, r) + pg.moct,
                                             std::clamp<int>(mp->vollast, 0, 127), chan);
    } else {
        pg.loaddriv(1);
    }
    vconlyrefresh(pg);
}

void MoveVoicedupdnMouseMove(TPianoGraph &pg, int X)
{
    if (playpause)
        return;
    // X 40 after 50 gives -1; an unchanged X counts as 1.
    pg.pdir = X < pg.lastmovex ? -1 : 1;
    pg.lastmovex = static_cast<int16_t>(X);
}

void MoveVoicedupdnMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    Tmidiplayer *mp = midiplayer;
    if (!mp)
        return;
    // The other buttons leave before movecnt is reset, and trigger the fill only while something
    // plays and the button reads "Fill".
    if (Button != mbLeft) {
        if ((storeplay || mp->repeatbool) && pg.fillbut->Caption() == "Fill")
            pg.filltrig();
        return;
    }
    pg.movecnt = 0;
    if (!playpause) {
        // The chord is released when the list is not playing or when the step had replayed it.
        // Paused, nothing is released here.
        if (!storeplay || pg.moveplayed) {
            pg.notplayedup(pg.pianochan);
            if (ArpForm && ArpForm->ArpOn->Checked())
                arp1run = arp3run = arp2run = false;
        }
        // Player 2 ends its notes when it is the active one; otherwise the first Player finishes
        // its offs.
        if (p2active && zmidiplayer)
            zmidiplayer->endnotes();
        else
            mp->finishoffs();
    }
}

void MoveVoicedMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (Button != mbRight)
        return;
    // Any caption but "Move Vc2" turns into "Move Vc2"; MoveVoicedupdnChangingEx reads the caption
    // as its mode.
    pg.MoveVoiced->setCaption(pg.MoveVoiced->Caption() == "Move Vc2" ? "Move Vc" : "Move Vc2");
    pg.ShowchanClick(pg.MoveVoiced);
}

}  // namespace kbblue
