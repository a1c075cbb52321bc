// The cycling effects acting on their cycles, the rests, the Expand walk and the octave cycle in
// the running step, and the Arp2/Arp3 differences of the step, as MIDI bytes and window state.
#include "ArpFixture.h"

#include "arps/ArpCore.h"

using Msgs = std::vector<Bytes>;

class EffectTest : public ArpTest {
protected:
    TArpBase *w = nullptr;
    // "1 2 3" without "<-->": three steps per cycle, note length 1.
    void start(TArpBase *win, std::initializer_list<int> notes = {60, 64, 67})
    {
        w = win;
        w->cycleback->setChecked(false);
        w->nlSpin1->setValue(1);
        load(w, notes);
    }
    // Sets an effect row's code by checking its boxes.
    void setcode(int row, int code)
    {
        for (int b = 1; b <= 3; ++b)
            w->effbox[row][b]->setChecked((code / arpcore::digitOfBox(b)) % 10 == 1);
    }
    // Steps until n cycles have started; calls `atstart` after each cycle's first step and
    // returns the note-ons of each cycle.
    std::vector<int> cycles(int n, const std::function<void()> &atstart = {})
    {
        std::vector<int> ons;
        for (int guard = 0; guard < 400; ++guard) {
            mem->clearSent();
            w->ArpTimer1Timer(nullptr);
            if (w->timnum == 1) {
                ons.push_back(0);
                if (atstart)
                    atstart();
            }
            for (const Bytes &b : sent())
                if (!ons.empty() && (b[0] & 0xF0) == 0x90)
                    ++ons.back();
            if (int(ons.size()) == n && w->timnum == 0)
                break;
        }
        return ons;
    }
    // One letter per step: 'o' a note sounded, '-' nothing did.
    std::string stepsOn(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i) {
            mem->clearSent();
            w->ArpTimer1Timer(nullptr);
            bool on = false;
            for (const Bytes &b : sent())
                on = on || (b[0] & 0xF0) == 0x90;
            s += on ? 'o' : '-';
        }
        return s;
    }
};

TEST_F(EffectTest, MuteCodesSilenceTheirCycles)
{
    struct Row {
        int code;
        std::vector<int> ons;
    };
    // The first cycle after a load is never shut off.
    const Row rows[] = {
        {2000, {3, 3, 3, 3, 3, 3, 3, 3, 3}}, {2100, {3, 0, 3, 0, 3, 0, 3, 0, 3}},
        {2001, {3, 3, 3, 3, 0, 3, 3, 3, 3}}, {2010, {3, 3, 0, 3, 3, 0, 3, 3, 0}},
        {2101, {3, 0, 3, 3, 3, 0, 0, 0, 3}},
    };
    for (const Row &r : rows) {
        resetArps();
        start(ArpForm);
        setcode(TArpBase::rowMute, r.code);
        EXPECT_EQ(w->swmte, r.code);
        EXPECT_EQ(cycles(9), r.ons) << r.code;
    }
}

