// Player 1's transport: playing a slot (both rows, every page), the note-off sweep, "Stop"
// and the file player's Stop, Clip Mode, the mouse and key handlers of the store and play
// buttons, and the page switches of the two rows.
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "player/PlayerUnit.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerReplace.h"
#include "player/RepeatCountUnit.h"


#include "arps/Arp.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbBlue.h"
#include "keyboard/KbLinks.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <optional>

namespace {
// The count of note-ons sent when Stop last silenced the port, until its button is released.
std::optional<uint32_t> stopsilenced;

bool hasCaption(TButton *b) { return b && !b->Caption().empty(); }
int tagOf(TObject *o)
{
    auto *c = dynamic_cast<TControl *>(o);
    return c ? static_cast<int>(c->Tag()) : 0;
}
}  // namespace

int Tmidiplayer::sectionsdiv() const { return std::max(1, samSpin->Value()); }

bool Tmidiplayer::clockbyplayer() const { return !Form1->Defain->Checked() && !miplyr->Checked(); }

// The reset of "List/Transpose" that every slot start does.
void Tmidiplayer::transposereset()
{
    if (!listspin->Checked()) {
        chglb = false;
        if (replacegroup)
            replacegroup->TransSpin->setValue(0);  // chglb is clear: no note moves
        translast = 0;
        chglb = true;
    }
}

// ------------------------------------------------------------------ playing a slot

void Tmidiplayer::playstored1Click(TObject *Sender)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    int n = tagOf(Sender);
    if (n >= 41 && n <= 56)
        n -= 40;
    if (n < 1 || n > 16)
        return;
    playslot(n, b ? b : playbuts[n]);
}

void Tmidiplayer::playslot(int n, TButton *button)
{
    // 1.-3.
    if (!clip->Checked()) {
        if (hasCaption(lasTsButton))
            lasTsButton->setCaption("");
        button->setCaption("P");
    }
    lasTsButton = button;
    seqcnt = 0;
    if (p2active)
        zmidiplayer->stopstoreplayClick(button);
    p2active = p2play = false;
    // 4.
    if (Store1->Caption() == "41" && !assemblyusebuttag()) {
        playstored41(button);
        return;
    }
    // 5.-13.
    if (!slotsaved(n)) {
        storeplay = false;
        return;
    }
    // OnMove's boxes pause the Main with its notes held: the new list would not end them.
    if (storeplay || playpause || !mainnotes.empty())
        finishoffs();
    tadd = static_cast<int16_t>(time2->Checked() ? 1 : taddspin->Value());
    arpseqtim = wwtmp;
    ww = wwtmp;
    if (n >= 2)
        playpause = false;
    notesftlast = 0;
    transposereset();
    if (n == 1)
        playpause = false;
    storeflag = false;
    // 14.-19.
    const int tag = static_cast<int>(button->Tag());
    if (clip->Checked()) {
        button->Font().setName("MS Sans Serif");
        mainloop = cliplength->Value();
        if (tag >= 0 && tag <= 31 && (clipset >> tag & 1u))
            clipmute(tag);
        else
            clipfill(slothead(n), tag);
    } else
        mainloop = loopnums[n];
    if (n <= 5)
        mtimercntbu = mtimercnt;
    if (!clip->Checked() && resetplay->Checked())
        mtimercnt = static_cast<uint16_t>(tadd == 1 ? ww10 : loopnums[n]);
    mainst = mainc = clip->Checked() ? mfclipst : slothead(n);
    if (n >= 6)
        mtimercntbu = mtimercnt;
    slotstarted(n, Label4, n);
}

// The end of every slot start: sections, the slot playing, the clock, its label.
void Tmidiplayer::slotstarted(int n, TLabel *label, int shown)
{
    nnumlps = 0;
    numinloop = static_cast<uint16_t>(mainloop / sectionsdiv() + 1);
    buttnon = static_cast<int16_t>(n);
    storeplay = true;
    if (clockbyplayer())
        Timer1->setEnabled(true);
    label->setCaption("Play" + std::to_string(shown));
    freedetached();
}

void Tmidiplayer::playstored1732Click(TObject *Sender) { playbank(Sender, 18); }
void Tmidiplayer::playstored41(TObject *Sender) { playbank(Sender, 41); }
void Tmidiplayer::playstored61(TObject *Sender) { playbank(Sender, 58); }

