#pragma once
// Player 2 on the running program, put back to its start state before each test.
#include "player/PlayerFixture.h"
#include "common/GridReset.h"

#include "arps/ArpWindow.h"

#include "fretboard/Guitgraph.h"
#include "player2/ZPlayerUnit.h"

#include <string>

struct Ev {
    int time, note;
    bool on;
    int chan = 1, vol = 90;
};

// A node of a slot list as the tests compare it.
struct P2Node {
    int time, note;
    bool on;
    int chan;
    bool operator==(const P2Node &) const = default;
};

class P2Test : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        zp = zmidiplayer;
        reset2();
        mem->clearSent();
    }
    void TearDown() override
    {
        reset2();
        PlayerTest::TearDown();
    }
    void reset2()
    {
        resetgrid();
        zp->takestatus->setCaption("");  // a refused take is told until the next store
        if (zp->Store1->Caption() == "41")
            page(zp->row1, updUp);
        if (zp->Store18->Caption() == "61")
            page(zp->rrow2, updUp);
        for (TButton *b : zp->playbut)
            if (b)
                b->setCaption("");
        for (TButton *b : zp->storebut)
            if (b)
                b->Font().setStyle(TFontStyles{});
        zp->lasTsButton = nullptr;
        zp->realing = false;
        zp->LinearStore->setChecked(false);
        zp->StayAtLp->setChecked(false);
        zp->playchanSpin->setValue(0);
        zp->keyplaying->setChecked(false);
        zp->repeatbool = false;
        storeplay = playpause = false;
        for (int t = 1; t <= 73; ++t) {
            p2slotrec &s = zp->slotrecs[t];
            if (s.st && s.st != mainst)
                freelist(s.st);
            else if (s.st)
                zp->retired.push_back(s.st);
            s = p2slotrec{};
        }
        zp->loopnumarp = -1;
        zp->notes = PartNotes{};  // a test before left its marks; the port is new
        zp->FormCreate();
        zp->setmain(zp->startmain);
        zp->stepsrun = 0;
        zp->ww10 = zp->wwtmp = 0;
        zp->Label3->setCaption("Store1-");
        zp->Label4->setCaption("Play1-");
        zp->Label14->setCaption("Store2-");
        zp->Label15->setCaption("Play2-");
        arp1run = arp2run = arp3run = false;
        for (int i = 1; i <= 3; ++i)
            arpwin::resetWindow(arpwindow(i));
        ArpForm->gooo2 = false;
        zp->secondloop = 0;
        zp->f1md = zp->f2md = zp->f3mod = 0;
        p2play = false;
        PianoGraph->setmain->setChecked(true);
    }
    static void page(TUpDown *u, TUpDownDirection d)
    {
        bool allow = true;
        u->OnChangingEx(u, allow, 0, d);
    }
    // Fills slot `tag` with the events and loop length, as a finished store would.
    void fill(int tag, std::initializer_list<Ev> evs, int loop)
    {
        midifpointer l = newlist();
        for (const Ev &e : evs)
            add(l, e.time, e.note, e.on, e.chan, e.vol);
        zp->slotrecs[tag].st = l;
        zp->slotrecs[tag].c = lastnode(l);
        zp->slotrecs[tag].saved = true;
        zp->loopnums[tag] = static_cast<uint16_t>(loop);
    }
    // Plays slot `tag` through its play button (click, then left mouse-up).
    void play(int tag)
    {
        TButton *b = button(zp->playbut, tag);
        b->Click();
        zp->playstored1MouseUp(b, mbLeft, TShiftState{}, 0, 0);
    }
    void store(int tag) { button(zp->storebut, tag)->Click(); }
    static TButton *button(ArrayR<TButton *, 1, 33> &row, int tag)
    {
        for (TButton *b : row)
            if (b && b->Tag() == tag)
                return b;
        return nullptr;
    }
    using Node = P2Node;
    static std::vector<Node> nodes(midifpointer l)
    {
        std::vector<Node> v;
        for (; l && l->link; l = l->link)
            v.push_back({l->miditime, l->midinum, l->midion, l->midichan});
        return v;
    }
    // Each tick's messages, for n ticks of Player 1's timer.
    std::vector<std::vector<Bytes>> p2ticks(int n) { return perTick(n); }

    Tzmidiplayer *zp = nullptr;
};

inline std::ostream &operator<<(std::ostream &o, const P2Node &n)
{
    return o << "{t" << n.time << " n" << n.note << (n.on ? " on" : " off") << " ch" << n.chan << "}";
}
