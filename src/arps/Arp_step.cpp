// One step of an arpeggiator window, and the release of its notes.
#include "arps/Arp.h"
#include "editors/pianorollUnit.h"

#include "arps/SyncUnit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

using arpcore::safemod;

namespace {
constexpr TColor aqua = 0xFFFF00;

bool recordingOn() { return miditextform && miditextform->recording(); }

bool invcset(const void *s, int n) { return static_cast<const noteset *>(s)->has(n); }

// Takes the entries `drop` names out of a sounding list, keeping the others in order and the
// list ended by its first 0.
template <class Drop> void dropheld(Array1<int16_t, 60> &ofs, Drop drop)
{
    int to = 1;
    for (int r = 1; r <= 60 && ofs[r] > 0; ++r)
        if (!drop(ofs[r]))
            ofs[to++] = ofs[r];
    for (; to <= 60 && ofs[to] != 0; ++to)
        ofs[to] = 0;
}

}  // namespace

void TArpBase::counterRaise(int32_t &c) const { c = arpcore::raiseCounter(c, tr.policy.unsignedCounters); }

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

bool TArpBase::releasenote(int note, int chan, bool midiInRule)
{
    // A padding record an octave down, or a note an Expand restore carried above 127, is no
    // MIDI note: nothing goes out.
    if (note < 0 || note > 127)
        return false;
    // MIDI input plays that channel: a release of a note the window did not strike would cut
    // the input's note. One the window holds is always ended.
    if (midiInRule && !notes.holds(note, chan) && midiplayer->miplyr->Checked() &&
        chanHas(midiplayer->midiinchans, arpgchn))
        return false;
    notes.release(note, chan);
    return true;
}

void TArpBase::releaseoff(int note, int chan)
{
    if (!releasenote(note, chan))
        return;
    // The note is released: its entry in the sounding list goes too, or the next sweep would
    // send a second note-off, which cuts the same note struck meanwhile from elsewhere (the
    // keyboard, a player, another window on this channel).
    const int v = chan * 1000 + note;
    dropheld(arp1ofs, [v](int e) { return e == v; });
}

void TArpBase::forgetsilenced(int lownote, int highnote, int skipchan)
{
    auto silenced = [=](int chan, int note) { return chan != skipchan && note >= lownote && note <= highnote; };
    dropheld(arp1ofs, [&](int e) { return silenced(e / 1000, e % 1000); });
    forgetwhere(silenced);
}

void TArpBase::forgetwhere(const std::function<bool(int, int)> &silenced)
{
    PartNotes kept;
    for (int c = 1; c <= 16; ++c)
        notes.held(c).each([&](int n) {
            if (!silenced(c, n))
                kept.mark(n, c);
        });
    notes = kept;
}

void TArpBase::sweepheld()
{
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
        releasenote(offnum, offchn, tr.policy.sweepSkipsMidiIn);
        arp1ofs[r] = 0;
    }
}

void TArpBase::endnotes()
{
    sweepheld();
    // A note the full sounding list could not take, or one struck where a stored chord or the
    // Expand walk has moved the list's entry since.
    notes.endall();
}

