// The imported file's events at the song position, one step of the clock.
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
    // PENDING(player): the Store Real Time blink of "Stop SRT", "Store1-" and "Store2-"
    onptrepeat = true;
    // PENDING(keyboard): clear the played flags of fretpos (strings 1..6) or keypos (voices 3..6)
    const bool chanonly = mutechan2 && mutechan2->Checked();
    for (midifpointer n = mf1st; n && n->link; n = n->link) {
        if (chanonly && !chanHas(chanset, n->midichan))
            continue;
        if (n->midichan == mtspv)
            continue;
        const bool capture = storeflag && !chanHas(midiinchans, n->midichan) && miditextform;
        if (n->midion) {
            // A note-on sounds in the step whose key lies within half a step of it.
            if (n->miditime < timerinc - fvardiv2 || n->miditime >= timerinc + fvardiv2)
                continue;
            // PENDING(keyboard): the re-strike of the keyboard view's on-point notes (onptrepeat)
            if (capture)
                storerow(*n);
            LayoutForm->NoteOn(n->midinum, n->vol, n->midichan);
            playingbar = posbar;
            playingbeat = posbeat;
            playingtick = postick;
            playingshown = true;
            // PENDING(keyboard): light the note on the fretboard or keyboard view and redraw after the walk
        } else {
            // A note-off sounds in the step that starts at or before it.
            if (n->miditime < timerinc || n->miditime >= timerinc + 2 * fvardiv2)
                continue;
            if (capture)
                storerow(*n);
            LayoutForm->NoteOff(n->midinum, n->vol, n->midichan);
        }
    }
}
