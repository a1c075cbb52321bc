// The drag steps of the Assembly grids: per-note edits, row-note operations, channel shift,
// distribution, time snap, rotation, stretch and added notes. Each gathers the window's and
// the players' state and calls the list edit.
#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "editors/pianorollUnit.h"

#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
assembly::NoteOff offfn() { return loopnotes::off(); }
// Only ever switches recing on; recClick is what switches it off.
void recording(const TSessionForm &f)
{
    if (f.rec->Checked())
        midiplayer->recing = true;
}
bool vconly() { return PianoGraph->playvconly->Checked(); }
}  // namespace

// One step of a left drag, run when the pointer has entered another row. It chooses between
// stretch, time-only and the general per-note edit, then marks the channel in the mix and
// remembers the row for the next step.
void TSessionForm::moveshaperelAll()
{
    auto hold = holdclock();
    if (ARow <= 0 || ACol <= 0)
        return;
    recording(*this);
    // Forgets the pressed cell. Dragging from row 5 to 6 and back would otherwise end on the
    // pressed cell, and SGMouseUp would take the release for a cell click.
    downrow = downcol = 0;
    if (p2active || ARow == lastrow) {
        lastrow = ARow;
        return;
    }
    Tmidiplayer *mp = midiplayer;
    // Rows are numbered downwards, so moving from row 5 to row 4 gives 1 and from 5 to 6 gives -1.
    const int dir = ARow > lastrow ? -1 : 1;
    // The edit needs a harmony set to move within, so an empty one is filled from the piano roll's
    // original.
    if (PianoGraph->numsset.empty())
        PianoGraph->numsset = pianoroll->orig;
    if (strch->Checked()) {
        StretchCom(dir == 1);
    } else if (mvtm->Checked() && mvtm->Caption() == "Mv Tm2" &&
               (mp->sto->Checked() || mp->swing->Checked() || mp->bylp->Checked())) {
        Tmonly(dir == 1);
    } else {
        midifpointer list = selectedlist();
        assembly::DragOpts o;
        o.m = member();
        o.chan = ACol;
        o.dir = dir;
        o.from = mp->loopfromvar;
        o.to = mp->looptovar;
        o.loop = mainloop;
        o.midijon = midijon;
        o.mvtm = mvtm->Checked();
        o.tm2 = mvtm->Caption() == "Mv Tm2";
        // The marks are passed by address, so the edit sees the form's own snap sets, not a copy.
        o.snap = &snaps.tm;
        o.snap5 = &snaps.tm5;
        o.mvvel = mvvel->Checked();
        o.len = mvvel->Caption() == "Mv Len";
        o.mvvc = mvvc->Checked();
        o.vc2 = mvvc->Caption() == "Mv Vc2";
        o.rownote = rownote(ARow);
        o.numsset = PianoGraph->numsset;
        o.table = &LayoutForm->plonums;
        o.off = offfn();
        // Each list has its own length, and note-off pairing must use the length of the list being
        // edited: accLoopLength for Acc 1, acc2loop for Acc 2, mainloop otherwise.
        const int32_t loop = acc1->Checked() ? mp->accLoopLength() : acc2->Checked() ? acc2loop : mainloop;
        // The Acc lists' note-offs are relabelled with their new class, as accfindoff does.
        const bool acc = acc1->Checked() || acc2->Checked();
        // Captures list, loop and acc by value, so the callback doesn't depend on the locals of
        // this block.
        o.pair = [list, loop, acc](int a, int b, int ch, int32_t t) {
            if (acc)
                edits::accfindoff(list, a, b, ch, t, loop, TPianoGraph::classof());
            else
                edits::findoff(list, a, b, ch, t, loop, offfn());
        };
        // Only an expanded main list reports back the new note per channel; the range test
        // protects the chanxnum index.
        if (main->Checked() && mp->expand->Checked())
            o.expanded = [mp](int ch, int note) {
                if (ch >= 1 && ch <= 16)
                    mp->chanxnum[ch] = static_cast<uint8_t>(note);
            };
        assembly::dragstep(list, o);
    }
    mixupdate('A', ACol);
    lastrow = ARow;
}

// SGMouseMove passes updn as 1 for a downward step and 2 for an upward one.
void TSessionForm::chndrag(int updn)
{
    auto hold = holdclock();
    recording(*this);
    Tmidiplayer *mp = midiplayer;
    // The channels the drag may use. A channel chosen in the player's spin box wins over the list;
    // otherwise each Acc list brings its own set, and main uses chanset only while selchans is
    // checked.
    chanset32 s;
    if (mp->playchanspin->Value() > 0)
        s = mp->chanset;
    else if (acc1->Checked())
        s = mp->chans2used;
    else if (acc2->Checked())
        s = mp->chanset3;
    else
        s = voiceinfo->selchans->Checked() ? mp->chanset : mp->chansused;
    assembly::ChnDrag o;
    o.m = member();
    o.chan = ACol;
    o.from = mp->loopfromvar;
    o.to = mp->looptovar;
    o.stayat = mp->StayAtLp->Checked();
    o.set = s;
    o.updn = updn;
    assembly::chndrag(selectedlist(), o);
}

