// Press, move and release of the four Assembly grids: one handler for SG1..SG4 with a table
// of their differences; the cell click (insert, remove, mute) and the drag steps it calls.
#include "editors/Session.h"
#include "editors/LoopNotes.h"
#include "keyboard/KbBlue.h"
#include "editors/pianorollUnit.h"

#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ChanMerge.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <string>

namespace {
// What differs between the four grids.
struct GridTraits {
    // Also lets a right release on a row header play that row and refresh the other windows.
    bool firstgrid;      // SG1: row-header play by its own buttons, right-release duties
    // In SG1 column 10 can't be reached by a left drag; middle and right drags refuse it in all
    // four grids.
    bool col10left;      // a left drag may reach column 10
    bool playagain;      // a left click on the playing row's header plays the slot again
    bool mutesetsmove;   // mute and unmute mark the channel's nodes movable
};
// Entry 0 is a filler, so grid numbers 1 to 4 index the table directly.
constexpr GridTraits traits[5] = {{}, {true, false, false, true}, {false, true, true, false},
                                  {false, true, true, false}, {false, true, true, false}};

assembly::NoteOff offfn() { return loopnotes::off(); }

// True while a press belongs to an edit mode; rec is left out because it only modifies the other
// modes.
bool anybox(const TSessionForm &f)
{
    return f.mvvc->Checked() || f.mvvel->Checked() || f.mvtm->Checked() || f.mvkb->Checked() ||
           f.strch->Checked() || f.add->Checked();
}
}  // namespace

// Writes the form's ACol and ARow, which the drag steps read instead of taking parameters.
void TSessionForm::locate(int g, int X, int Y)
{
    SG[g]->MouseToCell(X, Y, ACol, ARow);
}

// Returns a reference, so assigning to the result changes the mix window's own set for the
// selected list.
chanset32 &TSessionForm::mixset()
{
    if (acc1->Checked())
        return voiceinfo->mixchns2;
    if (acc2->Checked())
        return voiceinfo->mixchns3;
    return voiceinfo->mixchns;
}

// Toggles Solo on a column header, then works out again which channels sound. The header texts
// themselves hold the solo state, so they are changed first and read back afterwards.
void TSessionForm::solotoggle(int g, int c)
{
    const mix::RowId row = acc1->Checked() ? mix::accrow : acc2->Checked() ? mix::acc2row : mix::mainrow;
    chanset32 &set = mixset();
    // Acc 2 keeps a second copy of its set in the player, and both must change together.
    auto setboth = [&](chanset32 v) {
        set = v;
        if (acc2->Checked())
            midiplayer->chanset3 = v;
    };
    setboth(0);
    // Comes before the cells are touched, since unchecking can run shownotesClick, which clears
    // cells, dashes and soloset.
    shownotes->setChecked(false);
    TStringGrid *s = SG[g];
    if (s->Cells(c, 0) != "Solo") {
        s->setCells(c, 0, "Solo");
        voiceinfo->mutev->setChecked(true);
    } else {
        for (int r = 1; r <= 16; ++r)
            if (s->Cells(c, r) != "ON" && s->Cells(c, r) != "OFF")
                s->setCells(c, r, "");
        // The header gets its channel number back, which is also what marks it as not solo.
        s->setCells(c, 0, std::to_string(c));
    }
    dashes = false;
    const mix::Row &labels = voiceinfo->m.row(row);
    chanset32 v = set;
    for (int k = 1; k <= 16; ++k) {
        const chanset32 b = chanset32{1} << k;
        if (s->Cells(k, 0) == "Solo") {
            dashes = true;
            soloset |= b;
            // Solo doesn't override a mute: with channels 3 and 5 on Solo and only 3 yellow, bit 3
            // (value 8) is added and bit 5 is not.
            if (labels.colour[k] == mix::Colour::yellow)
                v |= b;
        } else {
            v &= ~b;
        }
    }
    // When the last Solo is gone, all yellow channels sound again.
    if (!dashes) {
        soloset = 0;
        v = labels.yellow();
    }
    setboth(v);
}

