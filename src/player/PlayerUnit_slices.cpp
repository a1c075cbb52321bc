// What the Main loop step does at section boundaries, at the loop start, in the section dance,
// while Stay At holds a section and when a slice ends.
#include "player/PlayerUnit.h"
#include "editors/pianorollUnit.h"

#include "editors/Slicers.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerMainReads.h"
#include "player/SliceStep.h"

#include <algorithm>

namespace {
bool bolded(const TLabel *l)
{
    const TFontStyles s = l->Font().Style();
    return s.has(fsBold) && s.has(fsUnderline);
}
}  // namespace

int Tmidiplayer::shownsections() const { return std::clamp(samSpin->Value(), 1, 32); }

void Tmidiplayer::marksnapstep(int32_t step)
{
    if (step >= 0 && step <= 250)
        PianoGraph->tmonlyset.set(size_t(step));
    else if (step > 250 && step <= 500)
        PianoGraph->tm5onlyset.set(size_t(step - 250));
}

void Tmidiplayer::lp2step()
{
    // The second row shows at most 16 labels (L17..L32).
    const int rowlen = std::min(shownsections(), 16);
    if (lastl7 < 1 || lastl7 > rowlen)
        lastl7 = 1;
    llabs[16 + lastl7]->setVisible(false);
    lastl7 = static_cast<int16_t>(lastl7 >= rowlen ? 1 : lastl7 + 1);
    llabs[16 + lastl7]->setVisible(true);
}

void Tmidiplayer::sectionstage(const MainReads &r)
{
    if (mtimercnt == lastsftim || r.stayAt)
        return;
    if (ttmp2 > ww10)
        sectionboundary(r);
    else
        loopstart(r);
}

// The Grid at a section boundary or the loop start: its channels, its cells and the section
// it shows.
namespace {
void gridsection(const Tmidiplayer &p, bool boundary)
{
    Tpianoroll *g = pianoroll;
    if (!g->Showing())
        return;
    g->gridchannels();
    const bool main = g->RadioGroup1->ItemIndex() == 0;
    if (main && p.samSpin->Value() > 1 && (!boundary || !g->StayAtLp->Checked()))
        g->clearcells();
    if (!g->StayAtLp->Checked() && (main || !boundary)) {
        g->gfromvar = int32_t(p.numinloop) * (p.lastl - 1);
        g->gtovar = int32_t(p.lastl) * p.numinloop;
    }
}
}  // namespace

void Tmidiplayer::sectionboundary(const MainReads &r)
{
    const bool norepeat = !repeatforsection && !repeatbool && !secdancemid2 && !repeatsecdancemid;
    const int64_t rem = numinloop > 0 ? ttmp2 % numinloop : -1;
    // 1. The Lp2 row.
    if (r.lpnew && kblpleft2 && norepeat && numinloop > 0 && rem < r.taddspin + secdance2) {
        lp2step();
        strumhandoff();
        if (r.kbLp) {
            Lp2used = true;
            sectionlprepeat2();
            Lp2used = false;
        }
    }
    // 2. The Main row changes only at a boundary.
    if (numinloop == 0)
        return;
    const bool b1 = rem < r.taddspin + secdance, b2 = rem < r.taddspin + int(secdance2);
    const bool boundary = !kblpleft2 ? b1 : (kblpleft ? (b1 || b2) : b2);
    if (!boundary)
        return;
    // 3.
    stayin = !stayin;
    if (PianoGraph->snapto->Checked() || k1all) {
        if (lastselset.none() || bolded(llabs[std::clamp<int>(lastl, 1, 32)]))
            marksnapstep(ttmp2);
        if (ploptions.useflt->Checked() && r.setmain)
            selfilter = true;
    }
    // 4.
    const bool free4 = !repeatforsection && !repeatbool && !secdancemid && !repeatsecdancemid;
    if (tadd > 0) {
        if (free4) {
            ++time2cnt;
            if (!repeatboolacc2 && !repeatbooldub2) {
                TLabel *old = llabs[std::clamp<int>(lastl, 1, 32)];
                old->Font().setColor(labcolor);
                old->Font().setStyle(old->Font().Style().remove(fsItalic));
                lastl = static_cast<uint16_t>(lastl >= shownsections() ? 1 : lastl + 1);
                strumhandoff();
            }
            if (r.lparps && !lpmidiinarps)
                arpforrepeat();
        }
        trigchordfollow(r);
    } else if (free4) {
        lastl = static_cast<uint16_t>(lastl <= 1 ? shownsections() : lastl - 1);
        if (lastl > 32)
            lastl = 1;
    }
    // 5.
    accntnum = 0;
    TLabel *now = llabs[std::clamp<int>(lastl, 1, 32)];
    now->setVisible(true);
    now->Font().setStyle(now->Font().Style().add(fsItalic));
    labcnt = mtimercnt;
    if ((r.taddspin > 1 && PianoGraph->snapto->Checked()) || k1all)
        marksnapstep(ttmp2);
    // 6.
    if (pianoroll->Showing() && (!pianoroll->StayAtLp->Checked() || r.stayAt))
        pianoroll->Label2->setCaption(std::to_string(lastl));
    gridsection(*this, true);
    // 7.
    if (r.overlap && msustain && lastl == 2)
        overlaphandoff();
    // 8.
    sectionacctrigger(r);
    kblptrigger(r, false);
}


