// The main window's computer-keyboard modes ("Store to Button", "Play", "Select Channel"), its
// Shift-wheel zoom, Step Transpose and the Main-list replace from the chord inputs.
#include "mainwindow/MainInputs.h"

#include "mainwindow/MainReplace.h"

#include "chordlists/RelLinks.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordParse.h"
#include "mainwindow/KeyModes.h"
#include "midi/layout.h"
#include "player/PlayerLinks.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>
#include <cstring>

namespace keymodes {
int storeButton(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    static const char *const row = "0qwerty";  // 10..16
    if (const char *p = std::strchr(row, key); p && key)
        return 10 + static_cast<int>(p - row);
    static const char *const keys = "uopasdfgjklzxc";
    static const int buttons[] = {21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36};
    if (const char *p = std::strchr(keys, key); p && key)
        return buttons[p - keys];
    return key == 'i' ? 0 : -1;
}

int playNote(char key)
{
    static const char *const keys = "awqsedfrtgyhujkiolp";
    static const int notes[] = {60, 61, 61, 62, 63, 64, 65, 66, 66, 67, 68, 69, 70, 71, 72, 73,
                                73, 74, 76};
    if (const char *p = std::strchr(keys, key); p && key)
        return notes[p - keys];
    return 0;
}

int selectChannel(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    static const char *const keys = "qwertyu";  // 10..16
    if (const char *p = std::strchr(keys, key); p && key)
        return 10 + static_cast<int>(p - keys);
    return 0;
}
}  // namespace keymodes

namespace {
bool recording()
{
    return miditextform && miditextform->Pauserecord->Enabled() &&
           miditextform->Pauserecord->Caption() == "Pause";
}
}  // namespace

void TForm1::P1Click(TObject *)
{
    P1->setChecked(true);
    midiplayer->vplayed = false;
}

void TForm1::FormKeyPress(TObject *, char &Key)
{
    Tmidiplayer *m = midiplayer;
    if (S2->Checked()) {
        m->LinearStore->setChecked(true);
        const int b = keymodes::storeButton(Key);
        if (b > 0)
            m->storekeyclick(b);
        else if (b == 0)
            rellink::gridInvertSelect();
        return;
    }
    if (S1->Checked()) {
        m->chanset = 0;
        if (const int c = keymodes::selectChannel(Key))
            m->chanset = chanset32{1} << c;
        return;
    }
    if (!P1->Checked())
        return;
    m->nm = 0;
    if (Key >= '1' && Key <= '9')
        m->ch = static_cast<int16_t>(Key - '0');
    else if (const int n = keymodes::playNote(Key))
        m->nm = static_cast<int16_t>(n);
    else if (Key == 'c' && m->vo > 20)
        m->vo = static_cast<int16_t>(m->vo - 20);
    else if (Key == 'v' && m->vo <= 107)
        m->vo = static_cast<int16_t>(m->vo + 20);
    else if (Key == 'x' && m->oc <= 24)
        m->oc = static_cast<int16_t>(m->oc + 12);
    else if (Key == 'z' && m->oc >= 0)
        m->oc = static_cast<int16_t>(m->oc - 12);
    m->mnote = 0;
    m->nm2 = m->nm;
    if (m->nm <= 0 || m->nm == m->lastnm)
        return;
    m->vplayed = true;
    if (m->keyboardharmonize())
        m->nm = m->harmckeyb(m->nm);
    const int note = m->nm + m->oc;
    if (recording() && !chanHas(m->midiinchans, PianoGraph->pianochan))
        recordrow(m->vo, m->mnote, 0, note, true, m->ch);
    LayoutForm->NoteOn(note, m->vo, m->ch);
    m->sentnm = static_cast<int16_t>(note);
    m->lastnm = m->nm2;
}