// Records where the press happened and prepares what a drag or release will need: the cell to
// move, a note selection, or the starting row.
void TSessionForm::SGMouseDown(int g, TMouseButton Button, TShiftState, int X, int Y)
{
    Tmidiplayer *mp = midiplayer;
    locate(g, X, Y);
    gridnum = static_cast<int16_t>(g);
    // SGMouseUp compares the released cell with this one to tell a click from a drag.
    downcol = ACol;
    downrow = ARow;
    if (ARow == 0 && ACol > 0)
        solotoggle(g, ACol);
    rightfnd = false;
    // Solo above works while stopped, but the rest needs a running or repeating player. mdown then
    // stays unset, so left drags over the cells do nothing.
    if (!storeplay && !mp->repeatbool)
        return;
    // Channel choices go to Player 2's spin box when it is active and its window exists.
    TSpinEdit *spin = p2active && zmidiplayer ? zmidiplayer->playchanSpin : mp->playchanspin;
    if (ACol == 0 && ARow == 0) {
        chn->setCaption("0");
        spin->setValue(0);
    }
    // Old marks are dropped at the press, because each middle-drag step builds them anew.
    if (Button == mbMiddle && mvtm->Checked() && add->Checked() && add->Caption() == "Add") {
        snaps.after.reset();
        snaps.after5.reset();
        snaps.before.reset();
        snaps.before5.reset();
    }
    const bool shown[5] = {false, dashes, dashes2, dashes3, dashes4};
    if (Button == mbRight && ACol > 0) {
        // An ON cell is remembered as the source of a channel move, which SGMouseUp finishes if
        // the release is in another column.
        if (SG[g]->Cells(ACol, ARow) == "ON") {
            rightfnd = true;
            cstore = static_cast<int8_t>(ACol);
            rstore = static_cast<int8_t>(ARow);
        } else if (!add->Checked() && shown[g]) {
            // Select the notes of this channel and row.
            selfilter = false;
            const int note = rownote(ARow);
            for (midifpointer n = selectedlist(); n && n->link; n = n->link) {
                // Cleared on every node as the walk goes, so a new selection replaces the old one.
                n->proll = false;
                // A node is selected only if its channel is shown, it is in the pressed column,
                // has volume and matches the row's note.
                if (chanHas(soloset, n->midichan) && n->midichan == ACol && n->vol > 0 && n->midinum == note) {
                    n->proll = true;
                    chnotesel = static_cast<int16_t>(ACol);
                    selfilter = true;
                }
            }
        }
    }
    if (Button == mbLeft) {
        // A left press in another channel ends the selection made by an earlier right press.
        if (chnotesel > 0 && ARow > 0 && ACol > 0 && ACol != chnotesel) {
            chnotesel = 0;
            selfilter = false;
        }
        // A recording edit prepares the whole list at the press; nodes without volume or numbered
        // below 20 are left out.
        if (rec->Checked())
            for (midifpointer n = selectedlist(); n && n->link; n = n->link)
                if (n->vol > 0 && n->midinum >= 20)
                    n->midimoveud = true;
        mdown = true;
        lastrow = ARow;
        if (ARow == 0 && ACol > 0) {
            chn->setCaption(std::to_string(ACol));
            if (Solo->Checked())
                spin->setValue(ACol);
        }
    }
}

// Starts the slot of a row as if its button had been clicked. Grids 2 to 4 call handlers with no
// sender, so the slot travels through buttag and usebuttag. Callers must clear usebuttag after the
// matching playstored1MouseUp.
void TSessionForm::playrow(int g, int r)
{
    Tmidiplayer *mp = midiplayer;
    buttag = static_cast<int16_t>(r + assembly::tagoffset(g));
    usebuttag = true;
    mp->clkover17 = true;
    if (g == 1) {
        if (r >= 1 && r <= 16)
            mp->playstored1Click(mp->playbuts[r]);
    } else if (g == 2) {
        mp->playstored1732Click(nullptr);
    } else if (g == 3) {
        mp->playstored41(nullptr);
    } else {
        mp->playstored61(nullptr);
    }
}