TEST_F(EffectTest, TempoDelayMergeZAndOverlayFollowTheirCodes)
{
    start(ArpForm);
    // Tempo 2101: three cycles one tick faster, three at the chosen rate ("Tempo2": slower).
    setcode(TArpBase::rowTempo, 2101);
    std::vector<int> tempo;
    cycles(9, [&] { tempo.push_back(w->arptempoval); });
    EXPECT_EQ(tempo, (std::vector<int>{7, 7, 8, 8, 8, 7, 7, 7, 8}));
    w->arptempoMouseUp(nullptr, mbRight, {}, 0, 0);
    EXPECT_EQ(w->arptempo->Caption(), "Tempo2");
    tempo.clear();
    cycles(3, [&] { tempo.push_back(w->arptempoval); });
    EXPECT_EQ(tempo, (std::vector<int>{9, 9, 7})) << "counters 10, 11, 12";
    setcode(TArpBase::rowTempo, 2000);
    EXPECT_EQ(w->arptempoval, 8) << "the last box off: 50 - the tempo spin";

    // Delay 2100: the window's phase in the player goes 1 on hit cycles.
    resetArps();
    start(ArpForm);
    setcode(TArpBase::rowDelay, 2100);
    std::vector<int> phase;
    cycles(4, [&] { phase.push_back(mp->f1md * 10 + mp->f1md1); });
    EXPECT_EQ(phase, (std::vector<int>{0, 11, 0, 11}));

    // Merge 2100 around the user's 3 and interrupt 2: they take turns.
    resetArps();
    start(ArpForm);
    w->rst2Spin->setValue(3);
    w->rstchSpin->setValue(2);
    setcode(TArpBase::rowMerge, 2100);
    std::vector<int> merge;
    cycles(4, [&] { merge.push_back(w->rst2Spin->Value() * 10 + w->rstchSpin->Value()); });
    EXPECT_EQ(merge, (std::vector<int>{30, 12, 30, 12}));
    EXPECT_EQ(w->rststmp, 3) << "the user's values stay";
    EXPECT_EQ(w->rststmp2, 2);

    // Z 2010 on "<-->" (the Sync Arps' default target): checked on hit cycles.
    resetArps();
    start(ArpForm);
    w->swzz = 2010;
    std::vector<int> z;
    cycles(6, [&] { z.push_back(w->cycleback->Checked()); });
    EXPECT_EQ(z, (std::vector<int>{0, 0, 1, 0, 0, 1}));

    // Overlay 2100 moves the shuffle spin between its widths, only under a switching mode.
    resetArps();
    start(ArpForm);
    w->swshift->setValue(1);
    EXPECT_EQ(w->swlo, 1);
    EXPECT_EQ(w->swhi, 2);
    setcode(TArpBase::rowOverlay, 2100);
    std::vector<int> shift;
    cycles(3, [&] { shift.push_back(w->swshift->Value()); });
    EXPECT_EQ(shift, (std::vector<int>{1, 1, 1})) << "no switching mode: untouched";
    mp->swarpflag = true;
    shift.clear();
    cycles(4, [&] { shift.push_back(w->swshift->Value()); });
    EXPECT_EQ(shift, (std::vector<int>{2, 1, 2, 1})) << "counters 4..7";
    EXPECT_EQ(w->swlo, 1) << "the step's own changes keep the widths";
    EXPECT_EQ(w->swhi, 2);
}

TEST_F(EffectTest, OverlayRestBeforeEachHitCycle)
{
    start(ArpForm);
    mp->swarpflag = true;
    syncarps->arp1rest->setChecked(true);
    w->swtm = 2100;
    // Cycles of three; the cycle whose Overlay counter hits is preceded by one rest.
    EXPECT_EQ(stepsOn(12), "ooo-oooooo-o");
    w->skipbool = false;  // the other way round: rests before the non-hit cycles
    EXPECT_EQ(stepsOn(8), "oo-ooooo");
}

TEST_F(EffectTest, RestBoxesWithAndWithoutACode)
{
    // "1 . . 5" with five notes: five played steps per cycle; boxes 3 and 5 checked.
    w = ArpForm;
    w->cycleback->setChecked(false);
    w->pattern(12345)->setChecked(true);
    w->nlSpin1->setValue(1);
    load(w, {60, 62, 64, 65, 67});
    w->rests[3]->setChecked(true);
    w->rests[5]->setChecked(true);
    EXPECT_EQ(stepsOn(14), "oo-o-oooo-o-oo") << "the third and fifth steps, rests counted";
    // With 2010 only every third cycle rests, and only at its first checked box.
    resetArps();
    w->cycleback->setChecked(false);
    w->pattern(12345)->setChecked(true);
    w->nlSpin1->setValue(1);
    load(w, {60, 62, 64, 65, 67});
    w->rests[3]->setChecked(true);
    w->rests[5]->setChecked(true);
    syncarps->restbx[1][2]->setChecked(true);
    EXPECT_EQ(w->swrr, 2010);
    EXPECT_EQ(stepsOn(16), "oooooooooooo-ooo");
}

