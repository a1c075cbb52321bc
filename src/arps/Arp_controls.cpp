// The arpeggiator window's general controls: closing, the wheel, "Vc", "Expand", the boxes set
// in all six windows, "Apply Player Rhythm", "Trig Plyr", the view buttons, "Play" and Arp1's
// keys.
#include "editors/voiceinfoUnit.h"
#include "arps/Arp.h"

#include "controls/HeldKeys.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <algorithm>

// Closing clears the window's own boxes first, then stops or mutes its notes, then the stored-take
// flags and the player's trigger flags. The Arp1 main window also clears player state that the
// other windows share.
void TArpBase::FormClose(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    const bool arp1 = tr.number == 1 && !tr.alt;
    ArpOn->setChecked(false);
    listclk->setChecked(false);
    expand->setChecked(false);
    chanalt = false;
    if (arp1) {
        lastsel = 0;
        alttog->setValue(0);
    }
    vel->setChecked(false);
    if (arp1)
        mp->arpedit = false;
    // While the family's switching flag is set, the run flag stays as the switching left it and
    // mutedown is raised instead. Without switching, the window stops here and offmidi runs at
    // once.
    if (mp->*tr.fam.flag) {
        mutedown = true;
    } else {
        *tr.run = false;
        offmidi();
    }
    playstoresbool = storesbool = recstoreact = recstore = false;
    Feel->setCaption("/Rests/");
    trigplyr->setChecked(false);
    // Windows without a trigger flag of their own hold a null member pointer here, so it is tested
    // before it is used.
    if (tr.trigflag)
        mp->*tr.trigflag = false;
    if (arp1) {
        mp->atplyr = false;
        mp->atplyr2 = false;
        mp->closearps();
        // Windows closed while switching kept their sounding notes for their next turn; with
        // every window stopped none comes.
        for (int i = 1; i <= 6; ++i)
            if (!*arpwindow(i)->tr.run)
                arpwindow(i)->endnotes();
    }
    PianoGraph->newmidioutreset();
}

// Moves the notes at places from..to, counted from 1, each to the nearest member of target in the
// given direction. The range is trimmed to the vector, so callers may pass bounds outside it.
void TArpBase::notestep(std::vector<arprectype> &notes, int from, int to, bool up,
                        const noteset &target)
{
    int last = 0;
    for (int i = std::max(1, from); i <= to && i <= int(notes.size()); ++i) {
        int16_t &n = notes[size_t(i - 1)].arpnotes;
        // Notes at 120 or above do not go up, and notes at 30 or below do not go down. A note
        // equal to the pitch that the last moved note had before its move stays: going up in {60,
        // 64, 67}, the notes 60, 60, 64 become 64, 60, 67.
        if ((up ? n >= 120 : n <= 30) || n == last)
            continue;
        last = n;
        const int orig = n;
        int v = n;
        if (up) {
            // The search runs to 121 when no member lies above, and the note then keeps its pitch.
            // The highest pitch it can reach is 120.
            do
                ++v;
            while (!target.has(v) && v <= 120);
            if (v > 120)
                v = orig;
        } else {
            // Going down the search gives up at 19, so the lowest pitch reached is 20, although
            // only notes above 30 start the walk.
            do
                --v;
            while (!target.has(v) && v > 19);
            if (v < 20)
                v = orig;
        }
        n = static_cast<int16_t>(v);
    }
}