void TSessionForm::SGMouseUp(int g, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Tmidiplayer *mp = midiplayer;
    const GridTraits &tr = traits[g];
    gridnum = static_cast<int16_t>(g);
    // A keyboard drag narrowed the set to one column, so the release widens it again.
    if (Button == mbLeft && mvkb->Checked() && mdown) {
        // A second channel chosen on Player 1 keeps its channel pair or range.
        if (playerlinks(*mp).chanspin2->Value() > 0) {
            playerchans::ChanSpin2Change(*mp);
        } else {
            mp->chanset = ALLBUT10;
            mp->chans2used = ALLBUT10;
        }
    }
    locate(g, X, Y);
    if (Button == mbMiddle) {
        if (mvvc->Checked() && ACol >= 1 && ACol <= 16) {
            mp->chanset = chanset32{1} << ACol;
            distribute();
        }
    } else if (Button == mbRight && rightfnd && ACol != cstore && ACol >= 1 && ACol <= 16) {
        // The channel move of a slot's notes.
        const int tag = rstore + assembly::tagoffset(g);
        // Reset before the move, so a move that finds no notes leaves the cells and used channels
        // as they were.
        chanfnd = false;
        auto hold = holdclock();
        // The moved notes end on the channel they started on: their note-offs now go out on
        // the new one, which never sounded them.
        chanfnd = mix::movechannel(mainst, cstore, ACol, [](int n, int, int c) { loopnotes::release(n, c); },
                                   [tag](const midiftype &n) { return n.but == tag; }) > 0;
        if (chanfnd) {
            SG[g]->setCells(ACol, rstore, "ON");
            SG[g]->setCells(cstore, rstore, "");
            // The used set must follow the notes: moving channel 3 to 5 clears bit 3 and, if the
            // slot is the playing one, sets bit 5.
            mp->chansused &= ~(chanset32{1} << cstore);
            if (tag == mp->buttnon)
                mp->chansused |= chanset32{1} << ACol;  // the refresh below keeps the moved channel on
            voiceinfo->channelmoved(cstore, ACol);
        }
    }
    // With an edit box on, a release away from the pressed cell ends a drag and must not act as a
    // click.
    if (anybox(*this) && (ACol != downcol || ARow != downrow))
        return;
    if (Button == mbRight && tr.firstgrid) {
        if (ACol == 0 && ARow >= 1 && ARow <= 16) {
            mp->rtclked = true;
            mp->playstored1Click(mp->playbuts[ARow]);
        }
        if (storeplay && pianoroll->Showing()) {
            // The Grid on Main reads mainst itself; it follows the slot just started.
            if (!pianoroll->usekeybd->Checked())
                pianoroll->harmv->setChecked(false);
            pianoroll->StringGridupdate();
        }
        // An edit that shortened the loop behind the Repeat Count walk ends the walk.
        if (mp->repeatbool && rcunit(*mp).repeatcntlast > mainloop)
            mp->repeatbool = false;
        if (Showing())
            initbut();
        // The mix window is synchronised only while no solo is active, since a solo decides the
        // sounding channels itself.
        if (!dashes) {
            if (voiceinfo->Showing() && !voiceinfo->mutev->Checked()) {
                voiceinfo->voiceinfookClick(nullptr);
                voiceinfo->selchans2->setChecked(false);
                mvkb->setChecked(false);
            } else {
                voiceinfo->takeplayed(mp->chansused, mp->chans2used);
                mp->chansused2 = mp->chansused;
            }
        }
    } else if (Button == mbLeft) {
        mdown = false;
        int pg = 0, prow = 0;
        // slotcell fills pg and prow with the playing slot's cell. SG1 ignores a click on its
        // playing row's header, while the other grids play the slot again.
        const bool playingrow = assembly::slotcell(mp->buttnon, pg, prow) && pg == g && prow == ARow;
        if (ACol == 0 && ARow > 0 && (!playingrow || tr.playagain)) {
            playrow(g, ARow);
            // The release handler needs buttag, so the flag is cleared only after it has run.
            mp->playstored1MouseUp(mp->playbutton(buttag), mbLeft, Shift, X, Y);
            Cop2chan();
            usebuttag = false;
        }
    }
    // Saved after any row start above, so it holds the latest play state. storeplay is off during
    // the cell click, and insertslot reads mplayboolvar to learn whether the player was running.
    mplayboolvar = storeplay;
    storeplay = false;
    if ((mplayboolvar || mp->repeatbool) && Button == mbLeft && ACol > 0 && ARow > 0)
        cellclick(g, ACol, ARow);
    if (mplayboolvar)
        storeplay = true;
}

