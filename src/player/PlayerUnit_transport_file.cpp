// The imported file's events at the song position, one step of the clock.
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
    // PENDING(keyboard): clear the played flags of fretpos (strings 1..6) or keypos (voices 3..6)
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
    // PENDING(keyboard): clear the shown fretpos or keypos records before the first note of the call
    playfileat(false);
}

void Tmidiplayer::playfileat(bool chanonlyfilter)
{
    const bool chanonly = chanonlyfilter && mutechan2 && mutechan2->Checked();
    bool sounded = false;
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
            sounded = true;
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
    if (sounded)
        showposition();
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
        dorvrs = false;
        // PENDING(player): uncheck "Reverse Note Vc" and "Reverse Note Tm"
        dorvrs = true;
        // PENDING(editors): with "Show Keybd" checked, the Mix window's reset or channel sets and the Assembly window's initbut
    }
    buttnon = next;
    clkover17 = false;
    lastseqhandler = seqhandler(buttnon);
    pressplay(lastseqhandler, Sender);
    // PENDING(player): with "Lp" checked ShowloopClick (and chanxnum cleared with "Expand"), else with "Show Keybd" ShowchanClick
}
