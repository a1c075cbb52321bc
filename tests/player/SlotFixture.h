/*
 * Builds the playing, stored and recorded states that player tests start from, and reads them back
 * as plain values. A test fills a slot from a vector of events, can make that slot the Main list,
 * and compares the result through the same event type. Recorded rows and MIDI input go in through
 * helpers of their own. Much of the state is global or belongs to long-lived forms, so it is put
 * back both before and after each test.
 */
#pragma once
// Player 1 with its store slots, Export Record and the file player's buttons back at rest.
#include "editors/voiceinfoUnit.h"
#include "PlayerFixture.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Equality covers all five fields, so an expected {4, 60, false} matches only channel 1 and
// velocity 90, for a note-off too.
struct Ev {
    int time, note;
    bool on;
    int chan = 1, vol = 90;
    bool operator==(const Ev &) const = default;
};

inline std::ostream &operator<<(std::ostream &o, const Ev &e)
{
    return o << "{t" << e.time << " n" << e.note << (e.on ? " on" : " off") << " ch" << e.chan << " v" << e.vol
             << "}";
}

class SlotTest : public PlayerTest {
protected:
    void SetUp() override
    {
        // The base goes first because restUi works through the player and its forms; the sent
        // bytes are cleared last so that none from the reset count in a test.
        PlayerTest::SetUp();
        restUi();
        mem->clearSent();
    }
    void TearDown() override
    {
        // Runs before the base teardown, while the player can still be used.
        restUi();
        PlayerTest::TearDown();
    }

    void restUi()
    {
        // The captions tell whether a click is needed. Both clicks come before the assignments
        // below, so the rest values win over whatever the handlers set.
        if (mp->Store1->Caption() == "41")
            mp->butturnClick(nullptr);
        if (mp->Store18->Caption() == "61")
            mp->butturn2Click(nullptr);
        mp->realing = false;
        mp->clip->setChecked(false);
        mp->LinearStore->setChecked(false);
        mp->resetplay->setChecked(true);
        mp->time2->setChecked(false);
        mp->cliplength->setValue(64);
        mp->samSpin->setValue(4);
        mp->atloopSpin->setValue(0);
        for (int i = 1; i <= 16; ++i)
            for (TButton *b : {mp->storebuts[i], mp->playbuts[i]}) {
                b->Font().setStyle(TFontStyles{});
                b->Font().setName("MS Sans Serif");
            }
        for (int i = 1; i <= 16; ++i)
            mp->playbuts[i]->setCaption(i == 1 ? "P" : "");
        // These buttons are indexed by slot number, 18 to 33; 17 is in neither row, and its
        // loopnums entry holds the Acc's length.
        for (int i = 18; i <= 33; ++i)
            mp->bankplaybuts[i]->setCaption("");
        mp->lasTsButton = mp->playstored1;
        mp->Stop->setEnabled(false);
        mp->Playfile->setCaption("Play");
        mp->Label3->setCaption("Store1-");
        mp->Label4->setCaption("Play1-");
        mp->Label14->setCaption("Store2-");
        mp->Label15->setCaption("Play2-");
        for (TLabel *l : {mp->Label3, mp->Label14})
            l->Font().setColor(clWindowText);
        Form1->Defain->setChecked(false);
        PianoGraph->acctrig->setChecked(false);
        PianoGraph->onptchan->setChecked(false);
        PianoGraph->rec->setChecked(false);
        miditextform->multit->setChecked(false);
        miditextform->Startreset->setEnabled(true);
        miditextform->Stoprecord->setEnabled(false);
        miditextform->numtracks = 0;
        mp->divsn = mp->sngdivsn = 192;
        mp->bpm = mp->sngbpm = 4;
        mp->fvar = mp->sngfvar = 24;
        mp->Openmiditext.fileName.clear();
        mp->tmoffset = 0;
        mp->ntrlon = false;
        mp->chanset3 = 0;
        voiceinfo->mixchns = voiceinfo->mixchns2 = 0;
        mp->clkover17 = mp->plydn = mp->midcliped = mp->keepntrlon = false;
        mp->wwtmp = mp->ww10 = 0;
        arp1run = arp2run = arp3run = false;
        freereclist(miditextform->mr1st);
        // All three pointers take the new node, since one left behind would point into the freed
        // rows.
        miditextform->mr1st = miditextform->mr1c = miditextform->mr1n = newrecnode();
    }

    // A new list of events.
    static midifpointer list(const std::vector<Ev> &evs)
    {
        midifpointer l = newlist();
        for (const Ev &e : evs)
            add(l, e.time, e.note, e.on, e.chan, e.vol);
        return l;
    }
    // The node without a link ends the walk and is not reported.
    static std::vector<Ev> events(midifpointer l)
    {
        std::vector<Ev> v;
        for (; l && l->link; l = l->link)
            v.push_back({l->miditime, l->midinum, l->midion, l->midichan, l->vol});
        return v;
    }
    // Puts a list into slot n as a stored slot with loop length `loop`.
    void putslot(int n, const std::vector<Ev> &evs, int loop)
    {
        midifpointer &h = mp->slothead(n);
        // A list still playing as Main is kept, or mainst would point to freed nodes: after
        // putslot(3) and playing(3), another putslot(3) leaves the old list playing.
        if (h != mainst && h)
            freelist(h);
        h = list(evs);
        // The cursor must move to the new list's last node, as the old one may just have been
        // freed.
        mp->slotcursor(n) = lastnode(h);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = loop;
    }
    // Plays slot n as the Main list (without any button).
    void playing(int n)
    {
        // Main shares the slot's nodes instead of copying them, so the slot needs its list and
        // loop length first.
        mainst = mainc = mp->slothead(n);
        mainloop = mp->loopnums[n];
        mp->buttnon = static_cast<int16_t>(n);
        storeplay = true;
    }
    // One recorded row at the recording clock t.
    static void rec(unsigned t, int note, bool on, int chan = 1, int vol = 90)
    {
        // The row is given no time here, so the clock is set before the append; it wraps at 16
        // bits, 65537 becoming 1.
        miditextform->timercnt = static_cast<uint16_t>(t);
        rectype r;
        r.midinum = static_cast<uint8_t>(note);
        r.midion = on;
        r.midichan = static_cast<uint8_t>(chan);
        // A note-off is written with velocity 0 whatever `vol` says.
        r.vol = static_cast<uint8_t>(on ? vol : 0);
        r.midinote = 0;
        miditextform->appendrow(r);
    }
    // MIDI input as the device layer hands it to the program, handled before the call returns.
    void send(std::initializer_list<uint8_t> m)
    {
        mem->injectInput(m);
        processEvents();
    }
    // n clock messages from outside.
    void clocks(int n)
    {
        for (int i = 0; i < n; ++i)
            mem->injectInput({0xF8});
        processEvents();
    }
    static int reccount()
    {
        int n = 0;
        for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
            ++n;
        return n;
    }
};