// Runs on the main list whichever list is selected. SGMouseUp narrows chanset to the released
// column first, so that column is the channel to distribute.
void TSessionForm::distribute()
{
    auto hold = holdclock();
    Cop2chan();
    if (storeplay) {
        Cop2chan();
        Tmidiplayer *mp = midiplayer;
        // Playback is flagged off during the edit and restored at the end; the enclosing test
        // ensures it was on before.
        storeplay = false;
        assembly::DistOpts o;
        o.mixbset = PianoGraph->mixbset;
        o.chanset = mp->chanset;
        o.selfilter = selfilter;
        o.vconly = vconly();
        o.vcset = PianoGraph->vconlyset;
        o.window = mp->atloopSpin->Value() > 0;
        o.from = mp->loopfromvar;
        o.to = mp->looptovar;
        o.loop = mainloop;
        o.distrib45 = Distrib45;
        o.table = &LayoutForm->plonums;
        o.off = offfn();
        assembly::distribute(mainst, o);
        storeplay = true;
        // Flips after each run, so repeated middle clicks alternate between the two ways of
        // distributing.
        Distrib45 = !Distrib45;
    }
    lastrow = ARow;
}

// ---------------------------------------------------------------- row-note operations

namespace {
// Bundles what the row operations share: the cell's channel and note, and the loop window. ACol
// and ARow must already be located by the mouse handler.
assembly::RowOp rowop(const TSessionForm &f)
{
    assembly::RowOp o;
    o.m = f.member();
    o.chan = f.ACol;
    o.note = f.snappedrow(f.ARow);
    o.from = midiplayer->loopfromvar;
    o.to = midiplayer->looptovar;
    o.loop = mainloop;
    return o;
}
}  // namespace

// Rotates the channel's notes one step, 1 for a downward drag and -1 for an upward one. Notes are
// silenced first, and with 0 or a stopped player only the silencing and mix update happen.
void TSessionForm::notesft(int dnup)
{
    auto hold = holdclock();
    allnotesoff();
    recording(*this);
    if (dnup != 0 && (storeplay || playpause)) {
        assembly::Rotate r;
        r.m = member();
        r.chan = ACol;
        r.dir = dnup;
        r.vconly = vconly();
        r.vcset = PianoGraph->vconlyset;
        r.midijon = midijon;
        assembly::notesft(selectedlist(), r);
    }
    mixupdate('A', ACol);
    lastrow = ARow;
}

void TSessionForm::deletechann()
{
    auto hold = holdclock();
    assembly::deletechann(selectedlist(), rowop(*this), offfn());
    lastrow = ARow;
}

void TSessionForm::undeletechann()
{
    auto hold = holdclock();
    assembly::undeletechann(selectedlist(), rowop(*this), offfn());
    // With one of these boxes checked lastrow stays, so a further move inside the same row still
    // counts as a new one and repeats the edit.
    if (!mvvc->Checked() && !mvvel->Checked() && !mvtm->Checked() && !strch->Checked())
        lastrow = ARow;
}

void TSessionForm::chnplussoff()
{
    auto hold = holdclock();
    assembly::chnplussoff(selectedlist(), rowop(*this));
}

void TSessionForm::unchnplussoff()
{
    auto hold = holdclock();
    recording(*this);
    assembly::unchnplussoff(selectedlist(), rowop(*this));
}

void TSessionForm::chnselect()
{
    auto hold = holdclock();
    // The filter is switched on only when at least one note was selected; an empty result leaves
    // it as it was.
    if (assembly::chnselect(selectedlist(), rowop(*this)) > 0)
        selfilter = true;
}

// ---------------------------------------------------------------- time snap, rotation, stretch

void TSessionForm::midpointmarks(const std::function<bool(const midiftype &)> &take)
{
    // Collects the times of the notes that take accepts and turns them into marks in snaps, so
    // callers differ only in their filter.
    assembly::midmarks(assembly::marktimes(selectedlist(), take), snaps);
}