void TArpBase::wheel(bool up, TShiftState Shift)
{
    Tmidiplayer *mp = midiplayer;
    if (spinused)
        return;
    // One notch acts per value of arpseqtim. The value is noted when a notch acts, and further
    // notches are dropped until it changes. Both fields belong to the player, so the limit holds
    // across the windows together.
    const bool allowed = mp->arpseqtim != mp->lastarpseqtim;
    if (Shift.has(ssShift)) {
        if (allowed)
            ScaleBy(up ? 105 : 95, 100);
        mp->lastarpseqtim = mp->arpseqtim;
        // The label looks are saved again after scaling, because sortnone draws from them. Top is
        // stored less 12, and setlook adds the 12 back.
        for (int i = 1; i <= 12; ++i)
            sorttemps[i] = {static_cast<int16_t>(sortlabs[i]->Font().Size()),
                            static_cast<int16_t>(sortlabs[i]->Top() - 12)};
        return;
    }
    if (playstoresbool && !recstore)
        return;
    if (!allowed)
        return;
    mp->lastarpseqtim = mp->arpseqtim;
    // Velocity moves by 5 and stays in 0..127: the last step up starts at 122 and the last step
    // down at 5. A value of 3 cannot go lower, nor 123 higher.
    if (vel->Checked()) {
        if (!up && vcity >= 5)
            vcity = static_cast<int16_t>(vcity - 5);
        else if (up && vcity <= 122)
            vcity = static_cast<int16_t>(vcity + 5);
        return;
    }
    if (PlayerFilters->Checked()) {
        starp = static_cast<int16_t>(starp + (up ? 1 : -1));
        return;
    }
    // The notes to step through are chosen in order: with "Expand" and Showloop checked only
    // allnumsset counts, and an empty one ends the call. Otherwise allnumsset serves if usekb is
    // checked and it has notes, and vcset is the last choice.
    const noteset *target = nullptr;
    if (expand->Checked() && mp->Showloop->Checked()) {
        if (PianoGraph->allnumsset.empty())
            return;
        target = &PianoGraph->allnumsset;
    } else if (voiceinfo->usekb->Checked() && !PianoGraph->allnumsset.empty()) {
        target = &PianoGraph->allnumsset;
    } else {
        if (vcset.empty())
            return;
        target = &vcset;
    }
    // With 4 notes, bgn 0 and en 1 move places 1 to 4, while bgn 1 and en 2 move only places 2 and
    // 3.
    notestep(arprec, mp->bgn + 1, arparcnt - mp->en + 1, up, *target);
    curset = chordset();
    // The stored chord now playing takes the moved notes.
    if (playstoresbool && istore >= 1 && istore <= 10) {
        // Only pitches 24..103 of the moved chord go into the store, and the store's old notes are
        // replaced as a whole.
        noteset t;
        for (int n = 24; n <= 103; ++n)
            if (curset.has(n))
                t.add(n);
        storelist[istore].nos = t;
    }
}

void TArpBase::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &Handled)
{
    wheel(false, Shift);
    Handled = true;
}

void TArpBase::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &Handled)
{
    wheel(true, Shift);
    Handled = true;
}

void TArpBase::VcUpDownChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    if (playstoresbool && tr.number == 1 && !tr.alt)
        return;
    // While stored chords play the notes are left alone, but the marks below are still rebuilt
    // from the current chord.
    if (!vcset.empty() && !playstoresbool)
        notestep(arprec, 1, arparcnt, Direction == updUp, vcset);
    curset = chordset();
    for (int c = 1; c <= 12; ++c)
        arp1voicemrkd[c].fill(false);
    // The break leaves only the innermost loop, so a pitch is marked once in each column c that
    // holds it, at the lowest l.
    auto mark = [this](const voicetable &t) {
        for (int note = 25; note <= 100; ++note) {
            if (!curset.has(note))
                continue;
            for (int c = 1; c <= 12; ++c)
                for (int l = 1; l <= 6; ++l)
                    if (t[c][l].note == note) {
                        arp1voicemrkd[c][l] = true;
                        break;
                    }
        }
    };
    if (Form1->Fretboard1->Checked())
        mark(LayoutForm->lonums);
    // Both tables mark the same array, so with both boxes checked the marks add up.
    if (Form1->Keyboard1->Checked())
        mark(LayoutForm->plonums);
}

void TArpBase::expandMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // The middle button passes the box's state to the player. The right button steps through the
    // six Expand settings, and only while the box is checked.
    if (Button == mbMiddle) {
        midiplayer->arpexpandchecks(expand->Checked());
        return;
    }
    if (Button != mbRight || !expand->Checked())
        return;
    struct Row {
        const char *from, *to;
        double exc;
        int16_t high;
    };
    // The rows form a ring in which each "to" is the "from" of the next row. A right click on
    // "Expand" gives "Expand2" with exc 3.0, and six clicks lead back to "Expand" with 2.7. The
    // caption itself is the stored state, so a changed text must change in both columns.
    static const Row rows[6] = {{"Expand", "Expand2", 3.0, 100}, {"Expand2", "Expand3", 3.2, 87},
                                {"Expand3", "Expand4", 3.5, 100}, {"Expand4", "Expand5", 3.8, 87},
                                {"Expand5", "Expand6", 4.0, 100}, {"Expand6", "Expand", 2.7, 87}};
    for (const Row &r : rows)
        if (expand->Caption() == r.from) {
            expand->setCaption(r.to);
            exc = r.exc;
            // While numssetbool is set, the upper bound is left as it is and only exc changes.
            if (!PianoGraph->numssetbool)
                highnset = r.high;
            return;
        }
}

void TArpBase::PlayerFiltersMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        midiplayer->arpplyfltrchecks(PlayerFilters->Checked());
}

void TArpBase::KBPntMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        midiplayer->arpkbpntchecks(KBPnt->Checked());
}

