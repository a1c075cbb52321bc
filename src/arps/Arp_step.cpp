// One step of an arpeggiator window, and the release of its notes.
#include "arps/Arp.h"

#include "arps/SyncUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

using arpcore::safemod;

namespace {
constexpr TColor aqua = 0xFFFF00;

bool recordingOn() { return miditextform && miditextform->recording(); }

// The effect codes' hit rule on a cycle counter.
// PENDING(arps): the hit rule of the cycling effects; until then no effect code ever hits.
bool hitrule(int /*code*/, int /*count*/) { return false; }

int32_t wrap20000(int32_t v) { return v + 1 > 20000 ? 1 : v + 1; }
}  // namespace

void TArpBase::setlabcolour(int i, TColor c)
{
    if (labcolour[i] == c)
        return;
    labcolour[i] = c;
    if (!labdirty) {
        labdirty = true;
        QTimer::singleShot(0, widget(), [this] { applylabcolours(); });
    }
}

void TArpBase::applylabcolours()
{
    labdirty = false;
    for (int i = 1; i <= 12; ++i)
        if (sortlabs[i]->Font().Color() != labcolour[i])
            sortlabs[i]->Font().setColor(labcolour[i]);
}

void TArpBase::sendoff(int note, int chan)
{
    // A padding record an octave down would be a note below 0: nothing to release.
    if (note < 0 || note > 127)
        return;
    if (midiplayer->miplyr->Checked() && chanHas(midiplayer->midiinchans, arpgchn))
        return;
    LayoutForm->NoteOff(note, 0, chan);
}

void TArpBase::recordoff(arprectype &r, bool withOct)
{
    rectype row;
    row.vol = 0;
    row.midinote = static_cast<uint8_t>(r.zz);
    row.midioct = static_cast<uint8_t>(r.qq + (withOct ? octq : 0));
    row.midinum = static_cast<uint8_t>(r.arpnotes + (withOct ? oct : 0));
    row.midion = false;
    row.midichan = static_cast<uint8_t>(arpgchn);
    miditextform->appendrow(row);
    r.onn = false;
}

void TArpBase::recordon(arprectype &r)
{
    Tmidiplayer *mp = midiplayer;
    if (mp->arp1played && mp->secondloopovrd)
        mp->seclpovrd = true;
    if (!mp->arp1played)
        miditextform->timercnt = 0;
    mp->arp1played = true;
    rectype row;
    row.midioct = static_cast<uint8_t>(r.qq + octq);
    row.midinote = static_cast<uint8_t>(r.zz);
    row.midichan = static_cast<uint8_t>(arpgchn);
    row.midinum = static_cast<uint8_t>(r.arpnotes + oct);
    row.vol = static_cast<uint8_t>(vcity);
    row.midion = true;
    miditextform->appendrow(row);
    r.onn = true;
}

TButton *TArpBase::kbbutton() const
{
    switch (tr.number) {
    case 1: return PianoGraph->arp1play;
    case 2: return PianoGraph->arp2play;
    default: return PianoGraph->playarp2;
    }
}

bool TArpBase::kbhighlight() const
{
    const bool altflag = tr.number == 1 ? PianoGraph->alt1
                         : tr.number == 2 ? PianoGraph->alt3 : PianoGraph->alt2;
    TButton *b = kbbutton();
    return !midiplayer->keyplaying->Checked() && !midiplayer->fretplaying->Checked() && b &&
           b->Font().Style() == TFontStyles(fsBold) && altflag == tr.alt;
}

arprectype *TArpBase::atposition(int i)
{
    // While a list row is held the table may name positions beyond the new chord.
    if (i < 1 || i > 12 || i > arparcnt)
        return nullptr;
    const int r = sortar[i];
    if (r < 1 || r > int(arprec.size()))
        return nullptr;
    return &arprec[size_t(r - 1)];
}