// One play operation for the three banks; `page` is the first slot of the bank.
void Tmidiplayer::playbank(TObject *Sender, int page)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    if (page != 18 && clip->Checked())
        return;  // the 41-56 and 58-73 pages take no part in clips
    seqcnt = 0;
    if (page == 18) {
        if (p2active)
            zmidiplayer->stopstoreplayClick(Sender);
        p2active = p2play = false;
        if (Store18->Caption() == "61" && !assemblyusebuttag()) {
            if (!clip->Checked())
                playstored61(Sender);
            return;
        }
    }
    if (page == 41 && !(seqplay && seqset.none() && !plydn) && b)
        lasTsButton = b;
    if (storeplay || playpause || !mainnotes.empty())
        finishoffs();
    // 4. The slot: the pressed button's, or the one playing when no play button was pressed.
    int n = 0;
    TButton *button = nullptr;
    if (seqplay && seqset.none() && !plydn)
        n = buttnon;
    else {
        n = assemblyusebuttag() ? assemblybuttag() : tagOf(Sender);
        button = b;
    }
    if (!clkover17)
        n = buttnon;
    // A slot number of another bank (buttnon while another row plays) plays nothing here.
    if (n < page || n > page + 15)
        return;
    if (!slotsaved(n)) {
        if (page != 18)
            storeplay = false;
        return;
    }
    if (!clip->Checked() && !seqplay && page != 41) {
        if (hasCaption(lasTsButton))
            lasTsButton->setCaption("");
        if (TButton *p = button ? button : playbutton(n))
            p->setCaption("P");
    }
    if (!seqplay)
        lasTsButton = button ? button : playbutton(n);
    // 8.
    tadd = static_cast<int16_t>(time2->Checked() ? 1 : taddspin->Value());
    arpseqtim = ww = wwtmp;
    playpause = false;
    notesftlast = 0;
    transposereset();
    startstore = storeflag = false;
    offmtimercnt = mtimercnt;
    // 9.-11.
    const int t = button ? static_cast<int>(button->Tag()) : n;
    if (!clip->Checked() || seqplay)
        mainloop = loopnums[n];
    else {
        if (button)
            button->Font().setName("MS Sans Serif");
        mainloop = cliplength->Value();
        if (t >= 0 && t <= 31 && (clipset >> t & 1u))
            clipmute(t);
        else
            clipfill(slothead(n), t);
        lasttg = static_cast<int16_t>(t);
    }
    if (!clip->Checked() && resetplay->Checked())
        mtimercnt = static_cast<uint16_t>(tadd == 1 ? ww10 : loopnums[n]);
    gooffs = true;
    if (storeplay)
        mmf1coffs = mainst;
    else
        gooffs = false;
    mainst = mainc = clip->Checked() ? mfclipst : slothead(n);
    mtimercntbu = mtimercnt;
    if (page == 41)
        slotstarted(n, Label4, n);
    else
        slotstarted(n, Label15, n + 3);
}

// ------------------------------------------------------------------ note-off sweep and Stop

void Tmidiplayer::finishoffs()
{
    // Every note the loops left sounding ends, whatever its pitch: a mark never goes without its
    // note-off (bass notes below 20 and notes above 100 would ring on otherwise).
    for (int c = 1; c <= 16; ++c) {
        const noteset due{{chanon[c].w[0] | mainnotes.held(c).w[0], chanon[c].w[1] | mainnotes.held(c).w[1]}};
        due.each([&](int n) {
            endednote(c, n);
            // Each note ends through the record of the loop that struck it (Player 2's notes
            // share the sounding marks); a mark no record holds (a note heard on a MIDI-in
            // channel, one another path sounded) ends on the wire as it always did.
            if (mainnotes.holds(n, c))
                mainnotes.release(n, c);
            else if (zmidiplayer && zmidiplayer->notes.holds(n, c))
                zmidiplayer->notes.release(n, c);
            else
                LayoutForm->NoteOff(n, 0, c);
        });
        chanon[c].clear();
    }
}

void Tmidiplayer::endednote(int chan, int note)
{
    if (!miditextform->recording())
        return;
    rectype row;
    row.vol = 0;
    row.midinote = 1;
    row.midioct = static_cast<uint8_t>(chan);
    row.midinum = static_cast<uint8_t>(note);
    row.midion = false;
    row.midichan = static_cast<uint8_t>(chan);
    miditextform->appendrow(row);
}

void Tmidiplayer::endnotes(PartNotes &part)
{
    endnotes(part, [](int, int) { return true; });
}

void Tmidiplayer::endparts()
{
    for (PartNotes *p : parts())
        endnotes(*p);
}

