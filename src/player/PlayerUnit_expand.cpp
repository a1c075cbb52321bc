// "Expand": each chosen Main note-on that sounds walks its stored note towards the Grid's pitch
// set, in a direction a logistic map chooses; the note-off follows the note.
#include "player/PlayerUnit.h"
#include "player/ListEdits.h"
#include "player/StepIndex.h"
#include "shared/NoteList.h"
#include "editors/pianorollUnit.h"

#include "keyboard/piangraph.h"
#include "midi/layout.h"

#include <algorithm>

int Tmidiplayer::expandwalk(int note, bool bounded)
{
    const noteset &orig = pianoroll->orig;
    // The walks keep to the MIDI note range whatever the bounds say, and always move.
    if (trigonegg == 0)
        trigonegg = 1;
    const int hi = std::clamp<int>(highnset, 0, 127), lo = std::clamp<int>(lownset, 0, hi);
    xxo = xxt;
    xxt = exc * xxt * (1 - xxt);
    if (xxo == xxt)
        return note;
    const int dir = xxo >= xxt ? -1 : 1;
    auto step = [&] { note += dir * trigonegg; };
    step();
    if (bounded) {
        auto inside = [&] { return note >= lo && note <= hi; };
        while (!orig.has(note) && inside())
            step();
        if (!inside()) {
            trigonegg = static_cast<int16_t>(-trigonegg);
            do
                step();
            while (!orig.has(note) && inside());
            trigonegg = static_cast<int16_t>(-trigonegg);
        }
        // Nothing of the set within the bounds either way: the note stays where it was.
        if (!orig.has(note))
            return std::clamp<int>(midnumtp, 0, 127);
        return std::clamp(note, lo, hi);
    }
    while (!orig.has(note) && note <= hi && note > 35)
        step();
    if (note > 100 || note <= 35) {
        trigonegg = static_cast<int16_t>(-trigonegg);
        while (!orig.has(note) && note <= hi && note > 34)
            step();
        trigonegg = static_cast<int16_t>(-trigonegg);
    }
    if (note > hi || note <= 35) {
        lasteq = static_cast<int16_t>(note);
        if (!orig.has(note))
            note = midnumtp;
    }
    return std::clamp(note, 0, 127);
}

int Tmidiplayer::keyrow(int note)
{
    int row = 0;
    for (int r = 1; r <= 12; ++r)
        for (int c = 3; c <= 6; ++c) {
            const int e = LayoutForm->plonums[r][c].note;
            for (int d : {0, 12, -12, 24, -24, 48, -48})
                if (e != 0 && e == note + d)
                    row = r;
        }
    return row;
}

bool Tmidiplayer::expandapplies(midifpointer n) const
{
    if (!expand->Checked() || pianoroll->orig.empty() || !chanHas(chanset, n->midichan))
        return false;
    if (selfilter && !n->proll)
        return false;
    if (lp2bool) {
        const int64_t a = int64_t(lastl - 1) * numinlooplp, b = int64_t(lastl) * numinlooplp;
        if (!(a < n->miditime && n->miditime <= b))
            return false;
    }
    return true;
}

void Tmidiplayer::expandnote(midifpointer n, bool pulsed)
{
    const int chan = n->midichan;
    if (chan < 1 || chan > 16)
        return;
    midnumtp = n->midinum;
    if (!pulsed && chanxnum[chan] >= 21 && chanxnum[chan] <= 119)
        n->midinum = chanxnum[chan];
    const int note = expandwalk(n->midinum, PianoGraph->numssetbool);
    n->midinum = static_cast<int16_t>(midnumtp);  // the walk may have started from the channel's note
    movepitch(n, note);
    if (const int row = keyrow(note); row > 0)
        n->midinote = static_cast<int16_t>(row);
    chanxnum[chan] = static_cast<uint8_t>(note);
    if (!pulsed)
        midnumtim = static_cast<int16_t>(n->miditime & 0xFFFF);
    // "ExpandT": the note takes the time of the same key in the shown section.
    const bool timefollow = expand->Caption() == "ExpandT";
    if (pulsed || timefollow) {
        if (!mfcop2c || !mfcop2c->link)
            mfcop2c = mfcop2st;
        if (pianoroll->orig.has(note) && Showloop->Checked() && mfcop2c) {
            const int64_t a = int64_t(repshowloop - 1) * numinlooplp, b = int64_t(repshowloop) * numinlooplp - 1;
            for (midifpointer c = mfcop2c; c && c->link; c = c->link)
                if (c->midion && chanHas(chanset, c->midichan) && a <= c->miditime && c->miditime <= b &&
                    c->midinote == n->midinote) {
                    n->miditime = c->miditime;
                    listedited();
                    mfcop2c = pulsed ? c->link : c;
                    break;
                }
        }
    }
    if (pulsed)
        return;
    if (timefollow && extused && mtimercnt + 2 >= mainloop) {
        extused = false;
        expand->setChecked(false);
    }
    if (midnumtp == note)
        return;
    // The old pitch still sounding from an earlier pass lost its note-off to a jump: from here
    // the note-offs follow the new pitch, and none is left to end it.
    if (mainnotes.holds(midnumtp, chan))
        endnotes(mainnotes, [&](int c, int k) { return c == chan && k == midnumtp; });
    // The note-off follows the new pitch. A note-on of the old pitch the follow passes over may
    // sound: it ends through the loop that holds it, and nothing goes out for one none holds.
    edits::findoff(PianoGraph->chosenlist(), midnumtp, note, chan, midnumtim, mainloop,
                   [this](int num, int ch) { loopnoteoff(num, ch); });
}
