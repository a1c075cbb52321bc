#pragma once
// The arpeggiator windows on the running program, each test from the same start: no window
// running, creation defaults in the controls the tests use, the player's arpeggiator fields at
// their start values.
#include "keyboard/KbFixture.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "arps/ArpWindow.h"
#include "common/WireModel.h"

#include <map>
#include <utility>
#include <vector>

inline Bytes on(int chan, int note, int vel = 60) { return {uint8_t(0x90 + chan - 1), uint8_t(note), uint8_t(vel)}; }
inline Bytes off(int chan, int note) { return {uint8_t(0x80 + chan - 1), uint8_t(note), 0}; }

// The notes a message stream leaves sounding, as (channel, note) in rising order: note-ons
// without a later note-off (an all-notes-off ends none: each window ends its own notes).
inline std::vector<WireModel::Key> leftSounding(const std::vector<Bytes> &msgs)
{
    return WireModel(msgs, WireModel::EndsNothing).soundingkeys();
}

class ArpTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        resetArps();
        PartNotes::forgetall();  // each test starts with nothing sounding, whatever the last one left
        mem->clearSent();
    }
    void TearDown() override
    {
        resetArps();
        KeyboardTest::TearDown();
    }

    static void resetWindow(TArpBase *w) { arpwin::resetWindow(w); }

    void resetArps()
    {
        // The Sync Arps boxes first: their handlers reach into the windows reset below.
        for (TSyncBase *s : {static_cast<TSyncBase *>(syncarps), static_cast<TSyncBase *>(syncarpsalt)}) {
            for (int i = 1; i <= 3; ++i)
                s->TrackBar[i]->setPosition(5);
            s->lastx = 0;
            for (int i = 1; i <= 3; ++i) {
                for (int k = 1; k <= 3; ++k) {
                    s->restbx[i][k]->setChecked(false);
                    s->zbx[i][k]->setChecked(false);
                }
                s->restbox(i)->setChecked(false);
            }
            s->ovly->setChecked(true);
        }
        pg->Distarp1->setChecked(false);
        pg->lstdn = false;
        pg->onpointing = pg->qonpointing = false;
        pg->alt1 = pg->alt2 = pg->alt3 = false;
        for (TButton *b : {pg->arp1play, pg->arp2play, pg->playarp2})
            b->Font().setStyle(TFontStyles{});
        for (int i = 1; i <= 6; ++i)
            resetWindow(arpwindow(i));
        arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
        for (TSyncBase *s : {static_cast<TSyncBase *>(syncarps), static_cast<TSyncBase *>(syncarpsalt)}) {
            for (TSpinEdit *sp : {s->arp1chan, s->arp2chan, s->arp3chan})
                sp->setValue(0);
            s->Hide();
        }
        mp->arpseqtim = mp->lastarpseqtim = 0;
        mp->mainsftim = 0;
        mp->mtimercnt = 0;
        mp->atplyr = mp->atplyr2 = mp->arptrigplyr = mp->arptrigplyr2 = mp->arptrigplyr3 = false;
        mp->jazzarp = mp->repeatbool = mp->repeatbooldub = mp->repeatbooldub2 = false;
        mp->lpmidiinarps = mp->timein = mp->arp1played = mp->secondloopovrd = mp->seclpovrd = false;
        mp->swarp1 = mp->swarp2 = mp->swarp3 = mp->swarp4 = mp->swarp5 = mp->swarp6 = mp->swarp7 =
            mp->swarp77 = mp->swarp8 = mp->swarp88 = mp->swarp888 = mp->swarp8888 = mp->swarp88888 = false;
        mp->tswarp5 = mp->tswarp6 = mp->tswarp7 = mp->tswarp77 = false;
        mp->swarpflag = mp->swtoalt = mp->arp1dn = mp->arp12dn = mp->arpedit = false;
        mp->dooarps = mp->dooarps2 = false;
        mp->arprot[0] = {};
        mp->arprot[1] = {};
        mp->taddcnt = 0;
        mp->tadd = 1;
        mp->splrarp = 2;
        mp->taddspin->setValue(1);
        mp->addmodspin->setValue(1);
        mp->mainsfv = 2;
        mp->lastsftim = 0;
        mp->pulsecalls.fill(0);
        mp->mainofs.fill(0);
        mp->arpaccumset = 0;
        mp->trigslowplr = 1;
        mp->trigslowset = 0;
        mp->trigslowrem = 0;
        mp->mos = 0;
        mp->swgbplr = mp->srpt2plr = false;
        mp->f1md = mp->f2md = mp->f3mod = mp->tf1md = mp->tf2md = mp->tf3mod = 0;
        mp->secondloop = 0;
        mp->storebox1 = mp->storebox2 = mp->storebox3 = 0;
        mp->storebox12 = mp->storebox22 = mp->storebox32 = -2;
        mp->f1md1 = mp->f2md1 = mp->f3mod1 = false;
        mp->secondloopovrd = false;
        for (TCheckBox *b : {mp->ChanRepeat, mp->chanrepeat2, mp->miplyr, mp->LinearStore})
            b->setChecked(false);
        mp->reptrigspin->setVisible(false);
        mp->repaccspin->setVisible(false);
        mp->midiinchans = 0;
        pg->tmonlyset.reset();
        mainloop = 0;
        p2play = false;
        mp->Timer1->setEnabled(false);
    }

    static void load(TArpBase *w, std::initializer_list<int> notes) { arpwin::load(w, notes); }

    // Steps the window n times and returns what was sent.
    std::vector<Bytes> steps(TArpBase *w, int n)
    {
        mem->clearSent();
        for (int i = 0; i < n; ++i)
            w->ArpTimer1Timer(nullptr);
        return sent();
    }
};
