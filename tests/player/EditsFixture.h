/*
 * Puts the player in a known state for loop edits and gives tests the means to compare the result.
 * A test builds its loop with play, runs an edit, then reads the stored notes back through list as
 * plain E values. CopyEdits adds an empty copy list and section bounds on top of that state.
 */
#pragma once
// Player 1 with a small loop playing, for the loop edit tests.
#include "PlayerFixture.h"

#include "generator/Unit2.h"

// Velocity is not held, so two lists that differ only in it compare equal.
struct E {
    int t, num;
    bool on;
    int ch = 1;
    bool operator==(const E &) const = default;
};
inline std::ostream &operator<<(std::ostream &o, const E &e)
{
    return o << "{t" << e.t << " n" << e.num << (e.on ? " on" : " off") << " ch" << e.ch << "}";
}

class Edits : public PlayerTest {
protected:
    void SetUp() override
    {
        // Must run first: the base reset writes some of the same fields, such as samSpin.
        PlayerTest::SetUp();
        PianoGraph->setmain->setChecked(true);
        Form1->Defain->setChecked(false);
        mp->redo->setChecked(true);
        mp->Stretch->setChecked(false);
        for (TCheckBox *b : {mp->sto, mp->bylp, mp->swing, mp->expand, mp->morethan, mp->dovrlap, mp->trigchange})
            b->setChecked(false);
        mp->atloopSpin->setValue(0);
        mp->samSpin->setValue(4);
        mp->DurSpin->setValue(3);
        mp->chnlength = true;
        mp->loopnumbu = mp->sloopnumbu = 0;
        mp->timesftlast = mp->notesftlast = 0;
        mp->zeromidused = false;
        mp->chanset = ALLBUT10;
        mp->buttnon = 1;
        selfilter = false;
    }
    void TearDown() override
    {
        Form1->Defain->setChecked(false);
        mp->buttonhold.reset();
        PlayerTest::TearDown();
    }
    static std::vector<E> list(midifpointer head)
    {
        // The closing node, whose link is null, is not a note and is left out.
        std::vector<E> v;
        for (midifpointer p = head; p && p->link; p = p->link)
            v.push_back({p->miditime, p->midinum, p->midion, p->midichan});
        return v;
    }
    // The output reset every edit sends: the port's reset, then the keyboard view's sweep.
    std::vector<Bytes> resetBlock()
    {
        // Really sends a reset to learn its bytes, and empties the sent log before and after, so
        // read an edit's own output first.
        mem->clearSent();
        LayoutForm->midiOutReset();
        std::vector<Bytes> v = sent();
        for (int note = 20; note <= 120; ++note)
            for (int chan = 1; chan <= 16; ++chan)
                if (chan != 10)
                    v.push_back(off(chan, note));
        mem->clearSent();
        return v;
    }
    // Nodes are appended to what mf12st already holds, in the order given.
    void play(std::initializer_list<E> nodes, int loop)
    {
        midifpointer l = mp->mf12st;
        for (const E &e : nodes)
            add(l, e.t, e.num, e.on, e.ch);
        mainst = l;
        mainloop = loop;
        // A loop of 16 gives 16 / 4 + 1 = 5.
        mp->numinloop = static_cast<uint16_t>(loop / 4 + 1);
        mp->loopnums[1] = loop;
        storeplay = true;
        mp->Timer1->setEnabled(true);
    }
};

class CopyEdits : public Edits {
protected:
    void SetUp() override
    {
        Edits::SetUp();
        mp->playchanspin->setValue(0);
        mp->targetchan->setValue(1);
        mp->taddspin->setValue(1);
        mp->copytoused = false;
        mp->msustain = false;
        mp->lastl = 1;
        mp->chansused = ALLBUT10;
        // Frees the previous list before its only pointer here is overwritten.
        freelist(mp->mfcopst);
        mp->mfcopst = newlist();
    }
    void section(int n, int32_t from, int32_t to)
    {
        // The bounds are taken as given, neither derived from n nor checked against the loop
        // length.
        mp->atloopSpin->setValue(n);
        mp->loopfromvar = from;
        mp->looptovar = to;
    }
};

