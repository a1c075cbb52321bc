// Player 2's play channel, its hand-on of the channel choice to the keyboard and fretboard
// views, the keyboard drawing at a paused position, and the snapshots.
#include "editors/Session.h"
#include "keyboard/KbBlue.h"
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "player2/ZPlayerUnit.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "generator/Unit2.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>

namespace {
void handon(chanset32 set)
{
    TPianoGraph &k = *PianoGraph;
    k.pbendchans = set;
    k.chansetglob = set;
    if (!(k.holdlp->Checked() && !k.holdonptlp))
        k.trigchans = set;
    GuitarGraph->trigchans = set;
}
}  // namespace

void Tzmidiplayer::playchanSpinChange(TObject *)
{
    const int v = playchanSpin->Value();
    if (v != 0 && voiceinfo->Showing()) {
        // With the Mix window showing the whole change runs every time.
        chanplay = static_cast<int16_t>(v + 1);
        voiceinfo->selchans2->setChecked(false);
        voiceinfo->selchans->setChecked(false);
    }
    if (v != chanplay) {
        if (pianoroll->Showing())
            pianoroll->clearcells();
        if (PianoGraph->Dist->Checked()) {
            // The keyboard channel follows through its own spin's change.
            PianoGraph->KbdChanSpin->setValue(v > 0 ? v : PianoGraph->pianochantmp);
            PianoGraph->holdchn = PianoGraph->pianochan;
        }
        ChanSpin2->setValue(v);
        SessionForm->chn->setCaption(std::to_string(v));
        if (v == 0)
            chanset = ALLBUT10;
    }
    vcn = 0;
    accumset = 0;
    Generate->curmax = 41;
    chanplay = static_cast<int16_t>(v);
    if (v != 0 && storeplay)
        PianoGraph->firstmove = true;
    if (v > 0)
        kbblue::state().movechans = chanset;
    TransSpin->setValue(0);
    handon(chanset);
}

void Tzmidiplayer::ChanSpin2Change(TObject *)
{
    chanset = 0;
    const int a = playchanSpin->Value(), b = ChanSpin2->Value();
    if (a != 0)
        for (int c = std::min(a, b); c <= std::max(a, b); ++c)
            if (c >= 1 && c <= 16 && c != 10)
                chanset |= chanset32{1} << c;
    allchn = false;
    if (a == 0 && b == 0) {
        allchn = true;
        chanset = ALLBUT10;
    }
    if (storeplay)
        PianoGraph->firstmove = true;
    handon(chanset);
}

// Player 2's picture of the keys it shows, drawn by the keyboard view in white.
void Tzmidiplayer::piangraph()
{
    TPianoGraph &kb = *PianoGraph;
    if (playpause) {
        kb.pmr2set = 0;
        graphset = 0;
    }
    kb.setTop(0);
    KeyboardPicture &pic = kb.playerpic;
    pic.restart(clWhite, clWhite);
    // A key box's "marked" flag is `shown`, its underline flag `marked`.
    if (playpause)
        for (int pc = 1; pc <= 12; ++pc)
            for (int i = 3; i <= 6; ++i)
                keypos[pc]->marked[i] = keypos[pc]->shown[i];
    for (int pc = 1; pc <= 12; ++pc)
        for (int i = 3; i <= 6; ++i) {
            keyposrec &key = *keypos[pc];
            if (!key.shown[i])
                continue;
            if (playpause && !repeatbool)
                key.marked[i] = stpmove;
            PictureLabel label;
            label.set(keylabel(pc, i));
            addKeyboardBox(pic, pc, i, label, stpmove);
        }
    stpmove = false;
    showKeyboardPicture();
}

std::string Tzmidiplayer::keylabel(int pc, int box)
{
    TPianoGraph &kb = *PianoGraph;
    // Two characters at most: short enough that no label allocates.
    PictureLabel label;
    if (!(playpause && (kb.showchans->Checked() || kb.showchans10->Checked()))) {
        label.set(pictureClassName(pc));
        return std::string(label.view());
    }
    // The channels that sound this key at the position, two characters at most.
    tstchans = 0;
    const int want = LayoutForm->plonums[pc][box].note + kb.moct;
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        const int ch = n->midichan;
        if (n->midion && chanHas(chanset, ch) && n->miditime == mtimercnt && n->midinum == want) {
            const bool counts = kb.showchans->Checked() ? ch < 10 : ch >= 10;
            if (counts && !chanHas(tstchans, ch)) {
                PictureLabel digits;
                digits.setNumber(ch);
                label.append(digits.view());
                tstchans |= chanset32{1} << ch;
            }
        }
        pcAdd(kb.pmr2set, n->midinote);
        pcAdd(graphset, n->midinote);
    }
    return std::string(label.view());
}

