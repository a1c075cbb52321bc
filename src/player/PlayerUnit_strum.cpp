// The strum generator: the notes of the shown chord one at a time, sweeping up or down on the
// player's clock, each step releasing the note the previous step struck. Three timings drive
// the step: the tick's strum stage, the Repeat Count step playback and the Main loop step.
#include "player/PlayerUnit.h"

#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"

namespace {
enum class StrumMode { none, keyboard, fretboard };

StrumMode strummode()
{
    if (!Form1)
        return StrumMode::none;
    if (Form1->Fretboard1->Checked())
        return StrumMode::fretboard;
    if (Form1->Keyboard1->Checked())
        return StrumMode::keyboard;
    return StrumMode::none;
}

noteset &strumset(StrumMode m) { return m == StrumMode::fretboard ? GuitarGraph->tsetstrum : PianoGraph->tsetstrum; }

// A count of a divisor below 1 never matches: such a gate stays shut.
bool countis(int64_t count, int64_t divisor, int64_t rest) { return divisor >= 1 && count % divisor == rest; }

// Whether a sweep from `from` can reach a note of `s`: any note in 20..120 is reached after a
// wrap; outside that range only the notes before the first wrap.
bool reachable(const noteset &s, int from, bool up)
{
    const int lo = up ? std::min(from, 20) : 20;
    const int hi = up ? 120 : std::max(from, 120);
    for (int n = std::max(lo, 0); n <= std::min(hi, 127); ++n)
        if (s.has(n))
            return true;
    return s.has(from);
}
}  // namespace

// A strum call: one step, or with the continuous box the rest of the sweep within this call.
void Tmidiplayer::strumcall()
{
    TGenerate *g = Generate;
    if (!g->contstrumcb->Checked()) {
        dostrum();
        return;
    }
    contstrum = countis(arpseqtim2, g->sition, 0);
    do
        dostrum();
    while (contstrum && strumacted);
    contstrum = false;
}

void Tmidiplayer::strum2turn()
{
    TGenerate *g = Generate;
    if (g->Strum->Caption() == "Strum2" && countis(arpseqtim2, int64_t(g->mr2anum) * 5, 0))
        g->updn = !g->updn;
}

// The strum stage of the tick.
void Tmidiplayer::strumtiming()
{
    TGenerate *g = Generate;
    ++strumv;
    const int spd = g->spd->Position();
    if (spd < 2)
        newstrum = true;
    else if (strumv % spd == 0)
        newstrum = !newstrum;
    if (!newstrum && spd >= 2 && g->Poffset->Position() > 0 && strumv % spd == g->Poffset->Position())
        newstrum = true;
    if (!newstrum || !jazzstrum)
        return;
    if (g->poffvar == 0) {
        if (!g->updn2)
            strumcall();
        strum2turn();
        return;
    }
    const int64_t p = int64_t(g->poffvar) + g->sition;
    const int sition = g->sition;
    if (countis(strumv, p, sition)) {
        strumcall();
        itiontmp = int16_t(strumv);
        strumcall();
        strum2turn();
    } else if (p >= 1) {
        const int a = g->strumupdn ? 1 : 2;
        if (!countis(strumv + a, p, sition))
            strumcall();
        if (!countis(strumv + a + 1, p, sition)) {
            strumcall();
            strum2turn();
        }
    }
}

// The Repeat Count step playback's timing: the double strike without the Strum2 turns and
// without the on phase or the jazz rest.
void Tmidiplayer::dostrum2()
{
    TGenerate *g = Generate;
    ++strumv;
    if (g->poffvar < 2) {
        strumcall();
        return;
    }
    const int64_t p = int64_t(g->poffvar) + g->sition;
    const int sition = g->sition;
    if (countis(strumv, p, sition)) {
        strumcall();
        itiontmp = int16_t(strumv);
        strumcall();
    } else if (p >= 1) {
        const int a = g->strumupdn ? 1 : 2;
        if (!countis(strumv + a, p, sition))
            strumcall();
        if (!countis(strumv + a + 1, p, sition))
            strumcall();
    }
}