void TArpBase::applyprClick(TObject *)
{
    aprupdn->setPosition(0);
    if (storeplay || midiplayer->repeatbool) {
        if (applypr->Checked())
            PianoGraph->RefreshClick(this);
    } else {
        // The cap is applied in 32 bits before the cast, so a large mainloop gives 250 and cannot
        // wrap in the 16-bit kk.
        PianoGraph->kk = static_cast<int16_t>(std::min<int32_t>(mainloop, 250));
    }
    aprupdn->setVisible(applypr->Checked());
}

void TArpBase::applyprMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle) {
        midiplayer->arpapplyprchecks(applypr->Checked());
    } else if (Button == mbRight) {
        midiplayer->k1all = true;
        PianoGraph->tmonlyset.reset();
    }
}

void TArpBase::trigplyrClick(TObject *)
{
    Tmidiplayer *mp = midiplayer;
    if (tr.fam.alt) {
        // The Alt. windows share the player's atplyr2; "Trig Arps" leaves it alone.
        if (mp->trigArp1->Checked())
            return;
        if (trigplyr->Checked()) {
            mp->atplyr2 = true;
            trigplyrspin->setVisible(true);
            return;
        }
        bool other = false;
        // Unchecking the box in one Alt. window leaves atplyr2 on as long as another Alt. window
        // still has its box checked.
        for (int n = 1; n <= 3; ++n)
            if (TArpBase *w = tr.fam.window(n); w != this && w->trigplyr->Checked())
                other = true;
        if (!other)
            mp->atplyr2 = false;
        return;
    }
    // The main windows have one trigger flag each, and atplyr stays on while at least one of the
    // three is set. That is why the own flag is cleared before the three are tested.
    if (!tr.trigflag)
        return;
    if (trigplyr->Checked()) {
        mp->*tr.trigflag = true;
        mp->atplyr = true;
    } else {
        mp->*tr.trigflag = false;
        if (!mp->arptrigplyr && !mp->arptrigplyr2 && !mp->arptrigplyr3)
            mp->atplyr = false;
    }
}

void TArpBase::trigplyrspinChange(TObject *)
{
    const int v = trigplyrspin->Value();
    if (v < 0) {
        trigplyrspin->setValue(0);  // its change handler resets the notes
        return;
    }
    if (v == 0) {
        LayoutForm->midiOutReset();
        PianoGraph->newmidioutreset();
        // The port reset silenced every note: nothing the windows hold is sounding any more, and
        // a sweep would only cut the same notes struck again from elsewhere.
        for (int i = 1; i <= 6; ++i) {
            arpwindow(i)->arp1ofs.fill(0);
            arpwindow(i)->forgetwhere([](int, int) { return true; });
        }
    }
}

void TArpBase::kbClick(TObject *)
{
    // Of the Alt. windows only "Arp1 Alt." shows its chord; it shows it as "Show Arp1" does.
    if (tr.alt && tr.number != 1)
        return;
    switch (tr.number) {
    case 1: PianoGraph->show1Click(this); break;
    case 2: PianoGraph->Show2Click(this); break;
    default: PianoGraph->show3Click(this); break;
    }
}

void TArpBase::fbClick(TObject *)
{
    // As in kbClick, only number 1 of the Alt. windows goes on, and it uses the same display call
    // as the main Arp1.
    if (tr.alt && tr.number != 1)
        return;
    tr.number == 1 ? GuitarGraph->Showarp1Click(this) : tr.number == 2 ? GuitarGraph->show2Click(this) : GuitarGraph->show3Click(this);
}

void TArpBase::KBPntKeyPress(TObject *, char &Key)
{
    // A store key held a moment too long would stop the take it started and start another.
    if (keyPressRepeats())
        return;
    if (!tr.hasKeys)
        return;
    Tmidiplayer *mp = midiplayer;
    // Help is answered before LinearStore is checked, so asking for it does not change the store
    // mode. Other keys check the box even when they name no store.
    if (Key == 'h') {
        mp->contxthelp(mp->globhelpobj);
        return;
    }
    mp->LinearStore->setChecked(true);
    // The two lists run in parallel: 'q' at index 10 gives store 11, and 'u' at index 16 gives
    // store 21, as 17 to 20 have no key. 'h' is left out because it means help. A key added to one
    // list needs its store at the same place in the other.
    static const char *const keys = "1234567890qwertyuiopasdfgjklzxc";
    static const int stores[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36};
    for (int i = 0; keys[i]; ++i)
        if (keys[i] == Key) {
            mp->storekeyclick(stores[i]);
            return;
        }
}
