#pragma once
// An arpeggiator window put back to its creation defaults, and a chord loaded into it as a
// loader does; shared by every test executable that runs a window.
#include "arps/Arp.h"

#include <initializer_list>

namespace arpwin {
inline void resetWindow(TArpBase *w)
{
    // A window as made holds no note: what an earlier test left sounding ends here.
    w->notes.endall();
    // The label back at "/Rests/" first, so that the boxes below clear the rest pattern.
    w->storesbool = w->playstoresbool = w->recstore = w->recstoreact = w->staypoptg = false;
    w->Feel->setCaption("/Rests/");
    w->storelist = {};
    w->storeboxbool.fill(false);
    w->storelistcnt = 1;
    w->poptg = 0;
    w->istore = 0;
    for (const TArpBase::swentry &e : w->swboxes)
        e.box->setChecked(false);
    w->swnum = 0;
    for (int row = 1; row <= 5; ++row)
        for (int b = 1; b <= 3; ++b)
            w->effbox[row][b]->setChecked(false);
    w->swtm = w->swtmp = w->swmte = w->swdtm = w->swrstsv = w->swrr = w->swzz = 2000;
    w->swcnt = w->swrcnt = w->swrrcnt = w->swzzcnt = w->swmutecnt = w->swdelcnt = w->swtmpcnt =
        w->swrstscnt = 0;
    w->arpspin->setValue(42);
    w->tempadd = 1;
    w->chby = 0;
    w->arptempo->setCaption("Tempo1");
    w->ovrly = true;
    w->ovrlyz = 1;
    w->Label1->setCaption("Overlay1");
    w->swlo = 0;
    w->swhi = 1;
    w->rststmp = w->tr.rststmpStart;
    w->rststmp2 = 0;
    w->chngrsts = true;
    w->swchanging = w->z1onoff = w->z1bool = false;
    w->sortUpDown->setPosition(1);
    w->sftspin->setValue(0);
    w->lastsftspin = 0;
    w->reverse->setChecked(false);
    w->xxo = w->xxt = 0.59;
    w->onegg = 1;
    w->lasteq = 0;
    w->ngp = w->tr.ngpStart;
    w->cutrecs.clear();
    w->arparcnt = 0;
    w->arprec.clear();
    w->arprectemp.clear();
    w->Hide();
    w->setWindowState(wsNormal);
    for (TCheckBox *b : {w->z1, w->Cycleonce, w->Octave, w->PlayerFilters, w->applypr,
                         w->trigplyr, w->expand, w->vel, w->KBPnt, w->listclk, w->echo, w->ArpOn})
        b->setChecked(false);
    // The octave menu as the window is made: an earlier "Oct" check and uncheck disabled the
    // cycles the unchecked box still lets the user set.
    for (int c = 1; c <= 4; ++c) {
        w->octcycle[c]->setChecked(false);
        w->octcycle[c]->setEnabled(c <= 2);
    }
    w->octitem[1][2]->setChecked(true);
    for (int c = 2; c <= 4; ++c)
        w->octitem[c][4]->setChecked(true);
    w->cycleback->setChecked(true);
    w->cycnum->setValue(1);
    w->nlSpin1->setValue(2);
    w->trigplyrspin->setValue(1);
    w->rstchSpin->setValue(0);
    w->rst2Spin->setValue(1);
    w->swshift->setValue(0);
    for (TSpinEdit *u : {w->uvar, w->uvar2, w->uvar3})
        u->setValue(0);
    w->alttog->setValue(0);
    for (int k = 1; k <= 30; ++k)
        w->rests[k]->setChecked(false);
    w->ArpUp->setChecked(true);
    w->ArpUpClick(w->ArpUp);
    w->arpgchn = w->tr.chan;
    w->Chanspinalt->setValue(w->tr.chan);
    w->vcity = 60;
    w->chanalt = false;
    w->Distarpok = true;
    w->chndx = 0;
    w->arp1ofs.fill(0);
    w->arp1tim = 0;
    w->grdo = w->shutoff = w->mutedown = w->firstgo = w->firstgoonce = false;
    w->playstoresbool = w->stpstoring = w->gooo2 = w->arp1oned = w->spinused = w->rrskiped = false;
    w->recstore = false;
    w->oct = w->octq = 0;
    w->octs[1] = 0;
    for (int i = 2; i <= 5; ++i)
        w->octs[i] = -1;
    w->timnum = w->timnum3 = 0;
    w->starp = 0;
    w->arptempoval = 8;
    w->lastsel = 0;
    w->swcnt = w->swrcnt = 0;
    w->vcset.clear();
    w->curset.clear();
    w->prevset.clear();
    w->arporig.clear();
    w->expand->setCaption("Expand");
    w->exc = 2.7;
    w->highnset = 87;
    w->previn = false;
    w->getname = true;
    w->Arp1str.clear();
}

// What a loader does: the notes as records (pitch class from the note, slot 1), sorted and
// numbered, then arpplay.
inline void load(TArpBase *w, std::initializer_list<int> notes)
{
    w->arparcnt = 0;
    w->setloaded = 0;
    w->arprec.clear();
    for (int n : notes) {
        ++w->arparcnt;
        arprectype r;
        r.arpnotes = static_cast<int16_t>(n);
        r.zz = static_cast<int16_t>(noteClass(n));
        r.qq = 1;
        w->arprec.push_back(r);
        pcAdd(w->setloaded, noteClass(n));
    }
    w->arprectemp.resize(w->arprec.size());
    w->sortloaded();
    w->arpplay();
}

}  // namespace arpwin
