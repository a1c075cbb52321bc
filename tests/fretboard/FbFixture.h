/*
 * Puts known input into the live fretboard and reads back what it did. A test shows a chord with
 * show() or loads a Main list with playMain(), calls the window's handlers through gg, then
 * compares the MIDI bytes from sent(), the rows from recorded() or the cells from flags(). Nearly
 * all the state involved is global and survives a test, so resetAll() runs both before and after
 * one; a test that changes a global not reset there has to restore it itself.
 */
#pragma once
// The fretboard on the running program, put back to its start state before each test.
#include "common/ProgramFixture.h"
#include "common/GenSwitches.h"
#include "common/FretTrigReset.h"

#include "arps/Arp.h"
#include "fretboard/FbLinks.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordLib.h"
#include "mainwindow/MainInputs.h"
#include "player2/ZPlayerUnit.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <initializer_list>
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

// The cells of the classes on all six strings, in the order of FretboardTest::flags.
inline std::vector<std::pair<int, int>> allStrings(std::initializer_list<int> pcs)
{
    std::vector<std::pair<int, int>> v;
    // The result equals flags() only when pcs is in ascending order, because flags() walks the
    // classes 1 to 12: {D, A} matches, {A, D} holds the same cells in another order.
    for (int pc : pcs)
        for (int s = 1; s <= 6; ++s)
            v.emplace_back(pc, s);
    return v;
}

inline Bytes on(int chan, int note, int vel = 80)
{
    // Channels are 1 to 16 here and 0 to 15 on the wire, so channel 4 gives 0x93. Channel 0 would
    // give 0x8F, a note-off status on channel 16.
    return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)};
}
inline Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

class FretboardTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        gg = GuitarGraph;
        mp = midiplayer;
        resetAll();
        LayoutForm->NoteOn(60, 0, 1);  // opens the port
        // The note that opened the port is in the log as well; without this clear, tests that
        // compare the whole of sent() would find it first.
        mem->clearSent();
    }
    void TearDown() override
    {
        resetAll();
        ProgramTest::TearDown();
    }

    void resetAll()
    {
        genswitch::reset();
        kb1on = false;
        zmidiplayer->pick = PickFields{};
        midiplayer->replacegroup->pick = PickFields{};
        storeplay = playpause = p2active = false;
        graphset = 0;
        graphclick = graphplay = kbfbon = false;
        arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
        letmode = true;
        useflats = false;
        fileroot = 0;
        fillNameTables();
        loaddefault();
        Generate->sharps = false;
        Generate->docopchan = true;
        // ownedMain owns the list and mainst only borrows it, so both are nulled once it is freed;
        // otherwise mainst would keep pointing at freed nodes.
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
        mp->samSpin->setValue(4);
        mp->chanset = ALLBUT10;
        mp->chansused = 0;
        mp->time2->setChecked(false);
        mp->loopfromvar = mp->looptovar = 0;
        freelist(mp->mfcop2st);  // no undo snapshot yet
        mp->mfcop2st = newlist();
        mp->cop2taken = false;
        mp->loopnumbu = 0;
        freelist(mp->gmmf1st);  // the fretboard trigger list starts empty
        mp->gmmf1st = mp->gmmf1c = newlist();
        mp->atloopSpin->setValue(0);
        mp->fretplaying->setChecked(false);
        mp->RepClick->setChecked(false);
        PianoGraph->distlist->setChecked(false);
        PianoGraph->Distarp1->setChecked(false);
        PianoGraph->setmain->setChecked(true);
        PianoGraph->tmonlyset.reset();
        PianoGraph->FormCreate();
        for (auto &s : PianoGraph->distoff)
            s.clear();
        // Distribution channels 11..15, also where "Arp/On-Pnt" loads them from.
        for (int k = 1; k <= 5; ++k)
            PianoGraph->distar3[k] = PianoGraph->ptdistar[k] = static_cast<uint8_t>(10 + k);
        Form1->Spread2->setChecked(false);
        Form1->Cal->setChecked(false);
        for (TCheckBox *b : {gg->playonmouse, gg->onptchan, gg->gplayonclick, gg->InvertNeck,
                             gg->InvertStrings})
            b->setChecked(false);
        // Unchecking playonmouse in the loop above disables onptchan as well, so it is enabled
        // only afterwards; in the other order a test could start with the box disabled.
        gg->onptchan->setEnabled(true);
        for (int s = 1; s <= 6; ++s)
            gg->strs[s]->setChecked(true);
        gg->octRadio2->setChecked(true);
        gg->InvertNeckClick(nullptr);  // standard tuning and layout
        gg->FormCreate();
        gg->gmr2set = 0;
        gg->chndx = 0;
        gg->ptr = {};
        gg->pointernotes = PartNotes{};  // each test starts with nothing of theirs sounding
        PianoGraph->chordnotes = PartNotes{};
        gg->onpt.fill(30);
        gg->trigacc2.clear();
        gg->onpointing = false;
        gg->hislistint = {};
        gg->midnumset.clear();
        fretwinlo = fretwinhi = 0;
        clearMarks(fretpos);
        // clearMarks leaves the shown flags alone, and tests use it to drop the marks while the
        // chord stays on the board, so a full reset clears shown here.
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->shown[s] = false;
        for (TArpBase *a : arps()) {
            a->Hide();
            a->ArpOn->setChecked(false);
            a->KBPnt->setChecked(false);
            a->arparcnt = 0;
            a->arprec.clear();
            a->arprectemp.clear();
            a->setloaded = 0;
        }
        // An enabled Pauserecord is taken as the sign that a test left a recording open; closing
        // the form ends it, so its rows do not run on into the next test.
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        mp->Timer1->setEnabled(false);
    }

    static std::vector<TArpBase *> arps()
    {
        // The numbers in these names do not follow the buttons: ArpF3 receives the "Arp2" load and
        // ArpF2 the "Arp3" load.
        return {ArpForm, ArpF3, ArpF2, ArpForm2, ArpF32, ArpF22};
    }

    // Shows a chord: gmr2set and a redraw that clears the old cells.
    void show(pcset s)
    {
        // The chord is set first because the redraw works from gmr2set.
        gg->gmr2set = s;
        gg->loaddriv(0);
    }

    // A playing Main list of (time, note, on, channel) nodes.
    void playMain(std::initializer_list<std::array<int, 4>> nodes, int loop)
    {
        // Call this once per test: the pointer is overwritten here, and resetAll() frees only the
        // list it holds at the end.
        ownedMain = newlist();
        for (const auto &n : nodes) {
            midiftype v;
            v.miditime = n[0];
            v.midinum = static_cast<int16_t>(n[1]);
            v.midion = n[2] != 0;
            v.midichan = static_cast<uint8_t>(n[3]);
            appendnode(ownedMain, v);
        }
        mainst = ownedMain;
        mainloop = loop;
        storeplay = true;
    }

    // The pitches of Player 1's undo snapshot.
    std::vector<int> snapshot() const
    {
        std::vector<int> v;
        // The last node, whose link is null, ends the list and carries no note, so a fresh
        // newlist() gives an empty result.
        for (midifpointer p = mp->mfcop2st; p && p->link; p = p->link)
            v.push_back(p->midinum);
        return v;
    }

    // Recording list rows appended since the start of the recording.
    std::vector<rectype> recorded() const
    {
        std::vector<rectype> v;
        // Rows are copied out, so a test can go on reading them after the recording is closed. As
        // in snapshot(), the node without a link is not data.
        for (recpointer p = miditextform->mr1st; p && p->link; p = p->link)
            v.push_back(*p);
        return v;
    }
    // The timer is stopped after the click, not before, so that it is off even if starting the
    // recording switched it on.
    void startRecording() { miditextform->StartresetClick(nullptr); mp->Timer1->setEnabled(false); }

    std::vector<Bytes> sent() { return mem->sentBytes(); }

    // One recording row: on/off, pitch class, string, note, velocity, channel.
    struct Row {
        bool on;
        // Here oct is the string number, compared with midioct, and note is the pitch class:
        // {true, D, 2, 62, 90, 5} is D on string 2, MIDI note 62.
        int note, oct, num, vol, chan;
    };
    static void expectRow(const rectype &r, const Row &e, const std::string &what)
    {
        EXPECT_EQ(r.midion, e.on) << what;
        EXPECT_EQ(r.midinote, e.note) << what;
        EXPECT_EQ(r.midioct, e.oct) << what;
        EXPECT_EQ(r.midinum, e.num) << what;
        EXPECT_EQ(r.vol, e.vol) << what;
        EXPECT_EQ(r.midichan, e.chan) << what;
    }

    // Cells with the flag set: {pitch class, string} in order pc 1..12, string 1..6.
    static std::vector<std::pair<int, int>> flags(bool marked)
    {
        std::vector<std::pair<int, int>> v;
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                if (marked ? fretpos[pc]->marked[s] : fretpos[pc]->shown[s])
                    v.emplace_back(pc, s);
        return v;
    }
    // Window coordinates of the middle of a cell's drawn box.
    static std::pair<int, int> cellPoint(int pc, int s)
    {
        // The offsets lead from the cell's stored position into its box: x 450, D on string 1 at
        // "L", gives 498.
        return {fretpos[pc]->pos[s].x + 48, fretpos[pc]->pos[s].y + 25};
    }

    // gg and mp are borrowed from the program and set in SetUp(); of these three pointers only
    // ownedMain is freed by the fixture.
    TGuitarGraph *gg = nullptr;
    Tmidiplayer *mp = nullptr;
    midifpointer ownedMain = nullptr;
};