// PENDING(arps): Arp2's and Arp3's own step differences and the Alt. windows' step; until then
// every window runs this one.
void TArpBase::ArpTimer1Timer(TObject *)
{
    if (stepping)
        return;
    stepping = true;
    struct Done {
        bool &f;
        ~Done() { f = false; }
    } done{stepping};
    Tmidiplayer *mp = midiplayer;
    // 1. player trigger pause
    if (mp->repeatbool) {
        if (trigplyr->Checked())
            mp->mainpause = false;
        else if (mp->atplyr || mp->atplyr2)
            mp->mainpause = true;
        if (mp->repeatbooldub) {
            mp->accpause = mp->mainpause;
            if (mp->repeatbooldub2)
                mp->acc2pause = !mp->mainpause;
        }
    }
    // 2. Player Time gate
    if (!mp->jazzarp && PlayerFilters->Checked())
        return;
    // 3.
    if (tr.number == 1 && !tr.alt)
        mp->afr1 = true;
    if (++arp1tim == 40001)
        arp1tim = 1;
    const int nl = nlSpin1->Value();
    curnl = nl;
    curtrig = trigplyrspin->Value();
    // 4. note-off sweep
    if (grdo && !shutoff && nl != 0 && arp1tim % nl == 0)
        for (int r = 1; r <= 60; ++r) {
            const int v = arp1ofs[r];
            if (v < 1)
                break;
            offchn = static_cast<int16_t>(v / 1000);
            offnum = static_cast<int16_t>(v % 1000);
            if (recordingOn()) {
                rectype row;
                row.midioct = 1;
                row.midinote = 1;
                row.midichan = static_cast<uint8_t>(offchn);
                row.midinum = static_cast<uint8_t>(offnum);
                row.vol = 0;
                row.midion = false;
                miditextform->appendrow(row);
            }
            sendoff(offnum, offchn);
            arp1ofs[r] = 0;
        }
    // 5.
    ++timnum3;
    skip = false;
    // 6. Overlay rest
    if (timnum == 0 && swrcnt == swcnt) {
        swrcnt = wrap20000(swrcnt);
        TCheckBox *rest = syncarps->restbox(tr.number);
        if (mp->swarpflag && swtm != 2000 && rest && rest->Checked())
            skip = hitrule(swtm, swrcnt) ? skipbool : !skipbool;
    }
    // 7. rest boxes
    if (timnum3 >= 1 && timnum3 <= 30 && restsbool[timnum3]) {
        if (swrr == 2000)
            skip = true;
        else if (!rrskiped) {
            skip = hitrule(swrr, swrrcnt);
            rrskiped = skip;
        }
    }
    // 8. MIDI-in rest
    if (mp->lpmidiinarps && chanHas(mp->midiinchans, arpgchn))
        skip = true;
    if (!skip) {
        ++timnum;
        const int P = lastarpcnt;
        // 11. "Z"
        if (z1->Checked()) {
            if (enn == table.en[1]) {
                cycleback->setChecked(true);
                endcnt = 0;
            }
            if (P >= 2 && P <= 13 && enn == table.en[P - 1]) {
                ++endcnt;
                cycleback->setChecked(endcnt != 2);
            }
        }
        const bool valid = begg >= 1 && enn <= 12 && begg <= enn;
        // 12.
        if (valid)
            for (int i = begg; i <= enn; ++i)
                setlabcolour(i, clBlack);
        // 13. advance
        if (!firstgo) {
            arpcore::Position pos{begg, enn, cktag};
            arpcore::advance(table, cycleback->Checked(), Arpone2->Checked(), pos);
            begg = pos.begg;
            enn = pos.enn;
            cktag = pos.cktag;
        }
        // 14. cycle start
        if (timnum == 1)
            cyclestart();
        // 15. PENDING(arps): the hand-over check between the arpeggiators (switching modes).
        // 16. "Mute" shut-off
        if (!firstgoonce && Cycleonce->Checked() && timnum == 1)
            shutoff = true;
        const bool nowValid = begg >= 1 && enn <= 12 && begg <= enn;
        // 17. legato release
        if (nl == 0 && nowValid)
            for (int i = begg; i <= enn; ++i)
                if (arprectype *r = atposition(i))
                    sendoff(r->arpnotes + oct, arpgchn);
        // 18. notes
        if (!mutedown) {
            if (syncarps->Showing() && mp->swarpflag)
                syncarps->showplaying(tr.number);
            triggergate();
            if (doarp && nowValid)
                for (int i = begg; i <= enn; ++i)
                    noteloop(i);
        }
        // 19. cycle end
        firstgo = false;
        if (timnum >= beatcnt) {
            timnum = 0;
            if (!z1->Checked() && !cycleback->Checked())
                timnum3 = 0;
        }
        if (!runs() && !mp->swarp6 && !mp->swarp7 && !mp->swarp77) {
            firstgo = true;
            begg = firstbeg;
            enn = firsten;
        }
    }
    // 20.
    firstgoonce = false;
    if (z1->Checked()) {
        if (timnum3 >= beatcnt + 2)
            timnum3 = 0;
    } else if (cycleback->Checked() && timnum3 >= beatcnt) {
        timnum3 = 0;
    }
}