// ---------------------------------------------------------------- cell click

void TSessionForm::cellclick(int g, int c, int r)
{
    Tmidiplayer *mp = midiplayer;
    TStringGrid *s = SG[g];
    // The slot number combines row and grid, so equal rows in different grids are different slots.
    const int t = r + assembly::tagoffset(g);
    const bool playing = t == mp->buttnon;
    auto hold = holdclock();
    // For a slot that isn't playing, a click inserts or removes its notes on this channel. Only
    // the playing slot's row mutes and unmutes.
    if (!playing) {
        if (s->Cells(c, r) == "ON") {
            s->setCells(c, r, "");
            mf12remove(c, t);
        } else {
            s->setCells(c, r, "ON");
        }
        // Read back because the branch above may just have set it; a cell switched from ON is
        // empty by now and skips the insert.
        if (s->Cells(c, r) == "ON") {
            if (mp->slotsaved(t))
                insertslot(g, c, t);
            else
                s->setCells(c, r, "X");
        }
        return;
    }
    // A channel the player doesn't use can't be toggled and becomes X. Channel 10 is exempt.
    if (!chanHas(mp->chansused, c) && c != 10)
        s->setCells(c, r, "X");
    // Read after the line above, so a cell that has just become X falls through both branches.
    const std::string cell = s->Cells(c, r);
    if (cell == "ON") {
        s->setCells(c, r, "OFF");
        assembly::mutechan(mainst, c, traits[g].mutesetsmove, offfn());
    } else if (cell != "X") {
        assembly::unmutechan(mainst, c, traits[g].mutesetsmove);
        // A blue channel turns yellow along with the unmute, so the mix window agrees with what
        // sounds.
        if (cell == "OFF" && voiceinfo->m.row(mix::mainrow).colour[c] == mix::Colour::blue) {
            voiceinfo->m.row(mix::mainrow).colour[c] = mix::Colour::yellow;
            voiceinfo->mixchns |= chanset32{1} << c;
            voiceinfo->selchnsyellow(c);
            voiceinfo->paint();
        }
        s->setCells(c, r, "ON");
    }
}

void TSessionForm::insertslot(int g, int c, int t)
{
    Tmidiplayer *mp = midiplayer;
    int row = t - assembly::tagoffset(g);
    midifpointer slot = mp->slothead(t);
    // oneClick and twoClick uncheck each other, so the order of these tests doesn't decide between
    // them.
    if (two->Checked()) {
        // Player 2's Acc list is the scratch copy of the slot.
        bool chanrep = false;
        if (zmidiplayer) {
            edits::retake(zmidiplayer->mfsustst, slot, edits::Fields::Slot);
            // The insert needs a slot that has this channel and a player that was running before
            // the click; otherwise the cell is marked X.
            if (assembly::slothas(slot, c) && mplayboolvar)
                chanrep = assembly::useoldinsert(mainst, zmidiplayer->mfsustst, zmidiplayer->mfcop2st, c, t, mainloop);
        }
        if (!chanrep)
            SG[g]->setCells(c, row, "X");
    } else if (one->Checked()) {
        // Zero means nothing was inserted, and X replaces the ON that cellclick had set.
        if (assembly::insertcopy(mainst, slot, c, t, mainloop) == 0)
            SG[g]->setCells(c, row, "X");
    }
}

