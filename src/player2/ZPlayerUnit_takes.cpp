// Player 2's real-time store ("Store Real Time", "StopSRT") and the takes that turn the
// recording list into a slot's list (the song-file reader's per-slot takes included).
#include "player2/ZPlayerUnit.h"

#include "arps/Arp.h"

#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/MidiInTake.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

namespace {
int p(int i, int j) { return LayoutForm->plonums[i][j].note & 0xFF; }

// The first naming pass of a finished take: within two octaves of a voicing entry.
void namewide(rectype &r)
{
    for (int i = 1; i <= 12; ++i)
        for (int j = 3; j <= 6; ++j) {
            const int v = p(i, j), n = r.midinum;
            if (n == v || n == v + 12 || n == v - 12 || n == v + 24 || n == v - 24)
                r.midinote = static_cast<uint8_t>(i);
        }
}

// The narrower rule: within one octave; the last matching row wins.
void namenarrow(rectype &r)
{
    for (int i = 1; i <= 12; ++i)
        for (int j = 3; j <= 6; ++j) {
            const int v = p(i, j), n = r.midinum;
            if (n == v || n == v + 12 || n == v - 12) {
                r.midinote = static_cast<uint8_t>(i);
                break;
            }
        }
}

// round(a / b), halves to the even neighbour; b > 0.
uint32_t divround(uint32_t a, uint32_t b)
{
    uint32_t q = a / b;
    const uint64_t twice = 2ull * (a % b);
    if (twice > b || (twice == b && (q & 1u)))
        ++q;
    return q;
}

void recordbuttonsidle()
{
    Tmiditextform &rec = *miditextform;
    rec.Stoprecord->setEnabled(false);
    rec.Recording->setVisible(false);
    rec.Startreset->setEnabled(true);
    rec.Pauserecord->setCaption("Pause");
    rec.Pauserecord->setEnabled(false);
}

// The recording list's records before its end node (the end node gets link nil first).
template <typename F>
void eachrecord(F f)
{
    Tmiditextform &rec = *miditextform;
    if (!rec.mr1st)
        return;
    if (rec.mr1c)
        rec.mr1c->link = nullptr;
    for (recpointer r = rec.mr1st; r && r != rec.mr1c && r->link; r = r->link)
        f(*r);
}

// Frees every record but the end record, which becomes the whole list.
void emptyrecording()
{
    Tmiditextform &rec = *miditextform;
    if (!rec.mr1c) {
        freereclist(rec.mr1st);
        rec.mr1st = rec.mr1c = newrecnode();
        return;
    }
    rec.mr1c->link = nullptr;
    recpointer r = rec.mr1st;
    while (r && r != rec.mr1c) {
        recpointer next = r->link;
        delete r;
        r = next;
    }
    *rec.mr1c = rectype{};
    rec.mr1st = rec.mr1c;
}
}  // namespace

void Tzmidiplayer::startlinear(TObject *Sender)
{
    Label3->Font().setColor(clBlue);
    StopStoring->Font().setStyle(TFontStyles{fsBold});
    linearstorebut = Sender;
    miditextform->StartresetClick(this);
    linearbool = false;
    realing = true;
}

void Tzmidiplayer::StopStoringClick(TObject *)
{
    Tmiditextform &rec = *miditextform;
    Tmidiplayer &p1 = *midiplayer;
    if (!rec.mr1st || !rec.mr1st->link) {
        if (p1.storemidiin->Checked())
            p1.storemidiin->setChecked(false);
        realing = false;
        recordbuttonsidle();
        linearbool = false;
        Label3->Font().setColor(clBlack);
        Label14->Font().setColor(clBlack);
        StopStoring->Font().setStyle(TFontStyles{fsBold});
        return;
    }
    if (p1.midiintrig && p1.lpmidiinarps)
        PianoGraph->acctrig->setChecked(false);
    midiplayer->arpstoring = false;
    bool miditake = false;
    if (p1.storemidiin->Checked() && p1.startmidiin) {
        midiintakeend(p1);
        if (!(storeplay && p2active))  // a playing Player 2 loop keeps its clock
            p1.Timer1->setEnabled(false);
        p1.storemidiin->setChecked(false);
        p1.startmidiin = false;
        miditake = true;
    }
    // A note still held when the take stops is released there.
    rec.closeheld();
    mtime = 1;
    eachrecord([this](rectype &r) {
        if (r.midion && r.miditime > mtime)
            mtime = r.miditime;
        namewide(r);
    });
    // MIDI-input times onto the record counter; nothing to scale by before any input came.
    if (miditake && p1.mainsfv > 1 && mtime > 1 && p1.ctime != 0) {
        const uint32_t count = rec.timercnt, ct = p1.ctime;
        eachrecord([count, ct](rectype &r) {
            if (r.match)
                r.miditime = divround(r.miditime * count, ct);
        });
    }
    if (realing) {
        for (auto &row : offmatch)
            row.fill(false);
        eachrecord([this](rectype &r) {
            // Channels outside 1..16 pair with nothing.
            if (r.midinum <= 120 && r.midichan >= 1 && r.midichan <= 16) {
                bool &open = offmatch[r.midichan][r.midinum];
                if (r.midion)
                    open = true;
                else if (open)
                    open = false;
                else
                    r.miditime = mtime + 2000;
            }
            namenarrow(r);
        });
        realing = false;
        recordbuttonsidle();
        linearbool = true;
        if (auto *b = dynamic_cast<TControl *>(linearstorebut))
            b->Click();
        linearbool = false;
        Label3->Font().setColor(clBlack);
        Label14->Font().setColor(clBlack);
        StopStoring->Font().setStyle(TFontStyles{fsBold});
    }
    if (!storeplay && (arp1run || arp2run || arp3run))
        LinearStore->setChecked(false);
    ArpForm->stpstoring = false;
    rec.recmidi->setVisible(false);
    freereclist(rec.mr1st);
    rec.mr1st = rec.mr1c = newrecnode();
    curtime = 1;
}

