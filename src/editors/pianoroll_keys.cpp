// The Grid's keys (playing from the computer keyboard or clicking Player 1's store buttons, the
// Acc nudge of the arrow keys), "Use Keybd" and the step-pause arrows.
#include "editors/pianoroll_parts.h"
#include "editors/pianorollUnit.h"

#include "controls/HeldKeys.h"
#include "editors/AccArrows.h"
#include "editors/MixModel.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

namespace gridkeys {

// While P1 is checked the keys play: digits 1 to 9 set the channel, c and v move vo, x and z move
// oc, and other keys go through mix::playkey. That branch returns, so the help and store keys
// below work only with P1 unchecked.
void keypress(Tpianoroll &, char key)
{
    // A held key strikes, stores or switches once, not again at each of its repeats.
    if (keyPressRepeats())
        return;
    Tmidiplayer *p = midiplayer;
    if (Form1->P1->Checked()) {
        p->nm = 0;
        if (key >= '1' && key <= '9')
            p->ch = int16_t(key - '0');
        else if (key == 'c') {
            // The limits are tested before the step: 107 + 20 gives 127, the highest MIDI data
            // value, and in the next branch 21 - 20 gives 1, so vo cannot step down to 0.
            if (p->vo <= 107)
                p->vo = int16_t(p->vo + 20);
        } else if (key == 'v') {
            if (p->vo > 20)
                p->vo = int16_t(p->vo - 20);
        } else if (key == 'x') {
            if (p->oc <= 24)
                p->oc = int16_t(p->oc + 12);
        } else if (key == 'z') {
            if (p->oc >= 0)
                p->oc = int16_t(p->oc - 12);
        } else {
            p->nm = int16_t(mix::playkey(key));
        }
        p->mnote = 0;
        // nm2 keeps the key's own note, since harmckeyb may change nm. The comparison with lastnm
        // uses it, so one key does not strike twice before keyup sets lastnm back to 0.
        p->nm2 = p->nm;
        if (p->nm > 0 && p->nm2 != p->lastnm) {
            p->vplayed = true;
            if (p->keyboardharmonize())
                p->nm = p->harmckeyb(p->nm);
            const int note = p->nm + p->oc;
            if (!chanHas(p->midiinchans, PianoGraph->pianochan))
                recordrow(p->vo, p->mnote, 1, note, true, p->ch);
            playerkeys::playkeynotes.strike(note, p->vo, p->ch);
            // sentnm holds the note as struck, harmony and octave included, so keyup releases that
            // one even if oc has changed in between.
            p->sentnm = int16_t(note);
            p->lastnm = p->nm2;
        }
        return;
    }
    if (key == 'h') {
        p->contxthelp(p->globhelpobj);
        return;
    }
    p->LinearStore->setChecked(true);
    if (key == 'i') {
        pianoroll->invrtClick();
        return;
    }
    if (const int slot = mix::storekey(key))
        p->storekeyclick(slot);
}

// In play mode the released key is not looked at: letting go of one ends what the keys struck.
void keyup(Tpianoroll &, uint16_t key)
{
    Tmidiplayer *p = midiplayer;
    if (Form1->P1->Checked()) {
        if (p->nm > 0) {
            p->vplayed = false;
            const int note = p->sentnm;
            if (!chanHas(p->midiinchans, PianoGraph->pianochan))
                recordrow(0, p->mnote, 1, note, false, p->ch);
            playerkeys::playkeynotes.release(note, p->ch);
            p->lastnm = 0;
        }
        // An earlier key's note, or one a channel or octave key left without its key note,
        // ends with this release too.
        playerkeys::playkeynotes.endall();
        return;
    }
    if (key == VK_ESCAPE || key == VK_SPACE || key == VK_END) {
        p->StopStoringClick(nullptr);
        return;
    }
    accarrows::keyup(key);
}

void usekeybdClick(Tpianoroll &g)
{
    if (g.usekeybd->Caption() != "Use Keybd")
        return;
    g.origonly = g.origonly2 = false;
    if (g.usekeybd->Checked()) {
        g.orig.clear();
        for (int pc = 1; pc <= 12; ++pc)
            if (pcHas(graphset, pc))
                for (int col = 3; col <= 6; ++col) {
                    const int n = LayoutForm->plonums[pc][col].note;
                    if (n != 0 && n < 128)
                        g.orig.add(n);
                }
        grid::expand(g.orig);
    } else if (g.harmv->Checked()) {
        g.orig.clear();
        // The node whose link is null ends the list and is not read. Channel 10, the drum channel
        // in General MIDI, adds no pitches.
        for (midifpointer n = g.chosenlist(); n && n->link; n = n->link)
            if (n->midion && n->midichan != 10 && n->midinum >= 0 && n->midinum < 128)
                g.orig.add(n->midinum);
        grid::expand(g.orig);
    }
}

// Right clicks step through three states held by origonly and origonly2: off, the first flag, both
// flags, then off again. The caption follows, and orig comes from raw while a flag is set and from
// a.orig when both are cleared.
void usekeybdMouseUp(Tpianoroll &g, TMouseButton b)
{
    if (b != mbRight || g.harmv->Caption() != "H. To Acc/Section")
        return;
    const grid::AccSets a = grid::accsets(midiplayer->mfsustst, midiplayer->numinloop, mainloop);
    // The numbered modes keep orig without its octaves; origall always has them.
    noteset raw;
    for (midifpointer n = midiplayer->mfsustst; n && n->link; n = n->link)
        if (n->midion && n->midichan != 10 && n->midinum >= 30 && n->midinum < 128 && n->miditime <= midiplayer->numinloop)
            raw.add(n->midinum);
    g.origall = a.origall;
    if (!g.origonly) {
        g.origonly = true;
        g.orig = raw;
        g.usekeybd->setCaption("Acc Times Only2");
    } else if (!g.origonly2) {
        g.origonly2 = true;
        g.orig = raw;
        g.usekeybd->setCaption("Acc Times Only3");
    } else {
        g.origonly = g.origonly2 = false;
        g.orig = a.orig;
        g.usekeybd->setCaption("Acc Times Only");
    }
}

void updnClick(Tpianoroll &g, TUDBtnType b)
{
    const bool forward = b == btNext;
    int16_t &tadd = p2active ? zmidiplayer->tadd : midiplayer->tadd;
    const int spin = p2active ? zmidiplayer->taddSpin->Value() : midiplayer->taddspin->Value();
    // The sign of tadd is the direction. Turning round clears the cells: with tadd at 4 and the
    // spin at 4, a back click clears them and stores -4, and a second back click finds tadd below
    // 0 and clears nothing.
    if (forward ? tadd < 0 : tadd > 0) {
        g.clearcells();
        g.StringGridupdate();
    }
    tadd = int16_t(forward ? spin : -spin);
}

void updnMouseDown(TMouseButton b)
{
    if (b != mbLeft)
        return;
    playpause = true;
    storeplay = true;
}

void updnMouseUp(Tpianoroll &g, TMouseButton b)
{
    if (b != mbLeft)
        return;
    playpause = true;
    PianoGraph->firstmove = true;
    storeplay = false;
    g.LpRad = true;
    g.AllRad = false;
}

void accgrooveMouseUp(Tpianoroll &g, TMouseButton b)
{
    if (b != mbRight || p2active || !(storeplay || playpause))
        return;
    g.groovebool = !g.groovebool;
    g.accgroove->setCaption(g.groovebool ? "Acc Template Add/Move2" : "Acc Template Add/Move");
    // The template turns over: the times the Acc does not play become the ones to snap to.
    const int32_t len = midiplayer->loopnums[17];
    // Bit t of a set stands for the time base + t, so tmonlyset covers times 1 to 250 and
    // tm5onlyset 251 to 500. Bits past the loop stay 0: with len 300 the second call turns over
    // just bits 1 to 50.
    auto invert = [len](std::bitset<256> &set, int32_t base) {
        std::bitset<256> out;
        for (int t = 1; t <= 250 && base + t <= len; ++t)
            out.set(size_t(t), !set.test(size_t(t)));
        set = out;
    };
    invert(PianoGraph->tmonlyset, 0);
    invert(PianoGraph->tm5onlyset, 250);
}

}  // namespace gridkeys
