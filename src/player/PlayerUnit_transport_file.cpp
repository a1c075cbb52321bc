// The imported file's events at the song position, one step of the clock.
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

namespace {

void storerow(const midiftype &n)
{
    rectype row;
    row.vol = static_cast<uint8_t>(n.vol);
    row.midinote = static_cast<uint8_t>(n.midinote);
    row.midioct = n.midioct;
    row.midinum = static_cast<uint8_t>(n.midinum);
    row.midion = n.midion;
    row.midichan = n.midichan;
    miditextform->appendrow(row);
}

}  // namespace

void Tmidiplayer::fileevents()
{
    if (!playbool || mainsfv < 1 || mainsftim % mainsfv != 0)
        return;
    if (LinearStore->Checked() && storeflag && mainsftim % 20 == 0)
        srtblink(StopStoring, Label3, Label14, labcolor);
    onptrepeat = true;
    // Each step shows only its own notes.
    clearplayed();
    playfileat(true);
}

void Tmidiplayer::srtblink(TButton *stop, TLabel *store1, TLabel *store2, TColor rest)
{
    const bool on = stop->Font().Style() == TFontStyles{fsBold};
    stop->Font().setStyle(TFontStyles{on ? fsItalic : fsBold});
    store1->Font().setColor(on ? clBlue : rest);
    store2->Font().setColor(on ? clBlue : rest);
}

void Tmidiplayer::stepplaybool()
{
    onptrepeat = true;
    playfileat(false);
}

void Tmidiplayer::clearplayed()
{
    const bool fret = fretplaying->Checked();
    if (!fret && !keyplaying->Checked())
        return;
    Array1<keyposrec *, 12> &table = fret ? fretpos : keypos;
    for (int p = 1; p <= 12; ++p)
        for (int s = fret ? 1 : 3; s <= 6; ++s)
            table[p]->shown[s] = false;
}

bool Tmidiplayer::showfilenote(int note, int chan, bool chanmarks)
{
    const bool fret = fretplaying->Checked();
    if (!fret && !keyplaying->Checked())
        return false;
    if (chanplay == 0 ? chan == 10 : chan != chanplay)
        return false;
    Array1<keyposrec *, 12> &table = fret ? fretpos : keypos;
    const voicetable &notes = fret ? LayoutForm->lonums : LayoutForm->plonums;
    const int moct = fret ? GuitarGraph->moct : PianoGraph->moct;
    const bool chanflag = (fret || chanmarks) && (!allvcchan->Checked() || chanHas(chanset, chan));
    bool lit = false;
    for (int p = 1; p <= 12; ++p)
        for (int s = fret ? 1 : 3; s <= 6; ++s) {
            if (notes[p][s].note + moct != note)
                continue;
            // Both views keep the lighting channel in the keyboard's table.
            LayoutForm->plonums[p][s].chan = static_cast<uint8_t>(chan);
            table[p]->shown[s] = true;
            if (chanflag)
                table[p]->marked[s] = true;
            pcAdd(accumset, p);
            lit = true;
        }
    return lit;
}

void Tmidiplayer::restrikeonpt()
{
    const TPianoGraph *pg = PianoGraph;
    const int chan = pg->pianochan;
    for (int i = 1; i <= 12; ++i) {
        if (pg->onpt[i] <= 30)
            continue;
        const int n = pg->onpt[i] + pg->mocttr;
        if (n < 0 || n > 127)
            continue;  // shifted off the note range: nothing can sound or be recorded
        // Export Record records what is heard: the release only when the note sounds.
        if (trignotes.holds(n, chan))
            recordrow(0, i, 0, n, false, chan);
        recordrow(vollast, i, 0, n, true, chan);
        trignotes.strike(n, vollast, chan);
    }
    onptrepeat = false;
}