void TArpBase::idlestep()
{
    if (notes.empty())
        return;
    const int nl = nlSpin1->Value();
    // "Note L." 0 holds a note until the window strikes it again.
    if (nl <= 0)
        return;
    ++idletim;
    if ((int64_t(arp1tim) + idletim) % nl == 0)
        endnotes();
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
    if (tr.policy.takeFlags) {
        if (mp->arp1played && mp->*tr.fam.loopovrd)
            mp->seclpovrd = true;
        if (!mp->arp1played)
            miditextform->timercnt = 0;
        mp->arp1played = true;
    }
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

// Arp2 and Arp3 step with the differences of their traits' policy; the Alt. windows as Arp1.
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
    const ArpFamily &F = tr.fam;
    mp->*F.afr[tr.number] = true;
    if (++arp1tim == 40001)
        arp1tim = 1;
    const int32_t idled = idletim;
    idletim = 0;
    const int nl = nlSpin1->Value();
    curnl = nl;
    curtrig = trigplyrspin->Value();
    // 4. note-off sweep
    const StepPolicy &pol = tr.policy;
    // Ticks the window waited for its turn (idlestep) count toward the Note L. of what it holds.
    const bool due = nl != 0 && (arp1tim % nl == 0 || (idled > 0 && (int64_t(arp1tim) + idled) % nl == 0));
    if ((grdo || !pol.sweepNeedsGrdo) && !shutoff && due)
        endnotes();
    // 5.
    ++timnum3;
    skip = false;
    // 6. Overlay rest
    if (timnum == 0 && swrcnt == swcnt) {
        counterRaise(swrcnt);
        TCheckBox *rest = F.sync()->restbox(tr.number);
        if (mp->*F.flag && swtm != 2000 && rest && rest->Checked())
            skip = arpcore::hits(swtm, swrcnt) ? skipbool : !skipbool;
    }
    // 7. rest boxes
    if (timnum3 >= 1 && timnum3 <= 30 && restsbool[timnum3]) {
        if (swrr == 2000)
            skip = true;
        else if (!rrskiped) {
            skip = arpcore::hits(swrr, swrrcnt);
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
        // 15. hand-over between the arpeggiators
        if (tr.handover)
            handovercheck();
        // 16. "Mute" shut-off
        if (!firstgoonce && Cycleonce->Checked() && timnum == 1 && !shutoff) {
            // The silence starts now: what the last steps struck must not sound through it,
            // nor be struck again after it with no note-off between.
            shutoff = true;
            endnotes();
        }
        const bool nowValid = begg >= 1 && enn <= 12 && begg <= enn;
        // 17. legato release
        const bool legato = !pol.legatoGated || (!(tr.trigflag && mp->*tr.trigflag) && !shutoff);
        const bool altlegato = !F.muteStopsLegato || (!shutoff && !(tr.offgate && mp->*tr.offgate));
        if (nl == 0 && nowValid && legato && altlegato)
            for (int i = begg; i <= enn; ++i)
                if (arprectype *r = atposition(i))
                    releaseoff(r->arpnotes + oct, arpgchn);
        // 18. notes
        if (!mutedown) {
            if (F.sync()->Showing() && mp->*F.flag)
                F.sync()->showplaying(tr.number);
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
        if (!runs() && !(mp->*F.sw[swf6]) && !(mp->*F.sw[swf7]) && !(mp->*F.sw[swf77])) {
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
    for (int32_t *c : {&swcnt, &swrrcnt, &swzzcnt, &swmutecnt, &swdelcnt})
        counterRaise(*c);
    swtmpcnt = arpcore::raiseCounter(swtmpcnt, false);
    rrskiped = false;
    // Tempo: a hit steps faster, the other cycles at the chosen rate (or slower with "Tempo2").
    if (swtmp != 2000) {
        arptempoval = arpcore::tempoValue(arpcore::hits(swtmp, swtmpcnt), tempotmp, tempadd, chby);
        if (arptempoval == 0)
            arptempoval = tempotmp;
    }
    swrstscnt = arpcore::raiseCounter(swrstscnt, false);
    // Merge: the spins take turns between the user's values and 1 / 0; chngrsts keeps the
    // user's values while the step sets the spins.
    if (swrstsv != 2000) {
        chngrsts = false;
        const bool hit = arpcore::hits(swrstsv, swrstscnt);
        if (rststmp > 1)
            rst2Spin->setValue(hit ? 1 : rststmp);
        if (rststmp2 > 0) {
            if (rststmp > 1) {
                if (rst2Spin->Value() == 1)
                    rstchSpin->setValue(rststmp2);
                else if (rst2Spin->Value() == rststmp)
                    rstchSpin->setValue(0);
            } else {
                rstchSpin->setValue(hit ? 0 : rststmp2);
            }
        }
    }
    chngrsts = true;
    // Z: the hit decides "Z" or "<-->", whichever the Sync Arps window chose.
    if (swzz != 2000) {
        z1bool = arpcore::hits(swzz, swzzcnt);
        (z1onoff ? z1 : cycleback)->setChecked(z1bool);
    }
    auto follow = [](TCheckBox *box, int code, int32_t c) {
        if (code == 2000)
            return;
        const int o = arpcore::onoff(code, c);
        if (o > 0)
            box->setChecked(true);
        else if (o < 0)
            box->setChecked(false);
    };
    follow(Cycleonce, swmte, swmutecnt);
    follow(echo, swdtm, swdelcnt);
    // Overlay: the hand-over point moves earlier on hit cycles (the next window overlaps).
    if (mp->*tr.fam.flag && swtm != 2000) {
        swchanging = true;
        const int o = arpcore::onoff(swtm, swcnt);
        if (o > 0)
            swshift->setValue(swhi);
        else if (o < 0)
            swshift->setValue(swlo);
        swrcnt = swcnt;
        swchanging = false;
    }
    storedplay();
    if (stpstoring && begg == 1 && tr.policy.storeRealTimeCount) {
        gooo2 = true;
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
    if (Octave->Checked())
        arpcore::octaveCycle(octs, octnum, oct, octq);
}

void TArpBase::storedplay()
{
    if (!playstoresbool)
        return;
    int16_t &box = midiplayer->*tr.storebox;
    if (recstore && recstoreact && (KBPnt->Checked() || listclk->Checked()))
        recstorepro(static_cast<int16_t>(slotOf(box)));
    box = static_cast<int16_t>(staypoptg ? poptg : box + 1);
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
    istore = box > 0 ? slotOf(box) : 0;
    if (istore <= 0)
        return;
    const storelisttype &st = storelist[istore];
    prevset = st.nos;
    setCaption(st.cap);
    size_t r = 0;
    for (int n = 25; n <= 90 && r < arprec.size() && int(r) < arparcnt; ++n)
        if (st.nos.has(n))
            arprec[r++].arpnotes = static_cast<int16_t>(n);
}

void TArpBase::handovercheck()
{
    Tmidiplayer &m = *midiplayer;
    const ArpFamily &F = tr.fam;
    auto f = [&](swmode i) -> bool & { return m.*F.sw[i]; };
    bool &R1 = *F.run[1], &R2 = *F.run[2], &R3 = *F.run[3];
    const int S = swshift->Value();
    const bool end = S > 0 && timnum >= beatcnt;
    const bool hp = timnum >= beatcnt - S;
    const bool before[3] = {*F.run[1], *F.run[2], *F.run[3]};
    bool refresh = false;  // a change the rules always report
    // The Alt. family's "Arp2 Alt." stops at the end of an upward turn without a refresh.
    bool quietstop = false;
    auto endstop2 = [&] {
        if (R2 && !F.arp2EndStopRefreshUp && f1r2 == 1)
            quietstop = true;
        R2 = false;
    };
    switch (tr.handover) {
    case 1:
        if (f(swf88888))
            f(swf8888) = true;
        if (f(swf8888))
            f(swf888) = true;
        if (f(swf888))
            f(swf88) = true;
        if (f(swf88))
            f(swf8) = true;
        if (!R2 && f(swf8)) {
            f(swf1) = f(swf2) = true;
            f(swf3) = false;
        }
        if (f(swf1)) {
            if (end)
                R1 = false;
            if (hp) {
                R2 = true;
                if (S == 0)
                    R1 = false;
                if (f(swf2) && !f(swf3))
                    R3 = false;
                if (f(swf4))
                    R3 = true;
            }
        }
        break;
    case 2:
        if (f(swf8) && f(swf3) && !R3) {
            if (f(swf88)) {
                f(swf8) = false;
                f(swf1) = f(swf2) = true;
            } else {
                f(swf1) = true;
                f(swf2) = false;
            }
            f(swf3) = false;
        }
        if (f(swf1)) {
            if (end)
                endstop2();
            if (hp) {
                if (S == 0)
                    R2 = false;
                if (f(swf2))
                    R3 = true;
                else
                    R1 = true;
                if (f(swf4))
                    R3 = R2 = false;
            }
        } else if (f(swf2)) {
            if (end)
                endstop2();
            if (hp) {
                if (S == 0)
                    R2 = false;
                if (!f(swf3))
                    R1 = false;
                R3 = true;
            }
        }
        break;
    case 3:
        if (f(swf888) && f(swf88) && !f(swf8)) {
            f(swf8) = true;
            f(swf88) = false;
            if (f(swf8888)) {
                f(swf888) = false;
                f(swf88) = true;
            }
            if (f(swf88888)) {
                f(swf8888) = false;
                f(swf888) = true;
            }
        }
        if (!R1 && !R2 && f(swf8)) {
            refresh = F.alt;
            f(swf1) = false;
            f(swf2) = f(swf3) = true;
        }
        if (f(swf2)) {
            if (end)
                R3 = false;
            if (hp) {
                if (S == 0)
                    R3 = false;
                if (!f(swf8))
                    R1 = true;
                if (!f(swf1))
                    R2 = true;
            }
        }
        if (f(swf3)) {
            if (end)
                R3 = false;
            if (hp) {
                if (S == 0)
                    R3 = false;
                R2 = true;
            }
        }
        break;
    default:
        break;
    }
    if ((refresh || before[0] != R1 || (before[1] != R2 && !quietstop) || before[2] != R3) && Generate)
        Generate->initlabsarps();
}

namespace {
struct PianoGraphArpGate {
    int64_t div, rem;
    uint32_t set;
    int64_t remain;
};
}  // namespace

void TArpBase::triggergate()
{
    Tmidiplayer *mp = midiplayer;
    doarp = true;
    const StepPolicy &pol = tr.policy;
    const int64_t t = mp->arpseqtim;
    // The keyboard's arp syncopation while "Trig Arps" is checked (the Alt. windows).
    const PianoGraphArpGate kg{PianoGraph->trigslowarp, PianoGraph->trigslowremarp,
                               PianoGraph->trigslowsetarp.bits, PianoGraph->remain3};
    if (pol.keyboardGate && mp->trigArp1->Checked() && (kg.div > 1 || mp->swgb3)) {
        mp->swg3 = (mp->swgb3 && (t % 3 == kg.remain || t % 4 == kg.remain)) ? 1 : 0;
        int64_t d = int64_t(kg.div) + mp->swg3;
        if (d < 1)
            d = 1;  // no remainder by 0: every count passes, as with a divisor of 1
        const int64_t v = (t + starp) % d;
        doarp = v == kg.rem || (v >= 0 && v <= 31 && ((kg.set >> v) & 1u));
    }
    if (!doarp || !PlayerFilters->Checked())
        return;
    if (mp->trigslowplr > 1 || mp->swgbplr || mp->srpt2plr) {
        // Arp1 computes its own swing term and alternates its own extra; Arp2 and Arp3 take
        // the player's.
        int64_t extra = mp->mtrigslowt, swing = mp->swgplr;
        if (!pol.gateFromPlayer) {
            swgplra = (mp->swgbplr && (t % 3 == mp->remainplr || t % 4 == mp->remainplr)) ? 1 : 0;
            extra = mtrigslowta;
            swing = swgplra;
        }
        // A divisor below 1 lets every tick through, as a divisor of 1 does.
        int64_t d = int64_t(mp->trigslowplr) + extra + swing;
        if (d < 1)
            d = 1;
        const int64_t inset = (t + starp) % d;
        doarp = (t + mp->mos + starp) % d == mp->trigslowrem + extra ||
                (inset >= 0 && inset <= 31 && ((mp->trigslowset >> inset) & 1u));
    }
    if (doarp && mp->srpt2plr && !pol.gateFromPlayer)
        mtrigslowta = mtrigslowta == 0 ? mp->mtslowadd : 0;
    // The Grid filter: the mark row at the player's count, Arp1 while a stored loop or the
    // Repeat Count plays, Arp2 and Arp3 whenever doarp holds.
    const Tpianoroll *g = pianoroll;
    if (doarp && (pol.gridAlways || storeplay || mp->repeatbool) && g->Showing()) {
        const int c = g->StringGrid1->ColCount();
        if (c > 0 && mp->arpseqtim % c + starp > 0) {
            const bool x = g->marks.cell(int(((int64_t(mp->arpseqtim) + starp) % c + c) % c));
            if (g->StayAt1->Checked())
                doarp = x;
            else if ((g->Remove->Checked() || g->Mute1->Checked()) && x)
                doarp = false;
        }
    }
}

void TArpBase::earlystrum()
{
    TGenerate *g = Generate;
    if (!g || !g->Strum->Checked() || !g->updn2 || storeplay || midiplayer->repeatbool)
        return;
    if (g->poffvar == 0 || g->poffvar % 3 == tr.policy.earlyStrum)
        midiplayer->dostrum();
}

void TArpBase::noteloop(int i)
{
    Tmidiplayer *mp = midiplayer;
    const StepPolicy &pol = tr.policy;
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
    // 3. the Expand walk
    const int recno = sortar[i];
    if (expand->Checked() && !vcset.empty() &&
        (!selfilter || (mp->bgn <= recno - 1 && recno - 1 <= arparcnt - mp->en))) {
        const int start = r->arpnotes + (pol.expandAddsOct ? oct : 0);
        midnumtp = static_cast<int16_t>(start);
        arpcore::ExpandState st{xxo, xxt, exc, onegg, lasteq};
        const bool numss = PianoGraph->numssetbool;
        // With the keyboard's note set the player's range bounds the walk; without it the
        // walk's own lower bound (at most 35 stops) applies.
        const int lo = numss ? mp->lownset : 36;
        const int hi = numss ? mp->highnset : highnset;
        // The Alt. windows stop the first run at 30 and test the Main list's current pitch for
        // the restore.
        const int probe = mainc ? mainc->midinum : start;
        r->arpnotes = static_cast<int16_t>(arpcore::expandWalk(st, start, &vcset, invcset, numss, lo, hi,
                                                               tr.fam.expandFirstLower,
                                                               tr.fam.expandProbesMain ? &probe : nullptr));
        xxo = st.xxo;
        xxt = st.xxt;
        onegg = st.onegg;
        lasteq = st.lasteq;
    }
    if (pol.earlyStrum >= 0)
        earlystrum();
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
    auto rhythm = [&] {
        int32_t &f = mp->*tr.phase;
        if (i == begg && lastsel != 0)
            f = sortlabs[i]->Tag() == lastsel ? (f == 0 ? ngp : 2) : 0;
        if (f == 0 && begg < enn && i == enn && lastsel != 0 && sortlabs[i]->Tag() == lastsel)
            f = ngp;
    };
    if (!pol.rhythmAfterChannel && rstchSpin->Value() > 0)
        rhythm();
    TCheckBox *dist = !tr.alt || tr.number == 1 ? PianoGraph->Distarp1
                      : tr.number == 2 ? PianoGraph->Distarp2 : PianoGraph->Distarp3;
    if (chanalt) {
        arpgchn = Chanspinalt->Value();
    } else if (dist->Checked() && Distarpok &&
               !(tr.fam.trigArpsStopsRotation && mp->trigArp1->Checked())) {
        ++chndx;
        if (chndx > arparcnt || chndx > 5)
            chndx = 1;
        arpgchn = PianoGraph->distar3[chndx];
    }
    if (pol.rhythmAfterChannel)
        rhythm();
    // The player's triggers, t times per sent note.
    auto triggers = [&] {
        const int v = curtrig;
        // The Alt. windows' "Trig Plyr" is their box itself; it raises the player's atplyr2.
        if (tr.alt && trigplyr->Checked()) {
            mp->atplyr2 = true;
            if (!mp->repeatbool)
                for (int c = 0; c < v; ++c)
                    mp->playstored();
        }
        if (tr.trigflag && mp->*tr.trigflag && !mp->repeatbool)
            for (int c = 0; c < v; ++c)
                mp->playstored();
        const bool norepeat = !pol.triggersNeedNoRepeat || !mp->repeatbool;
        if (PianoGraph->onptchan->Checked() && !storeplay && norepeat && PianoGraph->onpointing)
            for (int c = 0; c < v; ++c) {
                if (mp->ChanRepeat->Checked())
                    mp->repeatchanrepeat();
                else
                    mp->trigforrepeat();
            }
        if (PianoGraph->acctrig->Checked() && !storeplay && PianoGraph->qonpointing && norepeat)
            for (int c = 0; c < v; ++c) {
                if (mp->chanrepeat2->Checked())
                    mp->repeatchanrepeat2();
                else
                    mp->Acctrigforrepeat();
            }
    };
    if (pol.triggersFirst)
        triggers();
    const int note = r->arpnotes + oct;
    const bool sounds = !shutoff && !chanHas(mp->midiinchans, arpgchn);
    const bool kept = sounds || !pol.silencedSkipsSlot;
    // The sounding lists' free entries, found before the note-on: where a full list releases its
    // oldest note, that note-off must go out first, or a note of the same pitch and channel would
    // be cut off as soon as it is struck.
    auto room = [&](auto &list, int size) {
        for (int s = 1; s <= size; ++s)
            if (list[s] == 0)
                return s;
        if (!tr.fam.oldestSlotReused)
            return 0;
        releasenote(list[1] % 1000, list[1] / 1000, pol.sweepSkipsMidiIn);
        for (int s = 1; s < size; ++s)
            list[s] = list[s + 1];
        list[size] = 0;
        return size;
    };
    const int free = kept ? room(arp1ofs, 60) : 0;
    const bool queued = kept && mp->timein && pol.mainofs;
    const int q = queued ? room(mp->mainofs, 90) : 0;
    if (sounds) {
        if (recordingOn())
            recordon(*r);
        if (kbhighlight())
            showarpkb(i);
        // An Expand restore can carry a note out of 0..127: such a note is not sent.
        // A note the window still holds is ended before it is struck again.
        if (note >= 0 && note <= 127)
            notes.strike(note, vcity, arpgchn);
        if (r->zz >= 0 && r->zz <= 15)
            mp->arpaccumset = static_cast<pcset>(mp->arpaccumset | (1u << r->zz));
    }
    if (kept) {
        TGenerate *g = Generate;
        if (g && g->Strum->Checked() && g->updn22 && !storeplay && !mp->repeatbool &&
            (g->poffvar == 0 || safemod(g->spd->Position(), 2) == safemod(mp->arpseqtim, g->poffvar)))
            mp->dostrum();
        const int16_t slot = static_cast<int16_t>(r->arpnotes + arpgchn * 1000 + oct);
        if (free)
            arp1ofs[free] = slot;
        if (q)
            mp->mainofs[q] = slot;
    }
    if (!pol.triggersFirst)
        triggers();
    if (curnl > 0)
        arp1oned = true;
}

void TArpBase::offmidi()
{
    if (tr.offgate && midiplayer->*tr.offgate)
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
            releaseoff(r->arpnotes + (withOct ? oct : 0), arpgchn);
        }
        if (rec && cycleback->Checked() && Cycleonce->Checked())
            for (int i = 1; i <= 12; ++i)
                if (arprectype *r = atposition(i))
                    recordoff(*r, withOct);
    };
    if (!Octave->Checked()) {
        pass(tr.policy.plainOffAddsOct);
    } else {
        for (int e = 1; e <= 4; ++e) {
            const int v = octs[e];
            if (v == -1)
                continue;
            oct = v;
            octq = v == -12 ? -1 : v == 12 ? 1 : 0;
            pass(true);
        }
    }
    // What still sounds was struck on another channel of the distribution, at a pitch the
    // Expand walk has moved since, or in another octave: a stopped window never sweeps again.
    endnotes();
}

void TArpBase::nloff()
{
    const bool gated = tr.offgate && midiplayer->*tr.offgate;
    if (gated && tr.number == 2)
        return;
    arp1oned = false;
    if (gated)
        return;
    if (!runs()) {
        for (int i = 1; i <= 12; ++i)
            if (arprectype *r = atposition(i))
                releaseoff(r->arpnotes + oct, arpgchn);
        endnotes();
        return;
    }
    if (begg < 1 || enn > 12 || begg > enn)
        return;
    const bool rec = recordingOn();
    for (int i = begg; i <= enn; ++i)
        if (arprectype *r = atposition(i)) {
            if (rec)
                recordoff(*r, true);
            releaseoff(r->arpnotes + oct, arpgchn);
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
                    // The key's label number, which the player's keyboard picture draws, is the
                    // note position.
                    LayoutForm->plonums[c][o].chan = static_cast<uint8_t>(ii);
                    keypos[c]->shown[o] = true;
                }
    if (ii == enn)
        midiplayer->piangraph();
}
