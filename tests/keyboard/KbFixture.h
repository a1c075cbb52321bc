#pragma once
// The keyboard view on the running program, put back to its start state before each test.
#include "common/ProgramFixture.h"
#include "common/GenSwitches.h"
#include "common/KeyPoint.h"

#include "arps/Arp.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <initializer_list>
#include <optional>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Pitch classes counted from D.
enum : int { D = 1, Ds, E, F, Fs, G, Gs, A, As, B, C, Cs };

inline pcset classes(std::initializer_list<int> l)
{
    pcset s = 0;
    for (int pc : l)
        pcAdd(s, pc);
    return s;
}

inline noteset notes(std::initializer_list<int> l)
{
    noteset s;
    for (int n : l)
        s.add(n);
    return s;
}

// The members of a note set, ascending.
inline std::vector<int> members(const noteset &s)
{
    std::vector<int> v;
    for (int n = 0; n < 128; ++n)
        if (s.has(n))
            v.push_back(n);
    return v;
}

class KeyboardTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        pg = PianoGraph;
        mp = midiplayer;
        resetAll();
        LayoutForm->NoteOn(60, 0, 1);  // opens the port
        mem->clearSent();
    }
    void TearDown() override
    {
        resetAll();
        ProgramTest::TearDown();
    }

    void resetAll()
    {
        Form1->Spread1->setChecked(false);
        genswitch::reset();
        storeplay = playpause = p2active = false;
        graphset = 0;
        graphclick = graphplay = kbfbon = false;
        letmode = true;
        useflats = false;
        fileroot = 0;
        freelist(ownedMain);
        ownedMain = nullptr;
        mainst = nullptr;
        mainloop = 0;
        posbar = posbeat = postick = 0;
        mp->repeatbool = false;
        mp->midiinchans = 0;
        mp->mtimercnt = 0;
        mp->numinloop = 33;
        mp->vollast = 80;
        mp->buttnon = 0;
        mp->linkms.fill(false);
        mp->samSpin->setValue(4);
        // A section count set while a loop played also lowered the selector's top.
        mp->atloopSpin->setMaxValue(4);
        mp->atloopSpin->setValue(0);
        mp->Showloop->setChecked(false);
        mp->keyplaying->setChecked(false);
        mp->fretplaying->setChecked(false);
        mp->RepClick->setChecked(false);
        for (TCheckBox *b : {pg->showchans, pg->showchans10, pg->distlist, pg->onptchan,
                             pg->acctrig, pg->onptLp, pg->rec, pg->patloop, pg->keepshow,
                             pg->keepbend, pg->pplayonclick, pg->Store, pg->PitchBend})
            b->setChecked(false);
        voiceinfo->rec->setChecked(false);  // the Mix window's Rec records the releases too
        pg->octRadio2->setChecked(true);
        pg->setmain->setChecked(true);
        pg->MoveVoiced->setEnabled(true);
        pg->mvonpnt->setChecked(false);
        mp->miplyr->setChecked(false);
        pg->KbdChanSpin->setValue(4);
        pg->FormCreate();
        pg->pointernotes = PartNotes{};  // each test starts with nothing of theirs sounding
        // No pointer holds a Melodic capture of an earlier test: a capture lasts until the pointer
        // goes below the keys, and "On Point" drops only the real pointer's flag, not the groups
        // taken, which no pointer may capture again.
        for (int k = 1; k <= 5; ++k) {
            pg->fallowson[k] = pg->accfallowson[k] = false;
            pg->fallowsbut[k] = pg->accfallowsbut[k] = 100;
        }
        pg->allbuts = pg->Accbuts = 0;
        pg->fallowset = pg->fallset = 0;
        pg->chordnotes = PartNotes{};
        pg->setCaption("-");  // until a chord is named
        // The Grid's harmonize set, which fits the keys the computer keyboard plays.
        pianoroll->orig.clear();
        pianoroll->origall.clear();
        mp->ch = 4;
        static_cast<PlayerKbFields &>(*midiplayer) = PlayerKbFields{};
        static_cast<KbFilterFields &>(*PianoGraph) = KbFilterFields{};
        for (TCheckBox *b : {pg->invert1, pg->Dist, pg->Chanopt, pg->holdlp})
            b->setChecked(false);
        pg->Chano->setChecked(true);
        pg->Dist->setCaption("Distrib Chan");
        pg->fillbut->setCaption("ST");
        pg->reset59->setCaption("Syncop0");
        pg->modsync->setCaption("=");
        pg->offset->setCaption("Offset");
        mp->trigone = mp->qtrigone = mp->trigonelp = 1;
        mp->swgb = mp->swgb2 = mp->swgb3 = mp->staglngth = mp->undosync = false;
        mp->swg = mp->swg2 = mp->trg = mp->trg2 = 0;
        mp->xtskip = mp->xtskipsw = mp->xtskipgo = mp->xtgrtr = false;
        mp->xtskip2 = mp->xtskipsw2 = mp->xtskipgo2 = mp->xtgrtr2 = false;
        mp->xtskip3 = mp->xtskipsw3 = mp->xtskipgo3 = mp->xtgrtr3 = false;
        mp->chanset = ALLBUT10;
        mp->srpt2 = false;
        mp->mtimercntrep = 1;
        mp->xlasttrignum = 0;
        mp->lasttrigchan = 0;
        playpause = false;
        selfilter = false;
        pg->rightmbdn = pg->rightmbup = 0;
        pg->rmving = false;  // a right press leaves On Clk removing until the next press
        pg->zzglob = 0;
        pg->chndx = 0;
        for (auto &s : pg->distoff)
            s.clear();
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
        for (auto *a : {static_cast<TForm *>(ArpForm), static_cast<TForm *>(ArpF3),
                        static_cast<TForm *>(ArpF2), static_cast<TForm *>(ArpForm2),
                        static_cast<TForm *>(ArpF32), static_cast<TForm *>(ArpF22)})
            a->Hide();
        clearArp(ArpForm);
        clearArp(ArpF3);
        clearArp(ArpF2);
        clearArp(ArpForm2);
        clearArp(ArpF32);
        clearArp(ArpF22);
        ArpForm->Cycleonce->setChecked(false);
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        mp->Timer1->setEnabled(false);
    }

    static void clearArp(TArpBase *w)
    {
        w->ArpOn->setChecked(false);
        w->arparcnt = 0;
        w->arprec.clear();
        w->arprectemp.clear();
        w->setloaded = 0;
    }

    // Shows a chord: graphset and a redraw that clears the old keys.
    void show(pcset s)
    {
        graphset = s;
        pg->loaddriv(0);
    }

    // A Main list of the given (time, note, on) nodes on channel 1, playing.
    void playMain(std::initializer_list<std::array<int, 3>> nodes, int loop)
    {
        ownedMain = newlist();
        for (const auto &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = static_cast<int16_t>(n[1]);
            v.midion = n[2] != 0;
            v.midichan = 1;
            appendnode(ownedMain, v);
        }
        mainst = ownedMain;
        mainloop = loop;
        storeplay = true;
    }

    std::vector<Bytes> sent() { return mem->sentBytes(); }

    // Checks or unchecks a box without its click handler: for states the handlers reach only
    // through other boxes (Trig and Mv Vc both checked needs Hold with Trig and Lp).
    static void setQuietly(TCheckBox *b, bool v)
    {
        auto click = b->OnClick;
        b->OnClick = nullptr;
        b->setChecked(v);
        b->OnClick = click;
    }

    // Key boxes shown: {pitch class, slot} pairs in order pc 1..12, slot 3..6.
    static std::vector<std::pair<int, int>> flags(bool marked)
    {
        std::vector<std::pair<int, int>> v;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                if (marked ? keypos[pc]->marked[s] : keypos[pc]->shown[s])
                    v.emplace_back(pc, s);
        return v;
    }

    TPianoGraph *pg = nullptr;
    Tmidiplayer *mp = nullptr;
    midifpointer ownedMain = nullptr;
};