TEST_F(EffectTest, ExpandMovesTheNotesOntoTheAllowedOnes)
{
    start(ArpForm);
    for (int n = 36; n <= 96; ++n)
        if (pcHas(classes({C, D, E, F, G, A, B}), noteClass(n)))
            w->vcset.add(n);
    w->expand->setChecked(true);
    // Walks by turns up and down (map factor 2.7): each note moves to the next scale note.
    EXPECT_EQ(steps(w, 5), (Msgs{on(1, 62), off(1, 62), on(1, 62), off(1, 62), on(1, 69),
                                 off(1, 69), on(1, 60), off(1, 60), on(1, 64)}));
    EXPECT_EQ(w->arprec[0].arpnotes, 60);
    EXPECT_EQ(w->arprec[1].arpnotes, 64);
    EXPECT_EQ(w->arprec[2].arpnotes, 69);
    // An empty allowed set walks nothing.
    w->vcset.clear();
    EXPECT_EQ(steps(w, 1), (Msgs{off(1, 64), on(1, 69)}));
}

// With the keyboard's note set in use the walk is bounded by the player's range: a walk that
// runs past a bound ends on it.
TEST_F(EffectTest, ExpandWithTheKeyboardsNoteSetEndsOnThePlayersBounds)
{
    start(ArpForm);
    w->vcset.add(100);  // nothing allowed inside the range
    w->expand->setChecked(true);
    pg->numssetbool = true;
    mp->lownset = 55;
    mp->highnset = 87;
    // Up from 60 past 87, then down from 64 past 55 (map factor 2.7 from 0.59).
    EXPECT_EQ(steps(w, 2), (Msgs{on(1, 87), off(1, 87), on(1, 55)}));
    EXPECT_EQ(w->arprec[0].arpnotes, 87);
    EXPECT_EQ(w->arprec[1].arpnotes, 55);
    pg->numssetbool = false;
    mp->lownset = 0;
}

TEST_F(EffectTest, OctCyclesTheChordOverTheMenuList)
{
    start(ArpForm);
    w->Octave->setChecked(true);
    EXPECT_EQ(w->octs[2], -12);
    std::vector<int> first;
    cycles(4, [&] { first.push_back(sent().back()[1]); });
    EXPECT_EQ(first, (std::vector<int>{48, 60, 48, 60})) << "an octave lower, unchanged, ...";
    // 2nd cycle High, 3rd Low: +12, -12, 0, ...
    w->octaveItemClick(2, 3);
    w->octaveItemClick(3, 1);
    load(w, {60, 64, 67});
    first.clear();
    cycles(4, [&] { first.push_back(sent().back()[1]); });
    EXPECT_EQ(first, (std::vector<int>{72, 48, 60, 72}));
    // offmidi releases every octave of the list.
    for (int n : {48, 52, 55, 60, 64, 67, 72, 76, 79})
        w->notes.mark(n, w->arpgchn);
    mem->clearSent();
    w->offmidi();
    EXPECT_EQ(sent().size(), 9u);
    // Unchecking: offset 0 at once.
    w->Octave->setChecked(false);
    EXPECT_EQ(w->oct, 0);
}