void TSessionForm::mf12remove(int c, int t)
{
    // What the removal returns goes straight to forgetfreed, so the player drops it before
    // anything else runs.
    Tmidiplayer::forgetfreed(assembly::removeslotchan(mainst, c, t, mainloop, offfn()));
    // Player 1's store undo has nothing left to restore.
    edits::retake(midiplayer->smfcop2st, nullptr, edits::Fields::Slot);
}

// ---------------------------------------------------------------- drag

void TSessionForm::SGMouseMove(int g, TShiftState Shift, int X, int Y)
{
    gridnum = static_cast<int16_t>(g);
    const GridTraits &tr = traits[g];
    // Equality with a single-button set is exact: holding Shift, Ctrl or a second button matches
    // none of the three, and the move is ignored.
    const bool middle = Shift == TShiftState(ssMiddle), right = Shift == TShiftState(ssRight),
               left = Shift == TShiftState(ssLeft);
    // Updates ACol and ARow even when it answers false. Callers test ARow against lastrow after
    // it, relying on && running left to right.
    auto located = [&](bool allow10) {
        locate(g, X, Y);
        return ACol >= 1 && ACol <= 16 && (allow10 || ACol != 10);
    };
    if (middle) {
        if (add->Checked() && add->Caption() == "Add" && mvtm->Checked() && located(false) && ARow != lastrow)
            DTmClick(ARow > lastrow);
        return;
    }
    // Right drags are mostly the counterpart of the left ones: undelete against delete, unmute
    // against mute.
    if (right) {
        if (add->Checked()) {
            if (!located(false) || ARow == lastrow)
                return;
            if (add->Caption() == "Delete") {
                undeletechann();
            } else if (mvtm->Checked()) {
                // Adding at the marks needs marks on both sides, as either direction may be asked
                // for.
                if (snaps.after.any() && snaps.before.any())
                    addchann(ARow > lastrow ? assembly::AddKind::rtck : assembly::AddKind::rtck2);
            } else if (mvvel->Checked() || strch->Checked()) {
                moveshaperelAll();
            }
        } else if (mvvc->Checked()) {
            if (located(false) && ARow != lastrow)
                notesft(ARow > lastrow ? 1 : -1);
        } else if (mvkb->Checked() && kbmute()) {
            if (located(false) && ARow != lastrow)
                unchnplussoff();
        } else if (mvtm->Checked()) {
            if (located(false) && ARow != lastrow && snaps.after.any() && snaps.before.any())
                movetmrightdrag(ARow > lastrow ? 1 : -1);
        }
        return;
    }
    if (!left)
        return;
    // The column comes from the last located cell, so a drag begun on the row headers stays in
    // this branch until the pointer leaves them.
    if (ACol == 0) {
        // The play-button drag down the row headers.
        locate(g, X, Y);
        if (ARow != lastrow && !anybox(*this) && ARow >= 1 && ARow <= 16) {
            playrow(g, ARow);
            midiplayer->playstored1MouseUp(midiplayer->playbutton(buttag), mbLeft, Shift, X, Y);
            usebuttag = false;
        }
        // Storing the row makes each one start once, not on every mouse move inside it.
        lastcol = ACol;
        lastrow = ARow;
        return;
    }
    if (!mdown || !located(tr.col10left) || ARow == lastrow)
        return;
    // With Add on, time moves are held back so that the drag adds notes, unless midijon is set.
    if (mvvc->Checked() || mvvel->Checked() || (mvtm->Checked() && (!add->Checked() || midijon)) ||
        strch->Checked()) {
        moveshaperelAll();
    } else if (add->Checked()) {
        if (add->Caption() == "Add")
            addchann(assembly::AddKind::addchann);
        else
            deletechann();
    } else if (mvkb->Checked()) {
        Tmidiplayer *mp = midiplayer;
        const bool down = ARow > lastrow;
        if (mvkb->Caption() == "Arrange") {
            // Limits the keyboard view to the dragged column, for example column 3 gives 8, bit 3
            // alone. SGMouseUp widens it later.
            mp->chanset = chanset32{1} << ACol;
            if (ACol != 10)
                kbarrange();
        } else if (kbselect()) {
            chnselect();
        } else if (kbmute()) {
            chnplussoff();
        } else if (kbmvchn()) {
            chndrag(down ? 1 : 2);
        } else {
            // Acc 1 has its own channel set, so the column is put there instead of in chanset.
            if (acc1->Checked())
                mp->chans2used = chanset32{1} << ACol;
            else
                mp->chanset = chanset32{1} << ACol;
            kbwheel(down, Shift);
        }
        // Stored here for all keyboard steps, since several of them don't set lastrow themselves.
        lastrow = ARow;
        mixupdate('A', ACol);
    }
}