// One strike of note n: distribution, the release of the sounding note, the new note.
void Tmidiplayer::strumstrike(int n, bool fret, bool mainloopstep)
{
    TGenerate *g = Generate;
    TPianoGraph *kb = PianoGraph;
    laststrmvar = int16_t(n);
    if (kb->distlist->Checked() || kb1on) {
        chndx = int16_t(chndx >= 5 || chndx < 1 ? 1 : chndx + 1);
        aaa = kb->distar3[chndx];
        if (aaa >= 0 && aaa <= 31)
            kb->accm |= chanset32(1u) << aaa;
        if (aaa >= 1 && aaa <= 16 && n >= 16 && n <= 127)
            kb->distoff[aaa].add(n);
    }
    // The note a MIDI-input channel plays is neither released nor struck here. The second
    // strike of a double strike sounds with the first; the first is released with it later.
    if (bbb >= 0 && !chanHas(midiinchans, jjj)) {
        const bool kbrelease = mainloopstep ? g->PlayonClick->Checked()
                                            : (g->PlayonClick->Checked() || g->Strum->Checked());
        if (fret || (kbrelease && itiontmp != int16_t(strumv))) {
            strumheld.emplace_back(bbb, jjj);
            for (const auto &[note, chan] : strumheld) {
                recordrow(0, 1, 1, note, false, chan);
                strumnotes.release(note, chan);
            }
            strumheld.clear();
        } else if (kbrelease) {
            strumheld.emplace_back(bbb, jjj);
        }
    }
    bbb = int16_t(n);
    jjj = aaa;
    if (!chanHas(midiinchans, aaa)) {
        strumnotes.strike(n, vollast, aaa);
        recordrow(vollast, 1, 1, n, true, aaa);
    }
}

// One step of the sweep; false when the mode chose nothing or the step ended on the set.
// The Main loop's step has no gate, no silent steps, and follows the view's direction.
bool Tmidiplayer::strumstep(bool mainloopstep)
{
    TGenerate *g = Generate;
    TPianoGraph *kb = PianoGraph;
    strumacted = false;
    const StrumMode mode = strummode();
    if (mode == StrumMode::none)
        return false;
    const bool fret = mode == StrumMode::fretboard;
    // The channel of the next note; jjj keeps the channel of the note now sounding, so the
    // release finds it when the channel changed since.
    if (fret) {
        if (!g->playkp)
            aaa = GuitarGraph->guitarchan;
    } else if (!kb->distlist->Checked() && !g->playkp) {
        aaa = ch;
    }
    noteset &set = strumset(mode);
    bool up;
    if (mainloopstep) {
        const int viewdir = fret ? GuitarGraph->dir : kb->pdir;
        up = (g->updn3 || !g->updn) && viewdir == 1;
    } else {
        up = g->updn3 || !g->updn;
    }
    if (set.empty() || !reachable(set, strmvar, up)) {
        // Nothing to strum: refilled for the next step when "Play" is checked.
        contstrum = false;
        if (g->PlayonClick->Checked()) {
            if (g->playkp)
                set = kb->tmm;
            else
                set = fret ? GuitarGraph->midnumset : kb->midnumset;
        }
        return false;
    }
    if (!mainloopstep) {
        const bool force = !repeatbool && g->updn2 && arp1run && !storeplay;
        if (!(countis(arpseqtim2, g->sition, 0) || (repeatbool && g->updn2) || force))
            return false;
    }
    bool sound = true;
    const int move = up ? 1 : -1;
    const int restart = up ? 20 : 120;
    while (!set.has(strmvar)) {
        strmvar = int16_t(strmvar + move);
        if (up ? strmvar > 120 : strmvar < 20) {
            strumacted = true;
            contstrum = false;
            if (mainloopstep || strm1 <= 0) {
                strmvar = int16_t(restart);
            } else if (strm2 <= 0) {
                strm2 = strm1;
                strmvar = int16_t(restart);
            } else {
                strmvar = laststrmvar;
                --strm2;
                sound = false;
                break;
            }
        }
    }
    if (sound) {
        strumacted = true;
        strumstrike(strmvar, fret, mainloopstep);
    }
    strmvar = int16_t(strmvar + move);
    if (g->updn && (up || fret) && (mainloopstep || up))
        g->updn3 = !g->updn3;
    return true;
}

void Tmidiplayer::dostrum()
{
    strumstep(false);
    if (miditextform)
        lasttimercnt = miditextform->timercnt;
}

// The Main loop step's strum: the on phase of the tick timing, then one step of its own kind.
void Tmidiplayer::dostrum3()
{
    TGenerate *g = Generate;
    ++strumv;
    const int spd = g->spd->Position();
    if (spd < 2)
        newstrum = true;
    else if (strumv % spd == 0)
        newstrum = !newstrum;
    if (!newstrum && spd >= 2 && g->Poffset->Position() > 0 && strumv % spd == g->Poffset->Position())
        newstrum = true;
    if (newstrum)
        strumstep(true);
    if (miditextform)
        lasttimercnt = miditextform->timercnt;
}