void TForm1::FormKeyUp(TObject *, uint16_t &Key, TShiftState)
{
    Tmidiplayer *m = midiplayer;
    if (S1->Checked()) {
        if (m->chanset == 0)
            m->chanset = ALLBUT10;
        return;
    }
    if (S2->Checked()) {
        if (Key == 27 || Key == 32 || Key == 35) {
            m->StopStoringClick(nullptr);
            return;
        }
        int d = 0;
        if (Key == 37 || Key == 40)
            d = -1;
        else if (Key == 38 || Key == 39)
            d = 1;
        // An empty Acc loop has nothing to move.
        if (d == 0 || !m->mfsustst || !m->mfsustst->link)
            return;
        for (midifpointer n = m->mfsustst; n->link; n = n->link)
            n->miditime += d;
        if (kbtrigstandin.revacc || kbtrigstandin.Accex)
            for (int i = 0; i <= mainloop + 5; ++i)
                if (Tmidiplayer::stepflags::inRange(i))
                    m->revaccnegar[i] = false;
        return;
    }
    if (m->nm <= 0)
        return;
    m->vplayed = false;
    if (recording() && !chanHas(m->midiinchans, PianoGraph->pianochan))
        recordrow(0, m->mnote, 0, m->nm + m->oc, false, m->ch);
    for (int n = 60; n <= 76; ++n)
        LayoutForm->NoteOff(n + m->oc, 0, m->ch);
    // The note sent may lie outside the sweep (a note fitted to the chord tones).
    const int sent = m->sentnm;
    if (sent > 0 && (sent < 60 + m->oc || sent > 76 + m->oc))
        LayoutForm->NoteOff(sent, 0, m->ch);
    m->sentnm = 0;
    m->lastnm = 0;
}

void TForm1::zoom(int pct)
{
    Tmidiplayer *m = midiplayer;
    if (m->arpseqtim == m->lastarpseqtim)
        return;
    m->lastarpseqtim = m->arpseqtim;
    setWidth(Width() * pct / 100);
    setHeight(Height() * pct / 100);
}

void TForm1::FormMouseWheelDown(TObject *, TShiftState Shift, int, int, bool &)
{
    if (Shift.has(ssShift))
        zoom(95);
}

void TForm1::FormMouseWheelUp(TObject *, TShiftState Shift, int, int, bool &)
{
    if (Shift.has(ssShift))
        zoom(105);
}

// ------------------------------------------------------------------ Step Transpose

void TForm1::StepTransposeClick(TObject *)
{
    openedorpasted = true;
    getscreen();
    pageclip = curpage;
    int16_t err = 0, sindx = 0;
    ParseSide side;
    ::valueofchord(curpage, letmode, useflats, err, sindx, side);
    auto up = [](int pc) { return pc == 12 ? 1 : pc + 1; };
    // Walk the inputs by position; the s-th filled input owns the s-th parsed record.
    int s = 0;
    for (int pos = 1; pos <= 16 && s < inputnum; ++pos) {
        if (curpage.chords[pos].empty())
            continue;
        ++s;
        const pcset old = inputrecs[s].sixset;
        pcset moved = 0;
        std::string text;
        for (int i = 1; i <= 12; ++i) {
            if (!pcHas(old, i))
                continue;
            pcAdd(moved, up(i));
            text += (letmode ? sharpnames[up(i)] : degnames[up(i)]) + " ";
            if (text.size() > 27)
                text.resize(27);
        }
        curpage.chords[pos] = text;
        inputrecs[s].sixset = moved;
        for (int o = 1; o <= 6; ++o)
            for (int j = 1; j <= 12; ++j)
                curpage.voicemrkd[pos][up(j)][o] = pageclip.voicemrkd[pos][j][o];
    }
    chordpages[curpagenum] = curpage;
    setscreen();
    getnarfromsixar();
    locid->setCaption(Edit[17]->Text());
    // PENDING(player): the Sequencer window's Label2 shows the same text.
    if (!GuitarGraph->Visible() && !PianoGraph->Visible()) {
        openedorpasted = false;
        return;
    }
    pcset moved = 0;
    for (int i = 1; i <= 12; ++i)
        if (pcHas(graphset, i))
            pcAdd(moved, up(i));
    graphset = moved;
    if (GuitarGraph->Visible())
        GuitarGraph->loaddriv(0);
    if (PianoGraph->Visible())
        PianoGraph->loaddriv(0);
    openedorpasted = false;
}