// Stop's keyboard row: the edit boxes, "Use Replace", every Syncop back to its first step and the
// Acc trigger's channel walk back to its start.
void Tmidiplayer::stopkeyboardedits()
{
    TPianoGraph &pg = *PianoGraph;
    const OnPointHiddenBoxes &h = kbonpoint::hiddenboxes();
    for (TCheckBox *b : {pg.selectpnt, pg.Analyse, pg.rightleftmove, h.mutet, pg.tmonpnt, pg.Oct, pg.plussoff,
                         pg.Chnonpnt, h.addpnt})
        if (b)
            b->setChecked(false);
    pg.UseReplace->setChecked(false);
    pg.playonpt = pg.accnegflag = true;
    pg.mr2setcnt = 1;
    for (kbtrig::Kind k : {kbtrig::Trig, kbtrig::Acc, kbtrig::Lp}) {
        pg.trigrec(k).slow = 1;
        pg.trigrec(k).slowrem = 0;
    }
    pg.trigslowarp = 1;
    pg.trigslowremarp = 0;
    for (int c = 1; c <= 16; ++c)
        pg.chnopt[c] = 20;
}

void Tmidiplayer::stopstoreplayClick(TObject *Sender)
{
    // The controls put back below silence nothing themselves: the transport at the end resets
    // the port once.
    PortResetHold hold;
    // Selection and section display.
    if (secdancemid && mainsfvtmp > 0)
        mainsfv = mainsfvtmp;
    secdancemid = false;
    kblpleft = false;
    mainpause = accpause = acc2pause = false;
    stayslice = dub2 = false;
    accheld.clear();
    acc2held.clear();
    upv = true;
    upp->Font().setColor(clLime);
    for (TLabel *l : {dnn, swch, zz})
        l->Font().setColor(labcolor);
    sect = sect2 = asect = 0;
    sectadd = sectadd2 = 1;
    sectionsreset();
    // Boxes.
    clip->setChecked(false);
    clip->setEnabled(true);
    stopping = true;  // nor do these boxes sweep the keyboard's notes
    for (TCheckBox *b : {miplyr, miacc, ChanRepeat, chanrepeat2, RepClick, StayAtLp, Silence, mutechan2})
        b->setChecked(false);
    stopping = false;
    expand->setChecked(false);
    resetplay->setChecked(true);
    for (TCheckBox *b : {SelectFiltered, triggeracc, expand, Overlap})
        b->setChecked(false);
    onpointlinks::stopreset(*this);  // "Kb Lp" label, useflt, "Drag Only", "Lp2", the section "Acc" box
    optionctl::stopreset(*this);  // followmt
    // Repeat Count.
    if (repeatbool || repeatboolacc || repeatbooldub2) {
        for (TMenuItem *m : {rtrn, kpandacc}) {
            m->setChecked(false);
            m->setEnabled(false);
        }
        repeatbool = repeatboolacc = repeatbooldub2 = repeatbooldub = repeatboolacc2 = false;
        Label1->setCaption("Step Pause");
        rcunit(*this).offrcClick(Sender);
    }
    // Captions.
    mutechan2->setCaption("Ch/Range Only");
    keyplaying->setCaption("Keybd");
    seqlab->setCaption("off");
    pushbutonoff->setCaption("off");
    sustainonoff->setCaption("off");
    ntrlplay->setCaption("Off");
    playsust->setCaption("Off");
    for (TButton *b : {offset, qoffset, ploptions.moffset})
        b->setCaption("Offset");
    PianoGraph->reset59->setCaption("Syncop.0");
    if (swgb || swgb2) {
        PianoGraph->modsync->setCaption("==");
        swg = swg2 = 0;
    }
    if (swgbplr) {
        ploptions.modsyncplr->setCaption("=");
        swgplr = 0;
    }
    // Arpeggiator links: unchecking "Trig Plyr" clears the window's own player-trigger flag.
    for (int i = 1; i <= 6; ++i)
        if (TArpBase *w = arpwindow(i))
            w->trigplyr->setChecked(false);
    arptrigplyr = arptrigplyr2 = arptrigplyr3 = atplyr = atplyr2 = false;
    reptrigplyr = accreptrigplyr = reptrigplyrboth = accreptrigplyrboth = false;
    mispin3->setVisible(false);
    // Counters.
    mtimercnt2 = mtimercnt;
    arpseqtim = accsftim = mainsftim = arpseqtimrs = 1;
    taddcnt = 0;
    trigslowplr = 1;
    // Flags of the player.
    dotimer = mainfltr = accfltr = startmidiin = srtplayer2 = ntrlon = false;
    sectionntrlon = secfilter = secfilter2 = pulsefilter = selfilter = storeplayb = Pushplay = false;
    seqplay = false;
    sectionntrlonunison = followmtvar = trigformidiinplyd = accformidiinplyd = togdice = true;
    // Keyboard and fretboard views.
    for (TCheckBox *b : {PianoGraph->rec, PianoGraph->Store, PianoGraph->mvonpnt, PianoGraph->onptLp,
                         PianoGraph->playvconly, PianoGraph->playtmonly, PianoGraph->onptchan,
                         PianoGraph->acctrig, PianoGraph->holdlp})
        b->setChecked(false);
    PianoGraph->offplay = true;
    PianoGraph->playtmonlyflg = PianoGraph->playvconlyflg = true;
    PianoGraph->tm5onlyset.reset();
    PianoGraph->tmonlyset2.reset();
    PianoGraph->vconlyset.clear();
    PianoGraph->setmain->setChecked(true);
    stopkeyboardedits();
    for (TCheckBox *b : {GuitarGraph->onptchan, GuitarGraph->acck})
        b->setChecked(false);
    voiceinfo->none->setChecked(true);
    Form4->Close();
    Form5->Close();
    Form4->resetsyncop();
    if (SessionForm)
        SessionForm->main->setChecked(true);
    pianoroll->RadioGroup1->setItemIndex(0);
    if (pianoroll->Showing())
        pianoroll->Close();
    if (zmidiplayer)
        zmidiplayer->repeatbool = false;
    for (auto &s : chanon)
        s.clear();
    // Store Real Time.
    if (realing)
        StopStoringClick(Sender);
    else if (zmidiplayer && zmidiplayer->realing)
        zmidiplayer->StopStoringClick(Sender);
    // Transport.
    playpause = msustain = storeplay = false;
    tmpospin->setValue(0);
    hold.release();
    StopClick(Sender);
    stopsilenced = LayoutForm->noteOnsSent;
}