void Tmidiplayer::loopstart(const MainReads &r)
{
    for (midifpointer p = mainst; p && p->link; p = p->link)
        p->pld = false;
    time2max = std::max(time2max, time2cnt);
    if (tadd > 0 && !repeatforsection && !repeatbool && !secdancemid && !repeatsecdancemid &&
        !repeatboolacc2 && !repeatbooldub2) {
        TLabel *old = llabs[std::clamp<int>(lastl, 1, 32)];
        old->Font().setColor(labcolor);
        old->Font().setStyle(old->Font().Style().remove(fsItalic));
        llabs[1]->setVisible(true);
        llabs[1]->Font().setStyle(llabs[1]->Font().Style().add(fsItalic));
        labcnt = mtimercnt;
        lastl = 1;
        if (r.lparps && !lpmidiinarps)
            arpforrepeat();
        if (PianoGraph->snapto->Checked() || k1all)
            marksnapstep(ttmp2);
    }
    if (ttmp2 < 2)
        kblptrigger(r, true);
    if (pianoroll->Showing()) {
        stayin = !stayin;
        if (!pianoroll->StayAtLp->Checked() || r.stayAt)
            pianoroll->Label2->setCaption(std::to_string(1));
    }
    gridsection(*this, false);
    if (r.overlap && msustain && lastl == 2)
        overlaphandoff();
}

bool Tmidiplayer::dancewindow(int period, int phase, bool inverted) const
{
    if (period < 1)
        return false;  // a period below 1 never opens
    const int m = mtimercnt % period;
    return inverted ? (m < phase - 2 || m > phase + 2) : m == phase;
}

void Tmidiplayer::sectiondance(midifpointer n, const MainReads &r)
{
    if (n->miditime > mainloop)
        return;
    if (secdancemid && humanz && lastsel != 0 && mainsfv != mainsfvtmp) {
        mainsfv = mainsfvtmp;
        maincnst = 0;
    }
    if (secdancemid && !repeatforsection && !r.sectionacc && !AccTrigArp1 && secdance > 0 &&
        dancewindow(secdance, sect, lparpsinvrs)) {
        strumhandoff();
        if (!stayslice) {
            TLabel *old = llabs[std::clamp<int>(lastl, 1, 32)];
            old->Font().setStyle(TFontStyles{});
            lastl = static_cast<uint16_t>(lastl >= shownsections() ? 1 : lastl + 1);
            llabs[lastl]->setVisible(true);
            llabs[lastl]->Font().setStyle(TFontStyles{fsItalic});
        }
        if (PianoGraph->snapto->Checked() || k1all) {
            if (lastselset.none() || bolded(llabs[std::clamp<int>(lastl, 1, 32)]))
                marksnapstep(mtimercnt);
            if (ploptions.useflt->Checked() && r.setmain) {
                selfilter = true;
                const int w = lparpsinvrs ? 250 : 50;
                if (PianoGraph->tmonlyset.test(size_t(((n->miditime % w) + w) % w)))
                    n->proll = true;
            }
        }
        if (r.lparps && !lpmidiinarps)
            arpforrepeat();
        if (r.kbLp)
            sectionlprepeat();
        if (humanz && lastsel >= 1 && lastsel <= 39 && lastselset.test(size_t(lastsel))) {
            mainsfv = static_cast<int16_t>(mainsfv + 1);
            maincnst = 1;
        } else {
            mainsfv = mainsfvtmp;
            maincnst = 0;
        }
    }
    // Humanize marks.
    if (r.setmain && (secdancemid || kblpleft) && !humanz && lastselset.any() && n->midion &&
        lastl < 40 && lastselset.test(lastl)) {
        n->proll = true;
        selfilter = true;
    }
    // The Lp2 row dances too.
    if (r.lpnew && !repeatforsection && secdancemid2 && secdance2 > 0 &&
        dancewindow(secdance2, sect2, lparpsinvrs2)) {
        lp2step();
        if (PianoGraph->snapto->Checked() || k1all)
            marksnapstep(mtimercnt);
        strumhandoff();
        if (r.kbLp) {
            Lp2used = true;
            if (lpnewfltr)
                sectionlprepeat();
            else
                sectionlprepeat2();
            Lp2used = false;
        }
    }
}

