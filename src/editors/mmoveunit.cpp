#include "editors/mmoveunit.h"

#include "midi/ListParts.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

FormSlot<Tmmoves> mmoves;

namespace onmove {
void advance(Pos &p, uint16_t mtimercnt, int incl, int32_t loop)
{
    if (!p.win)
        p.numinl = mtimercnt;
    p.win = true;
    p.numinl = uint16_t(p.numinl + incl);
    if (p.numinl > loop)
        p.numinl = 1;
}

bool skips(int32_t t, int32_t from, int32_t to, bool back)
{
    if (back)
        return to <= from ? to < t && t <= from : t > to || t <= from;
    return from <= to ? from <= t && t < to : t >= from || t < to;
}

int playwindow(midifpointer list, int32_t from, int32_t to, chanset32 midiinchans,
               const std::function<void(const midiftype &)> &play)
{
    int n = 0;
    for (midifpointer e = list; e && e->link; e = e->link)
        if (!chanHas(midiinchans, e->midichan) && e->miditime > from && e->miditime <= to) {
            play(*e);
            ++n;
        }
    return n;
}
}  // namespace onmove

namespace {
// What the boxes' moves struck. A step that wraps skips the note-offs between the old position
// and the loop end, and the clock a hand-back gives the loop to plays only its own notes' ends:
// both end these first.
ListNotes onmovenotes;

void sound(const midiftype &e)
{
    // recordrow keeps the row only while the Export Record window records.
    recordrow(e.vol, e.midinote, e.midioct, e.midinum, e.midion, e.midichan);
    if (e.midion)
        onmovenotes.strike(e.midinum, e.vol, e.midichan);
    else
        onmovenotes.release(e.midinum, e.midichan);
}

// One box step from `start` (the position the step takes over): true when it wrapped.
bool wrapped(const onmove::Pos &p, uint16_t start) { return p.numinl <= start; }
}  // namespace

Tmmoves::Tmmoves()
{
    setCaption("OnMove Play");
    setClientWidth(343);
    setClientHeight(93);
    fill = new TCheckBox(this, "fill");
    fill->setCaption("Fill");
    fill->setBounds(16, 16, 50, 20);
    G1 = new TGroupBox(this, "G1");
    G1->setBounds(74, 11, 221, 29);  // ends where G2 starts: the two pads do not share a row
    G2 = new TGroupBox(this, "G2");
    G2->setBounds(73, 40, 223, 29);
    Label2 = new TLabel(this, "Label2");
    Label2->setCaption("Main");
    Label2->setBounds(300, 18, 40, 16);
    Label3 = new TLabel(this, "Label3");
    Label3->setCaption("Acc");
    Label3->setBounds(300, 46, 40, 16);
    Label1 = new TLabel(this, "Label1");
    Label1->setCaption("Include");
    Label1->Font().setStyle(TFontStyles{fsBold});
    Label1->setBounds(4, 44, 60, 16);
    IncludeSpin = new TSpinEdit(this, "IncludeSpin");
    IncludeSpin->setMinValue(1);
    IncludeSpin->setMaxValue(127);
    IncludeSpin->setValue(1);
    IncludeSpin->setBounds(10, 63, 52, 22);
    G1->OnMouseMove = [this](TObject *, TShiftState, int, int) { G1MouseMove(); };
    G2->OnMouseMove = [this](TObject *, TShiftState, int, int) { G2MouseMove(); };
    OnMouseMove = [this](TObject *, TShiftState, int, int) { FormMouseMove(); };
    G1->OnEnter = [this](TObject *) { G1Enter(); };
    // Closing hides the window: nothing a box struck goes on sounding.
    OnClose = [](TObject *) { onmovenotes.endall(); };
    IncludeSpin->OnChange = [this](TObject *s) { IncludeSpinChange(s); };
}

void Tmmoves::FormCreate() {}

void Tmmoves::G1MouseMove()
{
    Tmidiplayer *p = midiplayer;
    if (fill->Checked()) {
        // With Fill the mouse drives the whole player, one tick per move.
        p->Timer1Timer(nullptr);
    } else if (!p2active) {
        storeplay = false;
        const uint16_t start = pos.win ? pos.numinl : p->mtimercnt;
        onmove::advance(pos, p->mtimercnt, IncludeSpin->Value(), mainloop);
        if (wrapped(pos, start))
            onmovenotes.endall();
        onmove::playwindow(mainst, pos.numinllast, pos.numinl, p->midiinchans, sound);
    }
    pos.numinllast = pos.numinl;
}

void Tmmoves::G2MouseMove()
{
    Tmidiplayer *p = midiplayer;
    if (p2active)
        return;
    if (!pos.win)
        pos.numinl = p->mtimercnt;
    pos.numinllast = pos.numinl;
    onmove::advance(pos, p->mtimercnt, IncludeSpin->Value(), mainloop);
    if (wrapped(pos, pos.numinllast))
        onmovenotes.endall();
    onmove::playwindow(p->mfsustst, pos.numinllast, pos.numinl, p->midiinchans, sound);
}

void Tmmoves::FormMouseMove()
{
    Tmidiplayer *p = midiplayer;
    if (pos.win && p->mtimercnt != pos.numinl) {
        // The loop goes on from the boxes' position: the releases of the steps between lie
        // behind it (forwards its note-offs, backwards its note-ons), and what the Main holds of
        // them ends here.
        const bool back = p->tadd < 0;
        noteset passed[17];
        for (midifpointer e = mainst; e && e->link; e = e->link)
            if (e->midion == back && e->midichan >= 1 && e->midichan <= 16 &&
                onmove::skips(e->miditime, p->mtimercnt, pos.numinl, back) &&
                p->mainnotes.holds(e->midinum, e->midichan))
                passed[e->midichan].add(e->midinum);
        p->endnotes(p->mainnotes, [&](int c, int n) { return passed[c].has(n); });
    }
    if (pos.win)
        p->mtimercnt = pos.numinl;
    onmovenotes.endall();
    pos.win = false;
    storeplay = true;
}

void Tmmoves::G1Enter()
{
    LayoutForm->midiOutReset();
    PartNotes::endlistplayers();
}

void Tmmoves::IncludeSpinChange(TObject *) { midiplayer->incl = int16_t(IncludeSpin->Value()); }