void Tmidiplayer::playfileat(bool fromtick)
{
    const bool chanonly = fromtick && mutechan2 && mutechan2->Checked();
    const TPianoGraph *pg = PianoGraph;
    bool sounded = false, shown = false, cleared = fromtick;
    // A store's capture takes the file's notes, and so does Export Record while it records,
    // so a recording holds what was heard; with "Multitrack" the export copies the file's own
    // tracks instead.
    const bool taking = miditextform && (storeflag || (miditextform->recording() && !miditextform->multit->Checked()));
    for (midifpointer n = mf1st; n && n->link; n = n->link) {
        if (chanonly && !chanHas(chanset, n->midichan))
            continue;
        if (n->midichan == mtspv)
            continue;
        const bool capture = taking && !chanHas(midiinchans, n->midichan);
        if (n->midion) {
            // A note-on sounds in the step whose key lies within half a step of it.
            if (n->miditime < timerinc - fvardiv2 || n->miditime >= timerinc + fvardiv2)
                continue;
            if (!cleared) {
                clearplayed();
                cleared = true;
            }
            // Once per step the keyboard's on-point chord follows the file's rhythm.
            if (onptrepeat && pg->onptchan->Checked() && !midiintrig && pg->onpointing &&
                n->midinum > 20 && chanHas(chanset, n->midichan) &&
                (!grdseltrig || (mainc && mainc->proll)))
                restrikeonpt();
            if (capture)
                storerow(*n);
            filenotes.strike(n->midinum, n->vol, n->midichan);
            playingbar = posbar;
            playingbeat = posbeat;
            playingtick = postick;
            playingshown = true;
            sounded = true;
            if (showfilenote(n->midinum, n->midichan, fromtick))
                shown = true;
        } else {
            // A note-off sounds in the step that starts at or before it.
            if (n->miditime < timerinc || n->miditime >= timerinc + 2 * fvardiv2)
                continue;
            if (capture)
                storerow(*n);
            filenotes.release(n->midinum, n->midichan);
        }
    }
    if (sounded)
        showposition();
    // Stepping by hand redraws only on the steps the clock would have drawn.
    const bool drawstep = fromtick || (mainsfv >= 1 && mainsftim % mainsfv == 0);
    if (shown && drawstep && !Showloop->Checked()) {
        if (fretplaying->Checked())
            gitgraph();
        else if (keyplaying->Checked())
            piangraph();
    }
}

int16_t Tmidiplayer::nextseqbutton(int16_t from, const std::bitset<80> &set)
{
    bool any = false;
    for (int b = 1; b <= 73; ++b)
        any = any || set[b];
    if (any) {
        // At most one pass over the buttons: a member is found within 73 steps.
        int16_t b = from;
        for (int step = 0; step < 73; ++step) {
            b = static_cast<int16_t>(b + 1 >= 74 ? 1 : b + 1);
            if (b >= 1 && set[b])
                return b;
        }
        return -1;
    }
    for (int b = 0; b <= 79; ++b)
        if (set[b])
            return -1;  // members only outside 1..73 name no button
    int16_t b = static_cast<int16_t>(from + 1);
    if (b == 17)
        b = 18;
    else if (b == 34)
        b = 41;
    else if (b == 57)
        b = 58;
    else if (b >= 74 || b < 1)
        b = 1;
    return b;
}

int Tmidiplayer::seqhandler(int16_t button)
{
    if (button >= 58)
        return 61;
    if (button >= 41 && button <= 56)
        return button - 40;
    if (button >= 18 && button <= 40)
        return 1732;
    if (button >= 1 && button <= 16)
        return button;
    return 0;
}

void Tmidiplayer::seqchain(TObject *Sender)
{
    bool any = false;
    for (int b = 1; b <= 73; ++b)
        any = any || seqset[b];
    const int16_t next = nextseqbutton(buttnon, seqset);
    if (next < 0)
        return;
    if (any) {
        if (PianoGraph)
            PianoGraph->newmidioutreset();
        plydn = false;
        mtimercnt = 1;
        // The reversal buttons keep no checked state to clear; dorvrs only needs to end set.
        dorvrs = true;
    }
    buttnon = next;
    clkover17 = false;
    lastseqhandler = seqhandler(buttnon);
    pressplay(lastseqhandler, Sender);
    if (Showloop->Checked()) {
        if (expand->Checked())
            chanxnum.fill(0);
        ShowloopClick(Sender);
    }
}