void Tmidiplayer::stopstoreplayMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight) {
        ArpForm->Close();
        return;
    }
    PortResetHold hold;
    expand->setChecked(false);
    expand->setCaption("Expand");
    snapupdn->setVisible(false);
    snaplab->setVisible(false);
    snaplab->setCaption("Snap Off");
    Stretch->setChecked(false);
    recing = false;
    PianoGraph->rec->setChecked(false);
    // The remembered shift first, so that the spin going back to 0 moves no note.
    timesftlast = 0;
    timesftSpin->setValue(0);
    voiceinfo->rec->setChecked(false);
    if (SessionForm)
        SessionForm->rec->setChecked(false);
    Generate->rec->setChecked(false);
    pianoroll->keep->setChecked(false);
    // The click before this release has just silenced the port: again only when a note has
    // started since.
    hold.release();
    if (stopsilenced != LayoutForm->noteOnsSent)
        resetoutput();
    stopsilenced.reset();
    ++stpv;
}

// m = 1: all six arpeggiators, 2: the three Alt windows, 3: Arp1, Arp2, Arp3.
void Tmidiplayer::togglearps(int m)
{
    const int first = m == 2 ? 4 : 1, last = m == 3 ? 3 : 6;
    for (int i = first; i <= last; ++i)
        if (TArpBase *w = arpwindow(i); w && w->Showing())
            w->Cycleonce->setChecked(!w->Cycleonce->Checked());
    if (TArpBase *lead = arpwindow(m == 2 ? 4 : 1); lead && lead->Cycleonce->Checked())
        PianoGraph->newmidioutreset();
}

void Tmidiplayer::StopClick(TObject *)
{
    storeplayb = false;
    importhb = false;
    Playing->setCaption("");
    if (LinearStore->Checked() && storeflag) {
        storeflag = false;
        mainloop = miditextform->timercnt;
        const int pat = storepat;
        finishcapture(pat);
        // The Acc slot (17) gets no take here, so its loop length stays.
        if (isslot(pat))
            loopnums[pat] = miditextform->timercnt;
        startSpin->setMaxValue(miditextform->timercnt);
    }
    // The reset silences what still sounds: a recording running on keeps each such note as
    // long as it sounded, released here.
    if (miditextform->recording())
        miditextform->closeheld();
    resetoutput();
    setchanlab(15);
    PianoGraph->onptLp->setChecked(false);
    repeatbooldub2 = false;
}

void Tmidiplayer::StopMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    playbool = false;
    Playfile->setCaption("Play");
    Stop->setEnabled(false);
    Openfile->setEnabled(true);
}

// ------------------------------------------------------------------ Clip Mode

// Unticking the box with the left button ends the clip as Stop does.
void Tmidiplayer::clipMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft && !clip->Checked())
        stopstoreplayClick(Sender);
}

