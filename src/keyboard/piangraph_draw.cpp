// The key grid drawn on the keyboard view and the display octave.
#include "keyboard/piangraph.h"

#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {
constexpr int AreaRight = 700;
constexpr int AreaBottom = 110;

// Key of pitch class pc in the drawing: in interval mode graphset holds degrees above the
// key root, so the key lies fileroot classes higher (unless the caller asked for no rotation).
int keyOfClass(int pc, int octave)
{
    if (octave == 3 || letmode)
        return pc;
    int k = (pc + fileroot) % 12;
    return k <= 0 ? k + 12 : k;
}
}  // namespace

void TPianoGraph::FormPaint(TObject *)
{
    kbdrawn = true;
    if (playerpic.active)
        drawplayerpic();
    else
        loaddriv(1);
}

void TPianoGraph::loaddriv(int octave)
{
    playerpic.active = false;
    graphclick = false;
    kbdrawn = true;
    pmr2set = graphset;
    if (octave == 0)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                keypos[pc]->shown[s] = false;
    drawKeys(octave);
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            keypos2[pc]->shown[s] = keypos[pc]->shown[s];
}

void TPianoGraph::drawKeys(int octave)
{
    TCanvas &c = kbbox->Canvas();
    TBrush &brush = c.Brush();
    TPen &pen = c.Pen();
    c.Font().setSize(6);

    // Background, with the dragged range in aqua.
    top = 0;
    brush.setStyle(bsSolid);
    if (rightmbdn > 0 && rightmbdn < rightmbup) {
        brush.setColor(clGray);
        c.FillRect(Rect(0, 0, rightmbdn, AreaBottom));
        brush.setColor(clAqua);
        c.FillRect(Rect(rightmbdn, 0, rightmbup, AreaBottom));
        brush.setColor(clGray);
        c.FillRect(Rect(rightmbup, 0, AreaRight, AreaBottom));
    } else {
        brush.setColor(clGray);
        c.FillRect(Rect(0, 0, AreaRight, AreaBottom));
    }
    drawKeyFrame(c);

    // The Player's "Lp" display: a clicked key adds its class to the current section's set or
    // takes it out.
    Tmidiplayer *mp = midiplayer;
    if (mp->Showloop->Checked() && !pplayonclick->Checked() &&
        (mp->keyplaying->Checked() || mp->fretplaying->Checked()) &&
        mp->keyplaying->Caption() != "Keybd3" && zzglob > 0 && zzglob <= 12) {
        const int L = mp->lastl;
        if (L >= 1 && L <= 32) {
            pcset &S = mp->lpsetsall[L];
            const bool had = pcHas(S, zzglob);
            if (had)
                S = static_cast<pcset>(S & ~(1u << zzglob));
            else
                pcAdd(S, zzglob);
            for (int s = 3; s <= 6; ++s) {
                int n = LayoutForm->plonums[zzglob][s].note;
                if (n <= 127) {
                    if (had)
                        mp->lporig[L].remove(n);
                    else
                        mp->lporig[L].add(n);
                }
            }
            graphset = S;
        }
        zzglob = 0;
    }

    // Key boxes: only while a stored loop plays, Repeat Count runs or the Player is off.
    if (!(storeplay || mp->repeatbool || offplay))
        return;
    const bool channelLabels = showchans->Checked() || showchans10->Checked();
    for (int pc = 1; pc <= 12; ++pc) {
        if (!pcHas(graphset, pc))
            continue;
        if (!showchans->Checked()) {
            if (letmode)
                tst = useflats ? flatnames[pc] : sharpnames[pc];
            else
                tst = degnames[pc];
        }
        const int k = keyOfClass(pc, octave);
        brush.setColor(clSilver);
        for (int s = 3; s <= 6; ++s) {
            if (channelLabels)
                tst = channelLabel(k, s);
            keyposrec &key = *keypos[k];
            key.shown[s] = true;
            psx = key.pos[s].x;
            psy = key.pos[s].y;
            c.Rectangle(psx, psy, psx + 17, psy + 20);
            c.TextOut(psx + 2, psy + 5, tst);
            pen.setColor(key.marked[s] ? clBlue : clSilver);
            pen.setWidth(pen.Width() + 3);
            c.MoveTo(psx + 2, psy);
            c.LineTo(psx + 15, psy);
            pen.setColor(clBlack);
            pen.setWidth(pen.Width() - 3);
        }
    }
}