void TArpBase::cyclestart()
{
    Tmidiplayer *mp = midiplayer;
    for (int32_t *c : {&swcnt, &swrrcnt, &swzzcnt, &swmutecnt, &swdelcnt, &swtmpcnt})
        *c = wrap20000(*c);
    rrskiped = false;
    if (swtmp != 2000) {
        // PENDING(arps): the Tempo effect sets arptempoval.
        if (arptempoval == 0)
            arptempoval = tempotmp;
    }
    swrstscnt = wrap20000(swrstscnt);
    if (swrstsv != 2000) {
        chngrsts = false;
        // PENDING(arps): the merge effect sets rst2Spin and rstchSpin.
    }
    chngrsts = true;
    // PENDING(arps): the Z rate, Mute, Delay and Overlay effects (codes other than 2000).
    if (playstoresbool) {
        // PENDING(arps): re-record the stored chord of the box still playing (recorded chords).
        int16_t &box = midiplayer->*tr.storebox;
        box = staypoptg ? poptg : box + 1;
        if (box > 0) {
            if (box > storelistcnt) {
                box = 1;
                if (storelistcnt >= 1 && storelistcnt <= 30)
                    rests[storelistcnt]->setTop(rests[storelistcnt]->Top() + 5);
            }
            if (!staypoptg) {
                if (box > 1 && box - 1 <= 30 && rests[box - 1]->Checked())
                    rests[box - 1]->setTop(rests[box - 1]->Top() + 5);
                if (box <= 30 && rests[box]->Checked())
                    rests[box]->setTop(rests[box]->Top() - 5);
            }
        }
        // PENDING(arps): istore := the stored-chord slot of that box, and its notes loaded.
        istore = 0;
    }
    if (stpstoring && begg == 1) {
        if (p2play) {
            // Player 2's stored play runs: its counter and its Sections Div- decide.
            Tzmidiplayer *zp = zmidiplayer;
            ++zp->secondloop;
            ++mp->secondloop;
            if (zp->secondloop == 1)
                miditextform->timercnt = 0;
            if (zp->secondloop > zp->samSpin->Value())
                zp->StopStoringClick(this);
        } else {
            ++mp->secondloop;
            if (mp->secondloop == 1)
                miditextform->timercnt = 1;
            if (mp->secondloop > mp->samSpin->Value())
                mp->StopStoringClick(this);
        }
    }
    // PENDING(arps): the octave cycle of "Oct".
}

void TArpBase::triggergate()
{
    Tmidiplayer *mp = midiplayer;
    doarp = true;
    if (!PlayerFilters->Checked())
        return;
    const int64_t t = mp->arpseqtim;
    if (mp->trigslowplr > 1 || mp->swgbplr || mp->srpt2plr) {
        swgplra = (mp->swgbplr && (t % 3 == mp->remainplr || t % 4 == mp->remainplr)) ? 1 : 0;
        const int64_t d = int64_t(mp->trigslowplr) + mtrigslowta + swgplra;
        const int64_t inset = safemod(t + starp, d);
        doarp = safemod(t + mp->mos + starp, d) == mp->trigslowrem + mtrigslowta ||
                (inset >= 0 && inset <= 31 && ((mp->trigslowset >> inset) & 1u));
    }
    if (doarp && mp->srpt2plr)
        mtrigslowta = mtrigslowta == 0 ? mp->mtslowadd : 0;
    // PENDING(editors): the Grid filter ("Chop", "Skip Marked", "Mute Marked") while a stored
    // loop or Repeat Count plays.
}