void Tmidiplayer::clipClick(TObject *)
{
    if (seqplay) {
        seqplay = false;
        seqlab->setCaption("off");
    }
    if (buttnon >= 39 && (storeplay || repeatbool)) {
        if (clip->Checked())
            clip->setChecked(false);
        return;
    }
    clipset = 0;
    tagselected = 0;
    for (int i = 1; i <= 16; ++i)
        playbuts[i]->setCaption("");
    for (int i = 18; i <= 33; ++i)
        bankplaybuts[i]->setCaption("");
    if (!clip->Checked())
        return;
    clipchnsper.fill(0);
    if (SessionForm)
        SessionForm->followslot(buttnon);
    clipsused = 0;
    cliplength->setEnabled(true);
    mainloop = cliplength->Value();
    looptovar = cliplength->Value();
    numinloop = static_cast<uint16_t>(mainloop / sectionsdiv() + 1);
    // A new clip list; the old one may be what plays now and is read as the first part.
    midifpointer old = mfclipst;
    mfclipst = mfclipc = newlist();
    if (storeplay || repeatbool)
        clipfill(mainst, lasTsButton ? static_cast<int>(lasTsButton->Tag()) : 0);
    retirelist(old);
    freedetached();
}

void Tmidiplayer::clipfill(midifpointer source, int tg)
{
    midclipset = 0;
    chanset32 part = 0;
    bool has10 = false;
    midifpointer old = nullptr;
    if (storeplay || repeatbool) {
        for (midifpointer c = mfclipst; c && c->link; c = c->link)
            if (c->midichan == 10)
                has10 = true;
    } else {
        old = mfclipst;
        mfclipst = newlist();
    }
    if (lasTsButton)
        lasTsButton->setCaption("On");
    if (tg >= 0 && tg <= 31)
        clipset |= 1u << tg;
    ++clipsused;
    const int len = cliplength->Value();
    midifpointer end = lastnode(mfclipst);
    for (midifpointer c = source; c && c->link; c = c->link) {
        if ((midcliped && chanHas(voiceinfo->mixchns, c->midichan)) || c->miditime > len || c->midinum <= 10 ||
            (has10 && c->midichan == 10))
            continue;
        if (c->midion && midcliped)
            midclipset |= 1u << c->midichan;
        if (c->midinum > 100)
            c->midinum = static_cast<int16_t>(c->midinum - 12);
        midiftype v;
        v.but2 = static_cast<int16_t>(tg);
        copynotefields(v, *c);
        end = putnode(end, v);
        part |= 1u << c->midichan;
    }
    mfclipc = end;
    mainst = mainc = mfclipst;
    for (midifpointer c = mfclipst; c && c->link; c = c->link)
        if (!c->midion)
            c->vol = 0;
    if (tg >= 1 && tg <= 33)
        clipchnsper[tg] = part;
    part &= 131070;
    voiceinfo->mixchns |= part;
    chansused |= part;
    retirelist(old);
}

void Tmidiplayer::clipmute(int tg)
{
    if (tg >= 1 && tg <= 33)
        clipchnsper[tg] = 0;
    if (clipsused <= 1)
        return;  // a single part is never muted
    if (tg == tagselected) {
        selfilter = false;
        if (seqbutt && seqbutt->Tag() == tg)
            seqbutt->Font().setName("MS Sans Serif");
    }
    bool on = false;
    listedited();  // muted parts move out of the loop and back
    for (midifpointer c = mainst; c && c->link; c = c->link) {
        if (c->but2 != tg)
            continue;
        if (c->miditime > mainloop + 8000) {
            if (c->midion)
                LayoutForm->NoteOff(c->midinum, 0, c->midichan);
            if (tg >= 1 && tg <= 33)
                clipchnsper[tg] |= 1u << c->midichan;
            c->miditime = c->midik;
            c->midik = 0;
            on = true;
        } else {
            c->midik = static_cast<uint16_t>(c->miditime);
            c->miditime += mainloop + 8000;
            on = false;
        }
    }
    if (lasTsButton)
        lasTsButton->setCaption(on ? "On" : "Off");
}

void Tmidiplayer::clipselect(int)
{
    for (midifpointer c = mfclipst; c && c->link; c = c->link)
        c->proll = c->but2 == tagselected;
    mainst = mainc = mfclipst;
    freedetached();
}

// ------------------------------------------------------------------ mouse and keys