void TPianoGraph::drawKeyFrame(TCanvas &c)
{
    TPen &pen = c.Pen();
    pen.setColor(clBlack);
    pen.setWidth(1);
    for (int x = 0; x <= AreaRight; x += 25)
        c.Rectangle(x, 0, x + 1, AreaBottom);

    // Black keys: groups of three and two, the 4th and 7th position of each cycle left out.
    c.Brush().setColor(clBlack);
    int position = 0;
    for (int x = 15; x <= 675; x += 25) {
        position = position % 7 + 1;
        if (position != 4 && position != 7)
            c.RoundRect(x, 0, x + 20, 65, 15, 15);
    }
}

// The channel numbers of the chosen list's notes on key (k, s), each once, at most 4 characters.
std::string TPianoGraph::channelLabel(int k, int s)
{
    std::string label;
    tstchans = 0;
    const int note = LayoutForm->plonums[k][s].note + moct;
    const bool low = showchans->Checked();
    for (midifpointer p = chosenlist(); p && p->link; p = p->link) {
        if (!p->midion || p->miditime > mainloop || p->midinum != note)
            continue;
        if (low ? p->midichan >= 10 : p->midichan < 10)
            continue;
        if (chanHas(tstchans, p->midichan))
            continue;
        label += std::to_string(p->midichan);
        if (label.size() > 4)
            label.resize(4);
        tstchans |= chanset32{1} << p->midichan;
    }
    return label;
}

// ------------------------------------------------------------------ display octave

void TPianoGraph::octRadio1Click(TObject *) { setOctave(12); }
void TPianoGraph::octRadio2Click(TObject *) { setOctave(0); }
void TPianoGraph::octRadio3Click(TObject *) { setOctave(-12); }
void TPianoGraph::octRadio1MouseEnter(TObject *) { midiplayer->globhelpobj = octRadio1; }
void TPianoGraph::octRadio2MouseEnter(TObject *) { midiplayer->globhelpobj = octRadio2; }

void TPianoGraph::setOctave(int offset)
{
    const int from = moct;
    // The Trig trigger's allowed notes lose what would leave the keyboard's range.
    if (trigaccf) {
        auto drop = [this](int lo, int hi) {
            for (int n = lo; n <= hi; ++n)
                trigacc2.remove(n);
        };
        if (offset == 12) {
            drop(20, 52);
            drop(114, 120);
        } else if (offset == 0) {
            drop(20, 40);
            drop(101, 120);
        } else {
            drop(88, 120);
        }
    }

    // Marks stay on the same notes: one slot lower when the display goes up, higher when down.
    auto copyMarks = [this] {
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                pintptmp[pc][s] = keypos[pc]->marked[s];
    };
    if (offset == 0)
        copyMarks();
    if (storeplay && (midiplayer->keyplaying->Checked() || kblink::player2Keybd())) {
        clearMarks(keypos, 3, 6);
    } else if (storeplay && MoveVoiced->Enabled()) {
        copyMarks();
        for (int pc = 1; pc <= 12; ++pc) {
            keyposrec &key = *keypos[pc];
            const bool up = (offset == 12 && from == 0) || (offset == 0 && from == -12);
            const bool down = (offset == 0 && from == 12) || (offset == -12 && from == 0);
            if (up)
                for (int s = 6; s >= 4; --s)
                    key.marked[s] = pintptmp[pc][s - 1];
            if (down)
                for (int s = 3; s <= 5; ++s)
                    key.marked[s] = pintptmp[pc][s + 1];
            if (offset == 12 || (offset == 0 && from == -12))
                key.marked[3] = false;
            if (offset == -12 || (offset == 0 && from == 12))
                key.marked[6] = false;
        }
    }

    moct = static_cast<int16_t>(offset);
    if (!holdacc)
        moctac = moct;
    if (!holdonptchan) {
        mocttr = moct;
        midiplayer->mocttmp = moct;
        midiplayer->mocttmp2 = moct;
    }
    if (!holdonptlp)
        moctlp = moct;
    LayoutForm->lpoct = moct;
    loaddriv(1);
}