void keymodes::wire(TForm1 &f)
{
    f.StepTranspose = new TButton(&f, "StepTranspose");
    f.StepTranspose->setCaption("Step Transpose");
    f.StepTranspose->setHint("Tansposes input chords.");
    f.StepTranspose->setBounds(640, 420, 112, 25);  // beside "Player 1" and "Assembly"
    f.StepTranspose->OnClick = [&f](TObject *s) { f.StepTransposeClick(s); };
    f.P1->OnClick = [&f](TObject *s) { f.P1Click(s); };
    f.setKeyPreview(true);
    f.OnKeyPress = [&f](TObject *s, char &k) { f.FormKeyPress(s, k); };
    f.OnKeyUp = [&f](TObject *s, uint16_t &k, TShiftState sh) { f.FormKeyUp(s, k, sh); };
    f.OnMouseWheelDown = [&f](TObject *s, TShiftState sh, int x, int y, bool &h) {
        f.FormMouseWheelDown(s, sh, x, y, h);
    };
    f.OnMouseWheelUp = [&f](TObject *s, TShiftState sh, int x, int y, bool &h) {
        f.FormMouseWheelUp(s, sh, x, y, h);
    };
}

// ------------------------------------------------------------------ Main-list replace

ReplaceStandIns replstandin;

void TForm1::N13Cl()
{
    if (p2active || !storeplay)
        return;
    Tmidiplayer *m = midiplayer;
    ReplaceStandIns &r = replstandin;
    mainrepl::Settings s;
    const bool list = m->listspin->Checked();
    s.P = list ? std::clamp(r.TransSpin, 0, 16) : 0;
    s.C = list ? m->playchanspin->Value() : 1;
    if (list && s.P >= 1)
        r.Label7 = curpage.chnms[s.P];
    s.W = s.P > 0 ? inputrecs[s.P].sixset : 0;
    const int sect = m->atloopSpin->Value();
    if (r.modeused && sect > 0 && sect <= 8)
        s.W = r.lpsets[sect];
    s.downrepl = r.downrepl;
    s.mcrepup = m->mcrepup;
    s.mcrepupdn = m->mcrepupdn;
    s.chanset = m->chanset;
    s.mixbset = PianoGraph->mixbset;
    s.allchn = m->allchn;
    s.listchanged = r.listchanged;
    s.arrange = r.arrange;
    s.modeSp = r.modeSp;
    s.modeSpin = r.modeSpin;
    s.samSpin = m->samSpin->Value();
    s.atloopSpin = sect;
    s.loopfrom = m->loopfromvar;
    s.loopto = m->looptovar;
    s.mainloop = mainloop;
    s.numinloop = m->numinloop;
    const int mode = mainrepl::replace(mainst, s, LayoutForm->plonums, [](const midiftype &old) {
        if (miditextform && miditextform->Pauserecord->Enabled() &&
            miditextform->Pauserecord->Caption() == "Pause")
            recordrow(0, old.midinote, old.midioct, old.midinum, false, old.midichan);
        LayoutForm->NoteOff(old.midinum, 97, old.midichan);
    });
    if (mode >= 1 && mode <= 3) {
        PianoGraph->AllChannel(true, s.W);
        if (s.samSpin != 1) {
            if (mode == 1) {
                m->dotimer = false;
                m->fixoffs2();
                m->dotimer = true;
            } else {
                m->fixoffsClick(nullptr);
            }
        }
    } else if (mode == 5) {
        ++r.aranges;
    } else if (mode == 4) {
        r.vcn = 0;
    }
}