void Tmidiplayer::Store1MouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    if (!b)
        return;
    const int t = static_cast<int>(b->Tag());
    if (Button == mbLeft) {
        seqbutt = b;
        if (!storeplay)
            buttnon = static_cast<int16_t>(t);
    } else if (Button == mbMiddle) {
        if (clip->Checked() && seqbutt && seqbutt->Tag() >= 1 && seqbutt->Tag() <= 36 &&
            seqbutt->Tag() == tagselected && seqbutt->Font().Name() == "Goudy Stout")
            seqbutt->Font().setName("MS Sans Serif");
        seqbutt = b;
        if (clip->Checked())
            selfilter = false;
        if (t >= 1 && t <= 36) {
            if (seqset.test(static_cast<size_t>(t))) {
                seqset.reset(static_cast<size_t>(t));
                b->Font().setName("MS Sans Serif");
                selfilter = false;
            } else {
                seqset.set(static_cast<size_t>(t));
                b->Font().setName("Goudy Stout");
                if (clip->Checked() && t <= 31 && (clipset >> t & 1u)) {
                    selfilter = true;
                    tagselected = static_cast<int16_t>(t);
                    clipselect(t);
                }
            }
        }
    }
}

void Tmidiplayer::playstored1MouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    mainpause = false;
    PianoGraph->rec->setChecked(false);
    if (SessionForm)
        SessionForm->rec->setChecked(false);
    pianoroll->keep->setChecked(false);
    chanxnum.fill(0);
    accchanxnum.fill(0);
    lastsftim = -1;
    if (seqplay && seqset.none())
        plydn = true;
    playpress(Button);
}

void Tmidiplayer::Bp18MouseDown(TObject *, TMouseButton Button, TShiftState, int, int) { playpress(Button); }

// What a press on any play button means: middle marks a clip part or auditions the section,
// right keeps the Acc2 loop playing through the start.
void Tmidiplayer::playpress(TMouseButton Button)
{
    clkover17 = seqovrride = true;
    if (Button == mbMiddle) {
        if (clip->Checked())
            midcliped = true;
        else
            playmiddle(true);
        return;
    }
    if (clip->Checked())
        midcliped = false;
    if (Button == mbRight && ntrlon)
        keepntrlon = true;
}