void Tmidiplayer::slicelengthflush()
{
    if (!stayslice || !useslicelnth || durlast < 1 || arpseqtim % durlast != 0)
        return;
    uint8_t chn = 0;
    int16_t num = 0;
    flushqueue(sliceofs, 60, chn, num);
}

bool Tmidiplayer::slicewalk()
{
    const int count = std::min<int>(lpindex, 16);
    if (count < 1)
        return false;
    if (!slicestep::next(stayar, count, curlp, upv, swv, swv2, swv2bool))
        return false;
    for (int i = 0; i <= 5; ++i)
        lengths[i]->Font().setColor(Form1->drkskn ? cl3DLight : labcolor);
    const int k = stayar[curlp];
    atloopSpin->setValue(k);
    raccfromvar = static_cast<uint16_t>(numinloop * (k - 1));
    loopfromvar = int32_t(numinloop) * (k - 1) + lftv;
    if (snaplab->Caption() != "Snap On")
        loopfromvar -= snapupdnv;
    looptovar = int32_t(numinloop) * k + lftv + snapupdnv;
    const int code = k <= 16 ? stayln[k] : 0;
    // The code's fraction is taken from the slice start, which holds lftv already.
    if (code >= 1 && code <= 5)
        looptovar = loopfromvar + sectionlength(numinloop, code) + lftv + snapupdnv;
    mtimercnt = static_cast<uint16_t>(loopfromvar);
    ttmp2 = mtimercnt;
    if (cycleslice && atloopSpin->Value() == cycleslicecnt) {
        accsliceon = true;
        frstslc = true;
        mainpause = true;
        accpause = false;
        if (Form5->st.stayslice && cyclesliceacc2 > 0)
            acc2pause = true;
    }
    return true;
}

void Tmidiplayer::stayatstage(const MainReads &)
{
    if (tadd == 0)
        return;
    // Played backwards (a negative step) the held section is left at its start and taken again
    // from its end, as forwards it is left at its end and taken again from its start: a pass
    // walks the same steps either way, the step past the window's end included.
    const bool back = tadd < 0;
    const int32_t first = stayslice ? loopfromvar + 1 : loopfromvar + splr;
    // 1.
    slicelengthflush();
    // 2. The end of the held section.
    if (!back ? int32_t(mtimercnt) > looptovar + splrsp : mainpos() <= first) {
        const bool slicing = stayslice && stayset != 0;
        bool moved = false;
        if (slicing && !(cycleslice && (accsliceon || acc2sliceon)))
            moved = slicewalk();
        for (midifpointer p = mainst; p && p->link; p = p->link)
            p->pld = false;
        stayin = !stayin;
        // The notes struck in the window whose note-offs lie beyond it end here, the lowest and
        // highest too: the window may not come round to their note-offs again. Backwards they
        // end as the next pass begins, as at the loop's own end: a note struck at the pass's
        // last step sounds for that step.
        if (back) {
            mainbackwrap = true;
        } else {
            finishoffs();
            // So does the Trig note the played notes fired: its release waits for the next fire,
            // which never comes when the window does not come round to a step that fires it.
            PianoGraph->playedtrigend();
        }
        if (!stayslice) {
            mtimercnt = static_cast<uint16_t>(pianoroll->loopselecting() ? pianoroll->gfromvarls - 2
                                                                    : loopfromvar + splr - 1);
            arpseqtim = wwtmp;
            ww = wwtmp;
            wwbool = true;
            moved = true;
        }
        // Backwards the next advance lands on the last step of the window.
        if (back && moved) {
            mtimercnt = static_cast<uint16_t>(looptovar + splrsp + 2);
            ttmp2 = mtimercnt;
        }
        if (pianoroll->Showing() && !pianoroll->StayAtLp->Checked()) {
            pianoroll->gfromvar = int32_t(numinloop) * (lastl - 1);
            pianoroll->gtovar = int32_t(lastl) * numinloop;
        }
        return;
    }
    // 3. Outside the held section: before it forwards, beyond its end backwards.
    const int32_t last = looptovar + splrsp + 1;
    if (!stayslice && (!back ? int32_t(mtimercnt) < first : mainpos() > last)) {
        for (midifpointer p = mainst; p && p->link; p = p->link)
            p->pld = false;
        mtimercnt = static_cast<uint16_t>(!back ? first : last);
        if (!accpunch)
            mtimercnt2 = mtimercnt;
        arpseqtim = ww = wwtmp;
        wwbool = true;
    }
}