namespace {
// A fresh copy of the events of `from` (the ten fields), ending in a fresh empty node.
midifpointer copyofTen(midifpointer from)
{
    const midifpointer head = newlist();
    midifpointer cur = head;
    for (midifpointer n = from; n && n->link; n = n->link) {
        copynotefields(*cur, *n);
        cur->link = newnode();
        cur = cur->link;
    }
    return head;
}
}  // namespace

void Tzmidiplayer::Cop2chan()
{
    if (!storeplay && !playpause)
        return;
    loopnumbu = static_cast<uint16_t>(mainloop);
    freelist(mfcop2st);
    mfcop2st = newlist();
    midifpointer cur = mfcop2st;
    for (mainc = mainst; mainc && mainc->link; mainc = mainc->link) {
        copynotefields(*cur, *mainc);
        cur->but = mainc->but;
        cur->mmf1coff = mainc->mmf1coff;
        cur->link = newnode();
        cur = cur->link;
    }
}

void Tzmidiplayer::Cop2chanstore()
{
    if (!storeplay && !playpause)
        return;
    freelist(smfcop2st);
    smfcop2st = copyofTen(stmfcop2st);
}

void Tzmidiplayer::undostoreClick(TObject *)
{
    // Player 1 plays: nothing.
    if (!p2active && (storeplay || playpause))
        return;
    // The list is rewritten under the loop: the note-offs of what it holds may be gone.
    endnotes();
    PianoGraph->newmidioutreset();
    if (storeplay) {
        freelist(smfcopst);
        smfcopst = copyofTen(mainst);
    }
    if (!storeplay && !playpause)
        return;
    if (!mainst)
        return;
    storeplay = false;
    // The Main list is overwritten in place from the store snapshot.
    midifpointer m = mainst, s = smfcop2st;
    while (m->link && s && s->link) {
        copynotefields(*m, *s);
        m = m->link;
        s = s->link;
    }
    if (m->link) {
        // Snapshot shorter: m ends the list; the nodes behind it stay alive until the Main
        // list changes, as a cursor may still stand on them.
        retired.push_back(m->link);
        *m = midiftype{};
    } else {
        for (; s && s->link; s = s->link) {
            copynotefields(*m, *s);
            m->link = newnode();
            m = m->link;
        }
    }
    if (sloopnumbu != 0) {
        const uint16_t old = static_cast<uint16_t>(mainloop);
        mainloop = sloopnumbu;
        sloopnumbu = old;
        if (p2slot::valid(buttnon))
            loopnums[buttnon] = static_cast<uint16_t>(mainloop);
        const int div = samSpin->Value() >= 1 ? samSpin->Value() : 1;
        numinloop = static_cast<uint16_t>(mainloop / div + 1);
    }
    storeplay = true;
    freelist(smfcop2st);
    smfcop2st = copyofTen(smfcopst);
}

// The song file's tempo setting: 0..11 choose 192 - 10v ms, above that each change moves the
// interval by 1 ms against the direction of the change. Never below 1 ms.
void Tzmidiplayer::timeintSpinChange(TObject *)
{
    auto *t = midiplayer->Timer1;
    t->setInterval(interv < 1 ? 1 : interv);
    const int v = timeintSpin->Value();
    if (v >= 0 && v <= 11)
        t->setInterval(unsigned(192 - 10 * v));
    else if (v > lasttSpin && t->Interval() > 1)
        t->setInterval(t->Interval() - 1);
    else if (v < lasttSpin)
        t->setInterval(t->Interval() + 1);
    lasttSpin = int16_t(v);
    interv = uint16_t(t->Interval());
}

// Player 1's copy becomes Player 2's own nodes: each player frees only its own list.
void Tzmidiplayer::takep1copy(midifpointer p1copy, int32_t loop, chanset32 chans)
{
    edits::retake(mfcopst, p1copy, edits::Fields::Full);
    edits::resolveofflinks(mfcopst);  // no off link into Player 1's nodes
    coploopnum = loop;
    chanscopied = chans;
}