void Tmidiplayer::playstored1MouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    auto *sb = dynamic_cast<TButton *>(Sender);
    const bool left = Button == mbLeft;
    // 1.-3.
    if (Showloop->Checked())
        repshowloop = 0;
    if (left && !resetplay->Checked())
        for (midifpointer c = mainst; c && c->link; c = c->link)
            c->pld = false;
    if (!stayslice) {
        if (Button != mbMiddle)
            atloopSpin->setValue(0);
        for (int i = 1; i <= 32; ++i) {
            llabs[i]->setVisible(false);
            llabs[i]->Font().setStyle(TFontStyles{});
            llabs[i]->Font().setColor(labcolor);
        }
    }
    selfilter = xtskip = xtskip2 = xtskip3 = false;
    PianoGraph->offplay = false;
    PianoGraph->rec->setChecked(false);
    RepClick->setChecked(false);
    ploptions.useflt->setChecked(false);
    PianoGraph->tmonlyset.reset();
    mainsftim = 0;
    phaseaccclocks(true, true);  // a playing Acc or Acc2 keeps to Main's steps
    dotimer = true;
    zeromidused = false;
    if (ntrlon && !keepntrlon) {
        ntrlon = false;
        ntrlplay->setCaption("Off");
        endnotes(acc2notes);  // the Acc2 stops here: none of its releases will come
    }
    // A new start shifts and stretches nothing until asked: the remembered shifts first, so
    // that the spins going back to 0 move no note.
    Stretch->setChecked(false);
    timesftlast = notesftlast = 0;
    timesftSpin->setValue(0);
    notesftSpin->setValue(0);
    stepping = false;
    voiceinfo->rec->setChecked(false);
    voiceinfo->selected = false;
    if (SessionForm)
        SessionForm->rec->setChecked(false);
    pianoroll->keep->setChecked(false);
    // 4.
    TButton *butt = left ? lasTsButton : sb;
    if (!butt)
        return;
    const bool same = butt->Tag() == lasttag;
    if (!same)
        expand->setChecked(false);
    lasttag = lasTsButton ? static_cast<int16_t>(lasTsButton->Tag()) : 0;
    // 5. Right and middle presses start the slot here.
    if (!left) {
        rtclked = true;
        const int t = static_cast<int>(butt->Tag());
        if ((t >= 1 && t <= 16) || (t >= 41 && t <= 56))
            playslot(t > 16 ? t - 40 : t, butt);
        else if (t >= 18 && t <= 33)
            playstored1732Click(butt);
        else if (t >= 58 && t <= 73)
            playstored61(butt);
        if (!resetplay->Checked())
            for (midifpointer c = mainst; c && c->link; c = c->link)
                c->pld = false;
        if (same && clip->Checked()) {
            voiceinfo->voiceinfookClick(nullptr);
        } else if (Button == mbRight) {
            if (voiceinfo->Showing() && !voiceinfo->mutev->Checked())
                voiceinfo->voiceinfookClick(nullptr);
        } else if (Button == mbMiddle) {
            if (!clip->Checked()) {
                playmiddle(false);
                resetoutput();
            } else if (midcliped) {
                if (midclipset)
                    voiceinfo->mixchns |= midclipset;
                else if (butt->Caption().empty()) {
                    if (t >= 0 && t <= 31)
                        clipset &= ~(1u << t);
                    butt->setCaption("");
                }
            }
        }
        if (SessionForm && SessionForm->Showing()) {
            SessionForm->shownotesClick(nullptr);
            if (butt->Caption() == "Off")
                SessionForm->initbut();
        }
    }
    // 6.-9.
    selfilter = false;
    sizelppattern();
    if (left) {
        mlabelcolor();
        rtclked = false;
        uselesacc = uselesacc2 = true;
        repeatfadebool = false;
    }
    laststartspin = 0;
    if (!repeatbool && !repeatboolacc && !dub2) {
        trimreset();
        rcnumb = 0;
    }
    // 10. Completing the start of the slot.
    if (left || assemblyusebuttag()) {
        selfilter = false;
        chansused = 0;
        repmain = 0;
        int16_t tmpnum = 0;
        bool drums = false;  // the loop sounds channel 10
        for (midifpointer c = mainst; c && c->link; c = c->link) {
            drums = drums || (c->midion && c->miditime <= mainloop && c->midichan == 10 && c->midinum > 10);
            c->midioct = c->midichan;
            if (c->midinum != 0)
                tmpnum = c->midinum;
            else
                c->midinum = tmpnum;
            c->tmpnum = tmpnum;
            c->proll = false;
            c->midimoveud = true;
            if (c->midion && c->miditime <= mainloop && c->midichan != 10 && c->midinum > 20) {
                chansused |= 1u << c->midichan;
                for (int i = 1; i <= 12; ++i)
                    for (int j = 3; j <= 6; ++j) {
                        const int e = LayoutForm->plonums[i][j].note;
                        if (e == c->midinum || e == c->midinum + 12 || e == c->midinum - 12)
                            c->midinote = static_cast<int16_t>(i);
                    }
                pcAdd(repmain, c->midinote);
            }
            if (!clip->Checked())
                c->but2 = 127;
            c->but = buttnon;
        }
        if (playchanspin->Value() == 0)
            chanset = chansused & ~(1u << 10);
        allmain = chansused;
        if (!voiceinfo->Showing()) {
            // The hidden Mix's row (read by the Repeat Count) takes what the loop sounds, the
            // drums as well: chansused leaves channel 10 out.
            voiceinfo->takeloop(chansused | (drums ? chanset32{1} << 10 : 0));
            chansused2 = chansused;
            voiceinfo->mixchns2 = chans2used;
        } else {
            voiceinfo->voiceinfookClick(nullptr);
        }
        if (SessionForm && SessionForm->Showing()) {
            SessionForm->shownotesClick(nullptr);
            if (butt->Caption() == "Off")
                SessionForm->initbut();
        }
        clkover17 = seqovrride = pushpl2stoped = true;
        LayoutForm->seqstarted = false;
        if (atloopSpin->Value() == 0) {
            loopfromvar = 0;
            looptovar = mainloop;
        } else {
            const int k = atloopSpin->Value();
            loopfromvar = numinloop * (k - 1);
            looptovar = numinloop * k;
        }
        p2active = p2play = false;
        firstmv = nfirstmv = true;
        durlast = 4;
        Generate->docopchan = true;  // the generator's next copy takes an undo snapshot
        if (jazzspin->Value() > 2)
            arpseqtim = ww = wwtmp;
        slotstartkeyboardedits(same);
        if (!accpunch)  // a punched-in Acc loop keeps its own counter
            mtimercnt2 = mtimercnt;
        chansused = 0;
        time2max = 0;
        for (int i = 1; i <= 12; ++i)
            if (clabs[i])
                clabs[i]->setVisible(false);
        PianoGraph->Store->setChecked(false);
        if (!stayslice && resetplay->Checked() && lastl >= 1 && lastl <= 32) {
            llabs[lastl]->setVisible(false);
            lastl = 1;
        }
        if (!stayslice && StayAtLp->Checked())
            StayAtLpClick(Sender);
        if (storeplay && pianoroll->Showing() && pianoroll->RadioGroup1->ItemIndex() == 0)
            pianoroll->StringGridupdate();  // the Grid shows the loop that now plays
    }
    // The reversal buttons keep no checked state, so dorvrs only needs to end set.
    dorvrs = true;
    if (left)
        pianoroll->Cop2chan();  // the Grid's undo starts from the new Main list
    // The Acc2 loop was kept through this start only; the next press decides again.
    keepntrlon = false;
}