TEST_F(EffectTest, Arp2AndArp3StepDifferences)
{
    // Sweep: Arp3 needs no rhythm decision.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF2)}) {
        start(win);
        w->rests[1]->setChecked(true);
        w->grdo = false;
        w->arp1ofs[1] = int16_t(w->arpgchn * 1000 + 50);
        w->notes.mark(50, w->arpgchn);
        mem->clearSent();
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(sent(), win == ArpF2 ? Msgs{off(3, 50)} : Msgs{}) << win->Name();
        resetArps();
    }
    // "Midi In Plyr" on the window's channel: Arp2 still sends its sweep's note-offs.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        start(win);
        mp->miplyr->setChecked(true);
        mp->midiinchans = chanset32{1} << w->arpgchn;
        w->arp1ofs[1] = int16_t(w->arpgchn * 1000 + 50);
        if (win == ArpF3)
            w->notes.mark(50, w->arpgchn);  // Arp2 struck it; Arp1's entry is none of its own
        w->grdo = true;
        mem->clearSent();
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(sent(), win == ArpF3 ? Msgs{off(2, 50)} : Msgs{}) << win->Name();
        resetArps();
    }
    // Legato release: the first strike needs none (nothing sounds yet), with Arp2's "Trig Plyr"
    // flag set or not; a held note is always ended before it is struck again.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        start(win);
        w->nlSpin1->setMinValue(0);  // the legato mode, below the spin's designed range
        w->nlSpin1->setValue(0);
        mp->arptrigplyr = mp->arptrigplyr3 = true;
        w->trigplyrspin->setValue(0);
        mem->clearSent();
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(sent().size(), 1u) << win->Name();
        resetArps();
    }
    // The player's queue, the take flags and Store Real Time's count: Arp1 only.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        start(win);
        mp->timein = true;
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(mp->mainofs[1] != 0, win == ArpForm) << win->Name();
        resetArps();
    }
    // Silenced Arp3 takes no note-off slot; Arp1 does.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF2)}) {
        start(win);
        w->shutoff = true;
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(w->arp1ofs[1] != 0, win == ArpForm) << win->Name();
        resetArps();
    }
    // Keyboard "Trig" while Repeat Count runs: Arp2 triggers, Arp1 does not.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        start(win);
        pg->onptchan->setChecked(true);
        pg->onpointing = true;
        mp->repeatbool = true;
        mp->pulsecalls.fill(0);
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(mp->pulsecalls[1], win == ArpF3 ? 1u : 0u) << win->Name();
        pg->onptchan->setChecked(false);
        resetArps();
    }
    // The rhythm interrupt's phase: Arp2 always, Arp1 only with its spin above 0.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpForm), static_cast<TArpBase *>(ArpF3)}) {
        start(win);
        w->lastsel = 1;
        w->ngp = 3;
        w->ArpTimer1Timer(nullptr);
        EXPECT_EQ(mp->*(w->tr.phase), win == ArpF3 ? 3 : 0) << win->Name();
        resetArps();
    }
    // Expand restore from the pitch with the octave offset: the record climbs by the offset,
    // and a note above 127 is not sent.
    start(ArpF3, {100});
    w->octs[1] = 12;
    load(w, {100});
    w->vcset.add(20);  // nothing reachable: every walk restores
    w->expand->setChecked(true);
    EXPECT_EQ(steps(w, 1), (Msgs{on(2, 124)}));
    EXPECT_EQ(w->arprec[0].arpnotes, 112);
    EXPECT_EQ(steps(w, 1), (Msgs{off(2, 124)})) << "124 + 12 is no MIDI note";
    EXPECT_EQ(w->arprec[0].arpnotes, 124);
}

TEST_F(EffectTest, GateDivisorFromThePlayerNeverBelowOne)
{
    // The player's terms make Arp2's divisor 2 - 2 + 0 = 0: it counts as 1, every step passes.
    // Arp1 takes its own terms (divisor 2) and never meets the remainder 2.
    for (TArpBase *win : {static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpForm)}) {
        start(win);
        w->PlayerFilters->setChecked(true);
        mp->jazzarp = true;
        mp->trigslowplr = 2;
        mp->mtrigslowt = -2;
        mp->trigslowrem = 2;
        std::string s;
        for (int t = 1; t <= 4; ++t) {
            mp->arpseqtim = t;
            mem->clearSent();
            w->ArpTimer1Timer(nullptr);
            bool on = false;
            for (const Bytes &b : sent())
                on = on || (b[0] & 0xF0) == 0x90;
            s += on ? 'o' : '-';
        }
        EXPECT_EQ(s, win == ArpF3 ? "oooo" : "----") << win->Name();
        mp->mtrigslowt = 0;
        resetArps();
    }
}