// The middle-drag step. It rebuilds the marks for this one channel, then adds notes at them if
// there are any.
void TSessionForm::DTmClick(bool down)
{
    auto hold = holdclock();
    sustset = chanset32{1} << ACol;
    if (down)
        recording(*this);
    Tmidiplayer *mp = midiplayer;
    const assembly::Member m = member();
    const int c = ACol;
    const noteset vc = PianoGraph->vconlyset;
    const bool only = vconly(), jon = midijon;
    const chanset32 muted = PianoGraph->mixbset;
    const int32_t from = mp->loopfromvar, to = mp->looptovar;
    // Narrower than the filter in mvtmClick: it also requires this channel, not in mixbset, inside
    // the loop window with both ends included. When midijon is set, midij must equal the note's
    // time.
    midpointmarks([&](const midiftype &n) {
        return n.midion && assembly::belongs(n, m) && (!only || vc.has(n.midinum)) && n.midichan == c &&
               !chanHas(muted, c) && (!jon || n.midij == n.miditime) && n.miditime >= from && n.miditime <= to;
    });
    if (add->Checked() && add->Caption() == "Add" && snaps.after.any())
        addchann(down ? assembly::AddKind::rtck : assembly::AddKind::rtck2);
    // Only an upward step updates the mix here; addchann does its own update when it runs.
    if (!down)
        mixupdate('A', ACol);
    lastrow = ARow;
}

void TSessionForm::movetmrightdrag(int s)
{
    auto hold = holdclock();
    recording(*this);
    assembly::RightSnap o;
    o.m = member();
    o.chan = ACol;
    o.step = s;
    o.midijon = midijon;
    o.tm2 = mvtm->Caption() == "Mv Tm2";
    o.loop = mainloop;
    assembly::movetmright(selectedlist(), o, snaps);
    // Kind B also adds the channel to the used set, which kind A leaves alone.
    mixupdate('B', ACol);
}

void TSessionForm::Tmonly(bool up)
{
    auto hold = holdclock();
    Tmidiplayer *mp = midiplayer;
    const chanset32 set = acc1->Checked() ? mp->chans2used : acc2->Checked() ? mp->chanset3 : mp->chansused;
    // Nothing moves unless the selected list uses this channel and the player is running or
    // paused.
    if (!chanHas(set, ACol) || !(storeplay || playpause))
        return;
    assembly::TmOnly o;
    o.m = member();
    o.chan = ACol;
    o.up = up;
    o.bylp = mp->bylp->Checked();
    o.swing = mp->swing->Checked();
    o.loop = mainloop;
    o.numinloop = mp->numinloop;
    o.sections = mp->sectionsdiv();
    o.swngmod = mp->swngmod;
    assembly::tmonly(selectedlist(), o);
}

// The caller passes true for an upward drag, so dragging up compresses and dragging down expands.
void TSessionForm::StretchCom(bool compress)
{
    auto hold = holdclock();
    assembly::stretchcom(selectedlist(), ACol, PianoGraph->mixbset, midiplayer->sectionsdiv(), compress, mainloop);
}

// ---------------------------------------------------------------- channel add

void TSessionForm::addchann(assembly::AddKind kind)
{
    auto hold = holdclock();
    Tmidiplayer *mp = midiplayer;
    midifpointer list = selectedlist();
    // Notes are placed relative to the running position, so the player must be running or paused
    // and the list must exist.
    if ((storeplay || playpause) && list) {
        // An Acc list takes over the main loop's length before notes are added, because the notes
        // are placed with mainloop below.
        if (acc1->Checked()) {
            mp->msustinit = true;
            mp->loopnums[17] = mainloop;
        } else if (acc2->Checked()) {
            mp->storesavedntrl = true;
            acc2loop = mainloop;
        }
        assembly::AddOpts o;
        o.kind = kind;
        o.chan = ACol;
        o.note = snappedrow(ARow);
        o.loop = mainloop;
        o.mtimercnt = mp->mtimercnt;
        o.numinloop = mp->numinloop;
        o.sections = mp->sectionsdiv();
        o.atloop = mp->atloopSpin->Value();
        o.durv2 = mp->durv2;
        o.slot = mp->buttnon;
        o.posbar = static_cast<uint16_t>(posbar);
        o.posbeat = static_cast<uint16_t>(posbeat);
        o.postick = static_cast<uint16_t>(postick);
        o.time2 = mp->time2->Checked();
        o.mvtm = mvtm->Checked();
        o.tm2 = mvtm->Caption() == "Mv Tm2";
        // The edit reports a section start through this callback, which moves the piano roll's
        // left bound there.
        o.sectionstart = [](int32_t g) { pianoroll->gfromvar = g; };
        assembly::addnotes(list, o, snaps);
    }
    lastrow = ARow;
    // Kind C turns the channel yellow whatever its colour was and adds it to the used set, even if
    // no note was added.
    mixupdate('C', ACol);
}