// A slot start frees the keyboard's blue-note commands while it does not play the keys, and a
// new slot leaves no on-point edit armed on the Main list.
void Tmidiplayer::slotstartkeyboardedits(bool same)
{
    TPianoGraph &pg = *PianoGraph;
    if (!keyplaying->Checked()) {
        kbblue::enableedits(pg);
        pg.Analyse->setChecked(false);
    }
    if (same || pg.setacc->Checked())
        return;
    if (!pg.holdlp->Checked())
        pg.mvonpnt->setChecked(false);
    for (TCheckBox *c : {pg.tmonpnt, pg.Chnonpnt, pg.plussoff, pg.Oct, pg.vol, pg.NoteLength,
                         kbonpoint::hiddenboxes().addpnt})
        if (c)
            c->setChecked(false);
}

void Tmidiplayer::mlabelcolor()
{
    if (PianoGraph->setmain->Checked())
        voiceinfo->none->setChecked(true);
    if (!stayslice)
        for (int i = 1; i <= 32; ++i)
            llabs[i]->setVisible(false);
}

void Tmidiplayer::playstored1KeyUp(TObject *, uint16_t &Key, TShiftState)
{
    if (Key == 27 || Key == 32 || Key == 35) {
        StopStoringClick(nullptr);
        return;
    }
    if (Key != 38 && Key != 40)
        return;
    const int d = Key == 38 ? 1 : -1;
    for (midifpointer c = mfsustst; c && c->link; c = c->link)
        c->miditime += d;
    if (revacc || Accex)
        for (int i = 0; i <= mainloop + 5 && revaccnegar.inRange(i); ++i)
            revaccnegar[i] = false;
}

// ------------------------------------------------------------------ page switches

// The page a row turns to, read from its first store button: +40 from the first page, -40
// back from the second, 0 for any other caption.
static int pagestep(const TButton *first, const char *firstpage, const char *secondpage)
{
    return first->Caption() == firstpage ? 40 : first->Caption() == secondpage ? -40 : 0;
}

void Tmidiplayer::butturnClick(TObject *)
{
    const int d = pagestep(Store1, "1", "41");
    if (d == 0)
        return;
    for (int i = 1; i <= 16; ++i)
        for (TButton *b : {storebuts[i], playbuts[i]}) {
            const int t = static_cast<int>(b->Tag());
            b->setTag(t + d);
            const std::string c = b->Caption();
            if (!c.empty() && c != "P" && c != "On" && c != "Off")
                b->setCaption(std::to_string(t + d));
        }
    std::bitset<80> moved;
    for (int t = 0; t < 80; ++t)
        if (seqset.test(static_cast<size_t>(t))) {
            const int to = (t >= (d > 0 ? 1 : 41) && t <= (d > 0 ? 16 : 56)) ? t + d : t;
            if (to >= 0 && to < 80)
                moved.set(static_cast<size_t>(to));
        }
    seqset = moved;
    if (seqplay && seqset.any())
        buttnon = static_cast<int16_t>(buttnon + d);
}

void Tmidiplayer::butturn2Click(TObject *)
{
    const int d = pagestep(Store18, "21", "61");
    if (d == 0)
        return;
    for (int i = 18; i <= 33; ++i)
        for (TButton *b : {bankstorebuts[i], bankplaybuts[i]}) {
            const std::string c = b->Caption();
            if (c == "On" || c == "Off")
                continue;
            const int t = static_cast<int>(b->Tag());
            const bool numeric = !c.empty() && c != "P";
            int shown = t;
            if (numeric)
                try {
                    shown = std::stoi(c);
                } catch (const std::exception &) {
                    continue;
                }
            const int n = shown + d;
            if (numeric) {
                b->setCaption(std::to_string(n));
                b->setTag(n - 3);
            } else
                b->setTag(t + d);
        }
}

bool Tmidiplayer::assemblyusebuttag() { return SessionForm && SessionForm->usebuttag; }
int16_t Tmidiplayer::assemblybuttag() { return SessionForm ? SessionForm->buttag : 0; }