// ---------------------------------------------------------------- Mix updates

void TSessionForm::mixupdate(char kind, int c)
{
    // Guards both the shift below and the colour index; a drag outside the channel columns changes
    // nothing.
    if (c < 1 || c > 16)
        return;
    Tmidiplayer *mp = midiplayer;
    Tvoiceinfo *vi = voiceinfo;
    const chanset32 b = chanset32{1} << c;
    auto yellow = [&](mix::RowId row) {
        mix::Colour &col = vi->m.row(row).colour[c];
        // Kind C forces yellow, while A and B only lift blue and keep any other colour.
        if (kind == 'C' || col == mix::Colour::blue)
            col = mix::Colour::yellow;
    };
    if (main->Checked()) {
        vi->mixchns |= b;
        yellow(mix::mainrow);
        // Kind A only marks the mix. B and C also count the channel as used, because notes may
        // have been put on it.
        if (kind != 'A') {
            mp->chansused |= b;
            mp->chansused2 = mp->chansused;
            mp->chanset |= b;
        }
    } else if (acc1->Checked()) {
        mp->msustain = true;
        vi->mixchns2 |= b;
        yellow(mix::accrow);
        // The temporary copy is refreshed after the change, so it doesn't hold the set without
        // this channel.
        mixchnstmp = vi->mixchns2;
        if (kind != 'A') {
            mp->chans2used |= b;
            mp->chans2used2 = mp->chans2used;
        }
    } else {
        mp->ntrlon = true;
        // For kind A a channel already in chanset3 is left alone, so its mix bit is not forced
        // back on.
        if (!chanHas(mp->chanset3, c) || kind == 'C') {
            mp->chanset3 |= b;
            vi->mixchns3 |= b;
        }
        yellow(mix::acc2row);
        chanset3tmp = mp->chanset3;
        // For kinds B and C the mix set is made equal to the player's whole set, not just extended
        // by one bit.
        if (kind != 'A')
            vi->mixchns3 = mp->chanset3;
    }
    vi->paint();
}

// ---------------------------------------------------------------- the keyboard view's edits

bool TSessionForm::kbselect() const { return PianoGraph && PianoGraph->selectpnt->Checked(); }
// Answers false while the keyboard view doesn't exist, so the drag falls through to the next
// option.
bool TSessionForm::kbmute() const { return PianoGraph && PianoGraph->plussoff->Checked(); }
bool TSessionForm::kbmvchn() const { return PianoGraph && PianoGraph->Chnonpnt->Checked(); }
void TSessionForm::kbarrange()
{
    if (PianoGraph)
        kbblue::ArrangeVcClick(*PianoGraph);
}
// Turns one row of dragging into one wheel notch of the keyboard view; Shift is passed on so that
// held keys keep their meaning there.
void TSessionForm::kbwheel(bool down, TShiftState Shift)
{
    if (down)
        kbonpoint::FormMouseWheelDown(*PianoGraph, Shift);
    else
        kbonpoint::FormMouseWheelUp(*PianoGraph, Shift);
}
