#pragma once
// Player 1 on the running program, put back to its start state before each test.
#include "common/ProgramFixture.h"
#include "common/GridReset.h"
#include "common/GenSwitches.h"
#include "common/FretTrigReset.h"
#include "common/WireModel.h"

#include "arps/Arp.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <array>
#include <initializer_list>
#include <map>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Row {
    int note, chan, vol;
    bool on;
    unsigned time;
    int letter = 0;
    bool operator==(const Row &) const = default;
};

inline std::ostream &operator<<(std::ostream &o, const Row &r)
{
    return o << "{n" << r.note << " ch" << r.chan << " v" << r.vol << (r.on ? " on" : " off") << " t"
             << r.time << " l" << r.letter << "}";
}

// The hidden options and the fields other windows read of the player, back to their defaults.
inline void resetstandins()
{
    Tmidiplayer &m = *midiplayer;
    m.taddvar = m.humanz = m.arpstoring = false;
    m.vcn = 0;
    resetfrettrig();
    for (TCheckBox *b : {PianoGraph->snapto, m.ploptions.useflt})
        if (b->Checked())
            b->setChecked(false);
    for (TSliceForm *f : std::initializer_list<TSliceForm *>{Form4, Form5}) {
        f->snaplab->setCaption("Snap Off");
        f->st.snapofset = 0;
    }
    LayoutForm->seqstarted = false;
}

class PlayerTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mp = midiplayer;
        reset();
        LayoutForm->NoteOn(60, 0, 1);  // opens the port
        mem->clearSent();
    }
    void TearDown() override
    {
        reset();
        ProgramTest::TearDown();
    }

    void reset()
    {
        resetstandins();
        resetgrid();
        genswitch::reset();
        static_cast<PlayerKbFields &>(*midiplayer) = PlayerKbFields{};
        static_cast<KbFilterFields &>(*PianoGraph) = KbFilterFields{};
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        mp->Timer1->setEnabled(false);
        mp->Timer1->setInterval(22);
        mp->stepping = false;
        mp->fast->setEnabled(false);
        // Neither channel range mode chosen, as the window starts.
        mp->thrubut->setCaption("thru");
        mp->andbut->setCaption("and");
        for (TLabel *l : {mp->thrubut, mp->andbut})
            l->Font().setStyle(TFontStyles{});  // as the window starts; "Offset2" enables it and keeps it so  // a press of the Repeat Count arrows; Play starts without it
        // The section count as the window starts: a later change divides the loop anew.
        mp->samSpin->setValue(4);
        for (TCheckBox *b : {mp->Silence, mp->mutechan2, mp->ChanRepeat, mp->chanrepeat2, mp->trigonly2,
                             mp->StayAtLp, mp->allvcchan, mp->miacc, mp->miplyr, mp->storemidiin,
                             mp->keyplaying, mp->Showloop, mp->SelectFiltered, mp->triggeracc, mp->trigArp1,
                             mp->lparps, mp->Overlap, mp->expand})
            b->setChecked(false);
        mp->grdseltrig = false;
        mp->ploptions.entersec = false;  // the pointer was last over the Filters area
        // "Ch/Range Only" ticks the Assembly's "Solo Chan" with it; the box above is unticked
        // without its click, so that one goes here.
        SessionForm->Solo->setChecked(false);  // the selection triggers also follow the keyboard's own switch
        mp->keyplaying->setCaption("Keybd");
        // Unchecking "Keybd" leaves the keyboard showing what played; the next test starts clear.
        PianoGraph->keepplay = PianoGraph->firstmove = false;
        // The Kb Lp patterns, "Lp2" and the section "Acc" box as the window starts (Stop leaves
        // that box disabled).
        playerlinks(*mp).lpnew->setChecked(false);
        mp->sectionacc->setChecked(false);
        mp->sectionacc->setEnabled(true);
        mp->secdancemid = mp->kblpleft = mp->secfilter = false;
        mp->secdance = 0;
        mp->lastchordnote = 0;  // the incoming-note chord trigger releases nothing of an earlier test
        mp->miplyr->setCaption("Midi In Plyr");
        mp->miacc->setCaption("Midi In Trig");
        mp->trigtrig->setChecked(false);
        mp->rtrn->setChecked(false);
        for (TSpinEdit *s : {mp->tmpospin, mp->playchanspin})
            s->setValue(0);
        for (TSpinEdit *s : {mp->addmodspin, mp->addmodspin2, mp->taddspin, mp->taddspin2, mp->jazzspin,
                             mp->jazzspin2, mp->reptrigspin})
            s->setValue(1);
        mp->mispin->setValue(10);
        mp->miSpin2->setValue(10);
        mp->mispin3->setValue(8);
        mp->mispin3->setVisible(false);
        mp->timeintspin->setValue(55);
        mp->snaplab->setCaption("Snap Off");
        PianoGraph->onptchan->setChecked(false);
        PianoGraph->playtmonly->setChecked(false);
        PianoGraph->playvconly->setChecked(false);
        PianoGraph->midiinq = false;
        PianoGraph->onpointing = false;
        PianoGraph->moct = 0;
        // No range drag-selected on the keyboard: Expand takes its own upper limit.
        PianoGraph->numssetbool = false;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                keypos[pc]->shown[s] = keypos[pc]->marked[s] = false;
        ArpForm->Hide();
        resetmix();
        mainst = nullptr;
        mp->FormCreate();  // start values and the lists made at start
        for (PartNotes *p : mp->parts())
            *p = PartNotes{};  // a test starts with nothing sounding
        mp->Timer1->setInterval(22);
        mp->interv = 22;
        mp->lasttSpin = 55;
        mp->mtimercnt = 0;
        mp->lastsftim = mp->ttmp2 = 0;
        mp->ww = mp->wwtmp = mp->ww1 = mp->ww10 = 0;
        mp->mtimercnt2 = mp->mtimercnt3 = mp->mtimercntguit = 0;
        mp->arpseqtimrs = mp->acc1fltr = mp->repaddtim = mp->strumv = 0;
        mp->restarindx = 0;
        mp->f1md = mp->f2md = mp->f3mod = mp->tf1md = mp->tf2md = mp->tf3mod = 0;
        mp->f1md1 = mp->f2md1 = mp->f3mod1 = mp->tf1md1 = mp->tf2md1 = mp->tf3mod1 = false;
        for (auto *q : {&mp->mainofs, &mp->accofs, &mp->lpofs, &mp->trigofs, &mp->guitofs, &mp->sliceofs})
            q->fill(0);
        mp->repaccofs.fill(0);
        mp->timein = mp->mainpause = mp->repeatfadebool = mp->msustain = mp->rtclked = false;
        // Acc2 off, as its "On"/"Off" button starts: the next click switches it on.
        mp->ntrlon = false;
        mp->ntrlplay->setCaption("Off");
        mp->repeatbooldub = mp->repeatbooldub2 = mp->repeatboolacc = mp->repeatboolacc2 = mp->dub2 = false;
        mp->reptrigplyr = mp->reptrigplyrboth = mp->accreptrigplyr = mp->accreptrigplyrboth = false;
        mp->trigplyrdub = mp->atplyr = mp->atplyr2 = mp->realing = mp->storeplayb = mp->srtplayer2 = false;
        mp->startmidiin = mp->playbool = mp->dotimer = mp->stayslice = mp->useslicelnth = false;
        mp->midiinchans = mp->miset = 0;
        mp->chansused2 = 0;
        mp->mtspv = 0;
        mp->ctime = mp->lastctime = 0;
        mp->lastData1 = 0;
        mp->xlasttrignum = mp->lastchordnote = 0;
        mp->lasttrigchan = 0;
        mp->midiintrig = mp->mitrignat = mp->mitrignat2 = mp->miaccmid = false;
        mp->miplyronly = mp->miplyronly2 = mp->miplyrmid = false;
        mp->mitrignatvar = mp->mitrignatvar2 = false;
        mp->keyplayingmi = mp->lpmidiinarps = mp->midacc2only = false;
        mp->miacc2only = mp->miacc2only2 = mp->acc2mitrignatvar = false;
        mp->acc2mispinvar = 0;
        mp->player2ticks = 0;
        mp->refusedticks = 0;
        mp->pulsecalls.fill(0);
        mp->accnegar.fill(false);
        mp->accumset = 0;
        mp->midinset.clear();
        mp->seqplay = mp->seqovrride = false;
        mp->spslow = mp->spslowtmp = 1;
        mp->fastcnt = 0;
        mp->repeatuptoar.fill(0);
        mp->srpt2 = mp->pulsefilter = false;
        mp->midvar = mp->tvar = mp->addvar = 0;
        mp->reportederror.clear();
        miditextform->timercnt = 0;
        for (auto &s : chanon)
            s.clear();
        posbar = posbeat = postick = 0;
        storeplay = playpause = p2active = false;
    }

    // The Mix window hidden with its start state, both slicers closed.
    static void resetmix()
    {
        voiceinfo->Hide();
        for (TCheckBox *b : {voiceinfo->selchans, voiceinfo->selchans2, voiceinfo->kbacc, voiceinfo->rec,
                             voiceinfo->usekb, voiceinfo->setdistrib})
            b->setChecked(false);
        voiceinfo->mutev->setChecked(true);
        voiceinfo->none->setChecked(true);
        voiceinfo->filterlab->setCaption("Range1");
        voiceinfo->mid->setCaption("Mid");
        voiceinfo->sLabel1->setCaption("Vc");
        voiceinfo->FormCreate();
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
            f->st.stayslice = false;
            f->FormClose(nullptr);
            f->Hide();
            f->samSpin->setValue(4);
            f->atloopSpin->setValue(0);
            f->init();
            f->FormCreate();
        }
    }

    // A Main list of {time, note, on} nodes on the given channel, playing, loop length `loop`.
    void playMain(std::initializer_list<std::array<int, 3>> nodes, int loop, int chan = 1, int vol = 90)
    {
        midifpointer l = mp->mf12st;
        for (const auto &n : nodes)
            add(l, n[0], n[1], n[2] != 0, chan, vol);
        mainst = l;
        mainloop = loop;
        storeplay = true;
    }
    static midifpointer add(midifpointer l, int time, int note, bool on, int chan, int vol = 90)
    {
        midiftype v;
        v.miditime = time;
        v.midinum = static_cast<int16_t>(note);
        v.midion = on;
        v.midichan = static_cast<uint8_t>(chan);
        v.vol = static_cast<int16_t>(vol);
        v.midinote = 5;
        v.midioct = 3;
        return appendnode(l, v);
    }

    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            mp->Timer1Timer(mp->Timer1);
    }
    std::vector<Bytes> sent() { return mem->sentBytes(); }
    // Plays `n` ticks with a listener on the wire, `t` counting them: the wire hears each tick's
    // bytes, and a key sounding longer than `limit` ticks since its strike is a fault it notes.
    void listen(WireModel &wire, long &t, int n, long limit)
    {
        for (int i = 0; i < n; ++i) {
            tick();
            wire.feed(sent(), ++t);
            mem->clearSent();
            wire.checklength(t, limit);
        }
    }
    // What a handler sent, heard by the wire at tick `t`.
    void hear(WireModel &wire, long t)
    {
        wire.feed(sent(), t);
        mem->clearSent();
    }
    // Messages of n ticks, keyed by tick number (from 1); silent ticks are left out.
    std::map<int, std::vector<Bytes>> tickbytes(int n)
    {
        std::map<int, std::vector<Bytes>> m;
        auto all = perTick(n);
        for (int i = 0; i < n; ++i)
            if (!all[i].empty())
                m[i + 1] = all[i];
        return m;
    }
    // Messages sent by each of n ticks, one list per tick.
    std::vector<std::vector<Bytes>> perTick(int n)
    {
        std::vector<std::vector<Bytes>> v;
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            tick();
            v.push_back(sent());
        }
        return v;
    }

    void startRecording()
    {
        miditextform->StartresetClick(nullptr);
        mp->Timer1->setEnabled(false);
    }
    static std::vector<Row> rows()
    {
        std::vector<Row> v;
        for (recpointer p = miditextform->mr1st; p && p->link; p = p->link)
            v.push_back({p->midinum, p->midichan, p->vol, p->midion, p->miditime, p->midinote});
        return v;
    }

    Tmidiplayer *mp = nullptr;
};

inline Bytes on(int ch, int n, int v) { return {uint8_t(0x90 + ch - 1), uint8_t(n), uint8_t(v)}; }
inline Bytes off(int ch, int n) { return {uint8_t(0x80 + ch - 1), uint8_t(n), 0}; }

// What the keyboard's output sweep (newmidioutreset) sends: a note-off for notes 20..120 on
// every channel but 10, note by note.
inline std::vector<Bytes> outputsweep()
{
    std::vector<Bytes> v;
    for (int n = 20; n <= 120; ++n)
        for (int c = 1; c <= 16; ++c)
            if (c != 10)
                v.push_back(off(c, n));
    return v;
}