void TArpBase::noteloop(int i)
{
    Tmidiplayer *mp = midiplayer;
    arprectype *r = atposition(i);
    if (!r)
        return;
    if (r->arpnotes + oct <= 20)
        return;
    if (r->mute) {
        if (kbhighlight())
            showarpkb(i);
        return;
    }
    // PENDING(arps): the Expand walk.
    grdo = true;
    if (applypr->Checked()) {
        const int pos = aprupdn->Position();
        k = static_cast<int16_t>(pos > 0 ? std::max(2, 30 - pos) : std::min<int32_t>(mainloop, 250));
        if (PianoGraph->tmonlyset.any()) {
            const int64_t m = safemod(mp->mainsftim, k);
            grdo = m >= 0 && m <= 255 && PianoGraph->tmonlyset[size_t(m)];
        }
    }
    if (!grdo)
        return;
    setlabcolour(i, aqua);
    if (rstchSpin->Value() > 0) {
        int32_t &f = mp->*tr.phase;
        if (i == begg && lastsel != 0)
            f = sortlabs[i]->Tag() == lastsel ? (f == 0 ? ngp : 2) : 0;
        if (f == 0 && begg < enn && i == enn && lastsel != 0 && sortlabs[i]->Tag() == lastsel)
            f = ngp;
    }
    if (chanalt) {
        arpgchn = Chanspinalt->Value();
    } else if (PianoGraph->Distarp1->Checked() && Distarpok) {
        ++chndx;
        if (chndx > arparcnt || chndx > 5)
            chndx = 1;
        arpgchn = PianoGraph->distar3[chndx];
    }
    const int note = r->arpnotes + oct;
    if (!shutoff && !chanHas(mp->midiinchans, arpgchn)) {
        if (recordingOn())
            recordon(*r);
        if (kbhighlight())
            showarpkb(i);
        LayoutForm->NoteOnNorva(note, vcity, arpgchn);
        if (r->zz >= 0 && r->zz <= 15)
            mp->arpaccumset = static_cast<pcset>(mp->arpaccumset | (1u << r->zz));
    }
    // PENDING(generator): the strum of the generator's "Strum" box (dostrum).
    const int16_t slot = static_cast<int16_t>(r->arpnotes + arpgchn * 1000 + oct);
    for (int s = 1; s <= 60; ++s)
        if (arp1ofs[s] == 0) {
            arp1ofs[s] = slot;
            break;
        }
    if (mp->timein)
        for (int s = 1; s <= 90; ++s)
            if (mp->mainofs[s] == 0) {
                mp->mainofs[s] = slot;
                break;
            }
    const int v = curtrig;
    if (tr.trigflag && mp->*tr.trigflag && !mp->repeatbool)
        for (int c = 0; c < v; ++c)
            mp->playstored();
    if (PianoGraph->onptchan->Checked() && !storeplay && !mp->repeatbool && PianoGraph->onpointing)
        for (int c = 0; c < v; ++c) {
            if (mp->ChanRepeat->Checked())
                mp->repeatchanrepeat();
            else
                mp->trigforrepeat();
        }
    if (PianoGraph->acctrig->Checked() && !storeplay && PianoGraph->qonpointing && !mp->repeatbool)
        for (int c = 0; c < v; ++c) {
            if (mp->chanrepeat2->Checked())
                mp->repeatchanrepeat2();
            else
                mp->Acctrigforrepeat();
        }
    if (curnl > 0)
        arp1oned = true;
}

void TArpBase::offmidi()
{
    if (!tr.alt && tr.number != 1 && midiplayer->*tr.trigflag)
        return;
    auto pass = [this](bool withOct) {
        const bool rec = recordingOn();
        for (int i = 1; i <= 12; ++i) {
            arprectype *r = atposition(i);
            if (!r)
                break;
            setlabcolour(i, clBlack);
            if (rec)
                recordoff(*r, withOct);
            sendoff(r->arpnotes + (withOct ? oct : 0), arpgchn);
        }
        if (rec && cycleback->Checked() && Cycleonce->Checked())
            for (int i = 1; i <= 12; ++i)
                if (arprectype *r = atposition(i))
                    recordoff(*r, withOct);
    };
    if (!Octave->Checked()) {
        pass(false);
        return;
    }
    for (int e = 1; e <= 4; ++e) {
        const int v = octs[e];
        if (v == -1)
            continue;
        oct = v;
        octq = v == -12 ? -1 : v == 12 ? 1 : 0;
        pass(true);
    }
}

void TArpBase::nloff()
{
    const bool gated = !tr.alt && tr.number != 1 && midiplayer->*tr.trigflag;
    if (gated && tr.number == 2)
        return;
    arp1oned = false;
    if (gated)
        return;
    if (!runs()) {
        for (int i = 1; i <= 12; ++i)
            if (arprectype *r = atposition(i))
                sendoff(r->arpnotes + oct, arpgchn);
        return;
    }
    if (begg < 1 || enn > 12 || begg > enn)
        return;
    const bool rec = recordingOn();
    for (int i = begg; i <= enn; ++i)
        if (arprectype *r = atposition(i)) {
            if (rec)
                recordoff(*r, true);
            sendoff(r->arpnotes + oct, arpgchn);
        }
}

void TArpBase::showarpkb(int ii)
{
    arprectype *r = atposition(ii);
    if (ii == begg)
        for (int c = 1; c <= 12; ++c)
            for (int o = 3; o <= 6; ++o) {
                keypos[c]->shown[o] = false;
                keypos[c]->marked[o] = false;
            }
    if (r)
        for (int c = 1; c <= 12; ++c)
            for (int o = 3; o <= 6; ++o)
                if (LayoutForm->plonums[c][o].note + PianoGraph->moct == r->arpnotes + oct) {
                    r->notestmp = 0;
                    // PENDING(keyboard): the key's label byte := ii (the note position drawn on it).
                    keypos[c]->shown[o] = true;
                }
    if (ii == enn)
        midiplayer->piangraph();
}