void Tzmidiplayer::takecopy(int n)
{
    p2slotrec &slot = slotrecs[n];
    const midifpointer old = slot.saved ? slot.st : nullptr;
    const midifpointer head = newlist();
    midifpointer cur = head;
    curtime = 1;
    // Every slot keeps what lies within the last note-on and the release of each note kept;
    // a note-off that releases nothing (moved past the end) is left out, so the loop ends
    // where its music does.
    TakeKeeper take(mtime);
    eachrecord([&](rectype &r) {
        if (r.midinum <= 10 || !take.keep(r))
            return;
        // Slot 1 lowers notes above 100.
        if (n == 1 && r.midinum > 100)
            r.midinum = static_cast<uint8_t>(r.midinum - 12);
        copynotefields(*cur, r);
        curtime = static_cast<int32_t>(r.miditime);
        cur->link = newnode();
        cur = cur->link;
    });
    installslot(n, head, cur, curtime, old);
    // Nothing plays: the Main loop length is the take's, not one left from before.
    if (!storeplay && !playpause)
        mainloop = curtime;
}

void Tzmidiplayer::storearp(int n)
{
    if (!p2slot::valid(n))
        return;
    p2slotrec &slot = slotrecs[n];
    midifpointer cur = nullptr;
    if (storeplay && slot.saved && slot.st) {
        // While a loop plays the take is appended to the slot's list.
        cur = lastnode(slot.st);
    } else {
        const midifpointer old = slot.saved ? slot.st : nullptr;
        slot.st = cur = newlist();
        releaseslot(old);
    }
    slot.saved = true;
    eachrecord([&cur](rectype &r) {
        namenarrow(r);
        copynotefields(*cur, r);
        cur->link = newnode();
        cur = cur->link;
    });
    slot.c = cur;
    emptyrecording();
    if (!storeplay)
        loopnums[n] = static_cast<uint16_t>(loopnumarp > 0 ? loopnumarp : miditextform->timercnt);
    Label3->Font().setColor(clBlack);
}

void Tzmidiplayer::storearp1732()
{
    storeflag = storeflaggo = false;
    storearp(storepat >= 18 && storepat <= 33 ? storepat : 0);
}

void Tzmidiplayer::storearp41()
{
    storeflag = storeflaggo = false;
    storearp(storepat >= 41 && storepat <= 56 ? storepat : 0);
}

void Tzmidiplayer::storearp61()
{
    storeflag = storeflaggo = false;
    storearp(storepat >= 58 && storepat <= 73 ? storepat : 0);
}

void Tzmidiplayer::storearptake()
{
    // Only real slot tags store; any other number drops the section's recording.
    if (!p2slot::valid(storepat)) {
        emptyrecording();
        return;
    }
    if (storepat <= 16)
        storearp(storepat);
    else if (storepat <= 33)
        storearp1732();
    else if (storepat <= 56)
        storearp41();
    else
        storearp61();
}

void Tzmidiplayer::LinearStoreClick(TObject *)
{
    if (LinearStore->Checked()) {
        midiplayer->LinearStore->setChecked(true);  // its click handler runs on the change
        StopStoring->setEnabled(true);
    } else {
        midiplayer->LinearStore->setChecked(false);  // its click handler runs on the change
        if (realing)
            StopStoringClick(this);
        StopStoring->setEnabled(false);
    }
}
