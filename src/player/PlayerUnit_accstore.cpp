// The "Acc  Store / Play" and "Acc2" groups: storing what plays into the Acc and Acc2 lists,
// their play switches, the Acc2 offset and speed.
#include "fretboard/Guitgraph.h"
#include "keyboard/OnPointControls.h"
#include "player/PlayerUnit.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"

#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "player/RepeatCountUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
constexpr chanset32 chanbit(int ch) { return chanset32{1} << ch; }
// Channels 1..16.
constexpr chanset32 ALL16 = 0x1FFFE;
// The channels of the Main loop's note-ons that play (within the loop, above note 20),
// as a slot start counts them.
chanset32 loopchans()
{
    chanset32 s = 0;
    for (midifpointer c = mainst; c && c->link; c = c->link)
        if (c->midion && c->miditime <= mainloop && c->midinum > 20 && c->midichan >= 1 && c->midichan <= 16)
            s |= chanbit(c->midichan);
    return s;
}
}  // namespace

void Tmidiplayer::buildAccControls()
{
    // " Acc  Store / Play ": the counter row, then the stores and the play switch.
    Sync->setBounds(6, 16, 44, 20);
    sLabel1->setBounds(56, 19, 80, 16);
    labfast->setBounds(190, 19, 34, 16);
    samechans = place(new TButton(GroupBox7, "samechans"), "Store Chans", 4, 40, 84, 20);
    samechans->setHint("Stores main playing to Acc with same channels not muted, or with only channels not "
                       "selected if right-clicked. Middle-click to store only notes selected.");
    samechans->OnClick = [this](TObject *s) { samechansClick(s); };
    samechans->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        samechansMouseUp(s, b, sh, x, y);
    };
    contplay = place(new TButton(GroupBox7, "contplay"), "Diff. Chans", 90, 40, 80, 20);
    contplay->setHint("Stores main playing to Acc with different or unused channels. Middle-click to store only "
                      "notes selected.");
    contplay->OnClick = [this](TObject *s) { contplayClick(s); };
    contplay->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        contplayMouseUp(s, b, sh, x, y);
    };
    AddChnn = place(new TButton(GroupBox7, "AddChnn"), "Add", 174, 40, 48, 20);
    AddChnn->setHint("Left click adds channels (or not muted) or notes selected to existing Acc contents.");
    AddChnn->OnClick = [this](TObject *s) { AddChnnClick(s); };
    AddChnn->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        AddChnnMouseUp(s, b, sh, x, y);
    };
    Addpopup = new TPopupMenu(this, "Addpopup");
    AddChan1 = new TMenuItem(this, "AddChan1");
    AddChan1->setCaption("Add/Blend-in Chan");
    AddChan1->setRadioItem(true);
    AddChan1->setChecked(true);
    AddChan1->OnClick = [this](TObject *s) { AddChan1Click(s); };
    ReplaceChan1 = new TMenuItem(this, "ReplaceChan1");
    ReplaceChan1->setCaption("Add/Replace Chan");
    ReplaceChan1->setRadioItem(true);
    ReplaceChan1->OnClick = [this](TObject *) { ReplaceChan1->setChecked(true); };
    Addpopup->Items()->Add(AddChan1);
    Addpopup->Items()->Add(ReplaceChan1);
    AddChnn->setPopupMenu(Addpopup);
    playsust = place(new TButton(GroupBox7, "playsust"), "Off", 140, 16, 40, 20);
    playsust->setHint("Use Mix to turn on Acc channels. Can be triggered by Main Notes using box in Filters area. ");
    playsust->OnClick = [this](TObject *) { playsustClick(); };
    playsust->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        playsustMouseUp(s, b, sh, x, y);
    };
    sustainonoff = place(new TLabel(GroupBox7, "sustainonoff"), "off", 0, 0, 20, 12);
    pushbutonoff = place(new TLabel(GroupBox7, "pushbutonoff"), "off", 0, 0, 20, 12);
    tmoffsetlb = place(new TLabel(GroupBox7, "tmoffsetlb"), "0", 0, 0, 20, 12);
    for (TLabel *l : {sustainonoff, pushbutonoff, tmoffsetlb})
        l->setVisible(false);

    // "Acc2": store, switch, offset and speed.
    ntrlstore = place(new TButton(sGroupBox3, "ntrlstore"), "S", 6, 20, 24, 22);
    ntrlstore->setHint("Stores Main playing to Acc2. Right-click stores channels not selected. Middle-click "
                       "stores notes selected.");
    ntrlstore->OnClick = [this](TObject *s) { ntrlstoreClick(s); };
    ntrlstore->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ntrlstoreMouseUp(s, b, sh, x, y);
    };
    ntrlplay = place(new TButton(sGroupBox3, "ntrlplay"), "Off", 34, 20, 36, 22);
    ntrlplay->setHint("Plays Acc2 channels not muted in Mix.");
    ntrlplay->OnClick = [this](TObject *s) { ntrlplayClick(s); };
    ntrlplay->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        ntrlplayMouseUp(s, b, sh, x, y);
    };
    ntrlUpDn = new TUpDown(sGroupBox3, "ntrlUpDn");
    ntrlUpDn->setBounds(76, 16, 16, 28);
    ntrlUpDn->setMin(-100);
    ntrlUpDn->setMax(100);
    ntrlUpDn->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { ntrlUpDnChangingEx(s, a, v, d); };
    ntrlOffsetlb = place(new TLabel(sGroupBox3, "ntrlOffsetlb"), "0", 96, 24, 24, 16);
    sLabel6->setBounds(124, 24, 50, 16);
    acc2sf = new TUpDown(sGroupBox3, "acc2sf");
    acc2sf->setBounds(178, 16, 16, 28);
    acc2sf->setMin(-100);
    acc2sf->setMax(100);
    acc2sf->OnChangingEx = [this](TObject *s, bool &a, int v, TUpDownDirection d) { acc2sfChangingEx(s, a, v, d); };
    acc2sf->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        acc2sfMouseUp(s, b, sh, x, y);
    };

    // The Acc dice count beside its hidden modifier.
    taddspin2 = new TSpinEdit(GroupBox3, "taddspin2");
    taddspin2->setBounds(8, 22, 46, 22);
    taddspin2->setMinValue(1);
    taddspin2->setMaxValue(50);
    taddspin2->setValue(1);
    taddspin2->setHint("Plays only every 3rd,4th,5th... count given number selected for Acc.");

    // The Acc "Expand" beside "Acc Slice".
    accexpand = place(new TCheckBox(this, "accexpand"), "Expand", 796, 530, 96, 20);
    accexpand->setHint("Acc notes of the Acc trigger channels wander towards the Grid's notes as they play. "
                       "Right-click steps the wander, right-press puts the Acc back.");
    accexpand->OnClick = [this](TObject *s) { accexpandClick(s); };
    accexpand->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        accexpandMouseDown(s, b, sh, x, y);
    };
    accexpand->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        accexpandMouseUp(s, b, sh, x, y);
    };
}

// ---- storing into the Acc list

void Tmidiplayer::accstorestart(bool assembly)
{
    if (assembly && SessionForm && SessionForm->Showing())
        SessionForm->main->setChecked(true);
    if (pianoroll->accgroove->Checked())
        pianoroll->Cop2chan();
    if (assembly)
        accexpand->setChecked(false);
    pianoroll->linkmsust = pianoroll->linkm;
    pianoroll->RadioGroup1->setItemIndex(0);
    tmoffset = tmoffset2 = 0;
    tmoffsetlb->setCaption("0");
    if (realing)
        StopStoringClick(nullptr);
    if ((playpause || Stop->Enabled()) && !repeatbool)
        LinearStore->setChecked(false);
}

void Tmidiplayer::sizestepflags()
{
    const int longest = std::max({int(mainloop), int(loopnums[17]), int(acc2loop), 0}) + 10;
    for (stepflags *f : {&accnegar, &revaccnegar})
        f->resize(longest + 1);
}

void Tmidiplayer::startacclist()
{
    const midifpointer prev = mfsustst;
    mfsustst = mfsustc = newlist();
    msustinit = true;
    sizestepflags();
    // Freed now unless something still plays it.
    retirelist(prev);
}

bool Tmidiplayer::accnodepasses(const midiftype &c) const
{
    return c.miditime <= mainloop && storepasses(c) && c.midinum > 20 &&
           !(selfilter && pianoroll->mutesel->Checked() && !c.proll);
}

void Tmidiplayer::accgroove()
{
    if (pianoroll->accgroove->Checked())
        pianoroll->accgrooveClick(nullptr);
}

void Tmidiplayer::accmixrefresh(bool storechans)
{
    voiceinfo->storedblue(1);
    chans2used = noteonchans(mfsustst, loopnums[17]);
    PianoGraph->acctrigchans = chans2used;
    // No Acc channel sounds until the Mix window turns it on.
    voiceinfo->mixchns2 = 0;
    if (storechans)
        voiceinfo->mutev->setChecked(true);
}

namespace {
// Appends a copy of a Main node to an Acc list; the copy is unplayed and holds its channel in
// midioct, as every list a slot start has passed does.
midifpointer putacc(midifpointer end, const midiftype &c, int32_t time, int chan, bool proll, bool moved = false)
{
    midiftype v;
    copynotefields(v, c);
    v.tmpnum = c.midinum;
    v.miditime = time;
    v.midichan = static_cast<uint8_t>(chan);
    v.midioct = static_cast<uint8_t>(chan);
    v.midimoveud = true;
    v.midimove = moved || c.midimove;
    v.proll = proll;
    v.pld2 = v.pld3 = v.match = false;
    return Tmidiplayer::putnode(end, v);
}
}  // namespace

void Tmidiplayer::samechansClick(TObject *)
{
    accstorestart(true);
    chans2used = allacc = chansused;
    PianoGraph->acctrigchans = chansused;
    if (storeplay || playpause) {
        const bool chanonly = mutechan2->Checked();
        const int spin = playchanspin->Value();
        const chanset32 C = chanonly && spin > 0 ? chanset : Silence->Checked() && spin > 0 ? ALL16 & ~chanset : ALL16;
        loopnums[17] = StayAtLp->Checked() && !stayslice ? numinloop : mainloop;
        const midifpointer src = mainst;
        startacclist();
        midifpointer end = mfsustst;
        for (midifpointer c = src; c && c->link; c = c->link)
            if (accnodepasses(*c) && chanHas(C, c->midichan) && (!chanonly || chanHas(chanset, c->midichan)))
                end = putacc(end, *c, storetime(*c), c->midichan, false);
        mfsustc = end;
    }
    accgroove();
}

void Tmidiplayer::samechansMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        chans2used = allacc;
        accmixrefresh(true);
        return;
    }
    if (Button == mbRight && !voiceinfo->Showing())
        return;
    loopnums[17] = mainloop;
    const midifpointer src = mainst;
    startacclist();
    allacc = 0;
    if (Button == mbRight)
        PianoGraph->mixbset = 0;
    midifpointer end = mfsustst;
    for (midifpointer c = src; c && c->link; c = c->link) {
        if (c->midinum <= 20 || c->miditime > mainloop)
            continue;
        if (Button == mbRight ? chanHas(voiceinfo->mixchns, c->midichan) : !c->proll)
            continue;
        const int32_t t = Button == mbRight ? storetime(*c, true, false) : c->miditime;
        end = putacc(end, *c, t, c->midichan, Button == mbMiddle);
        if (c->midion)
            allacc |= chanbit(c->midichan);
    }
    mfsustc = end;
    if (Button == mbMiddle) {
        acc2storemid = false;
        fixstoreaccmid();
    }
    chans2used = allacc;
    accgroove();
    accmixrefresh(true);
}

void Tmidiplayer::diffchans(bool selectedonly)
{
    {
        ClockHold hold(Timer1, dotimer, onmidiclock());
        accstorestart(!selectedonly);
        chans2used = 0;
        // The k-th lowest Main channel moves to the k-th lowest channel Main does not use; channel
        // 10 and the channels left over when the free ones run out keep their number.
        // The loop's channels are those it has sounded and those its notes will sound: right
        // after a slot starts nothing has sounded yet, and a channel the loop has still to play
        // is not free (the Acc would strike the Main's own notes again).
        const chanset32 no10 = ALL16 & ~chanbit(10);
        const chanset32 mainchans = (chansused | loopchans()) & no10;
        chanset32 used = selectedonly ? voiceinfo->mixchns & no10 : mainchans;
        const chanset32 freechans = ~mainchans & no10;
        ArrayR<uint8_t, 1, 16> chanmap{};
        for (int i = 1; i <= 16 && used; ++i) {
            if (!chanHas(freechans, i))
                continue;
            int j = 1;
            while (!chanHas(used, j))
                ++j;
            chanmap[j] = static_cast<uint8_t>(i);
            used &= ~chanbit(j);
        }
        if (storeplay || playpause) {
            loopnums[17] = !selectedonly && StayAtLp->Checked() && !stayslice ? numinloop : mainloop;
            const midifpointer src = mainst;
            startacclist();
            midifpointer end = mfsustst;
            for (midifpointer c = src; c && c->link; c = c->link) {
                if (selectedonly ? !(c->proll && c->midinum > 20 && c->miditime <= mainloop) : !accnodepasses(*c))
                    continue;
                const int ch = c->midichan >= 1 && c->midichan <= 16 && chanmap[c->midichan] ? chanmap[c->midichan]
                                                                                             : c->midichan;
                const int32_t t = selectedonly ? c->miditime : storetime(*c, false);
                end = putacc(end, *c, t, ch, false, !selectedonly);
                if (c->midion)
                    chans2used |= chanbit(ch);
            }
            mfsustc = end;
            if (selectedonly) {
                acc2storemid = false;
                fixstoreaccmid();
            }
        }
        if (!selectedonly)
            accgroove();
        PianoGraph->acctrigchans = chans2used;
    }
    // The clock runs again, also when it did not run before.
    if (!selectedonly) {
        if (onmidiclock())
            dotimer = true;
        else
            Timer1->setEnabled(true);
    }
}

void Tmidiplayer::contplayClick(TObject *) { diffchans(false); }

void Tmidiplayer::contplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        contplayClick(Sender);
    else if (Button == mbMiddle)
        diffchans(true);
    accmixrefresh(false);
}

void Tmidiplayer::AddChan1Click(TObject *) { AddChan1->setChecked(true); }

// A left click appends once: the click appends, its mouse-up only rebuilds the Mix Acc row.
void Tmidiplayer::AddChnnClick(TObject *)
{
    addchannels();
    addchnnmix();
}

void Tmidiplayer::AddChnnMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        addchnnmix();
    else
        addchannels();
}

void Tmidiplayer::addchnnmix()
{
    if (!storeplay)
        return;
    voiceinfo->storedblue(1);
    chans2used = noteonchans(mfsustst, loopnums[17]);
    voiceinfo->mixchns2 = chans2used;
}

void Tmidiplayer::addchannels()
{
    pianoroll->linkmsust = true;
    if (storeplay && loopnums[17] != 0) {
        // The store-undo copy of the Acc list, taken through stmfcop2st, which keeps its own list.
        sloopnumbu = static_cast<uint16_t>(loopnums[17]);
        const midifpointer own = stmfcop2st;
        stmfcop2st = mfsustst;
        Cop2chanstore();
        stmfcop2st = own;
    }
    if (!storeplay)
        return;
    // "Add/Replace Chan": the old notes of the chosen channels move beyond the loop.
    if (ReplaceChan1->Checked())
        for (midifpointer p = mfsustst; p && p->link; p = p->link)
            if (chanHas(chanset, p->midichan))
                p->miditime = mainloop + 5000;
    msustinit = true;
    rcunit(*this).PauseRepeatAcc->setEnabled(true);
    midifpointer end = lastnode(mfsustst);
    for (midifpointer c = mainst; c && c->link; c = c->link) {
        if (!voicingpasses(*c))
            continue;
        if (c->midion && trigslowplr > 1 && !syncopgate(c->miditime, trigslowplr, trigslowrem, trigslowset))
            continue;
        if (voiceinfo->Showing() && voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns, c->midichan))
            continue;
        if (!chanHas(chanset, c->midichan) || (selfilter && !c->proll))
            continue;
        midiftype v;
        copynotefields(v, *c);
        end = putnode(end, v);
    }
    mfsustc = end;
    std::string hint = AddChnn->Hint();
    for (int i = 1; i <= 16; ++i)
        if (chanHas(chanset, i))
            hint += std::to_string(i) + ",";
    AddChnn->setHint(hint);
    loopnums[17] = mainloop;
}

// ---- the Acc play switch

namespace {
// The Main loop player runs on the tick (a loop the Acc and Acc2 can join).
bool mainloopruns(const Tmidiplayer &p) { return storeplay && !p.repeatbool && !p2active; }
}  // namespace

void Tmidiplayer::phaseaccclocks(bool acc, bool acc2)
{
    // Main plays a new step on the tick that finds mainsftim a multiple of its divisor, before
    // the tick counts it; the Acc tests its clock at the same point. The Acc2's clock counts
    // before its test on the outside clock, after it on the player's timer.
    if (acc)
        accsftim = mainsftim;
    if (acc2)
        acc2sftim = Form1->Defain->Checked() ? mainsftim - 1 : mainsftim;
}

void Tmidiplayer::playsustClick()
{
    accexpand->setChecked(false);
    msustain = !msustain;
    accnegoff.clear();
    // Switched either way the Acc starts afresh: nothing it struck is left to its note-offs.
    endheldnotes(accheld, true);
    sliceflush(true);
    endnotes(accnotes);
    accheld.clear();
    accjoin = false;
    if (!msustain) {
        kbonpoint::hiddenboxes().addpnt->setChecked(false);
        kbonpoint::hiddenboxes().addpnt->setEnabled(true);
        sustainonoff->setCaption("Off");
        playsust->setCaption("Off");
        resetoutput();
        tmoffsetlb->setCaption(std::to_string(tmoffset2));
        return;
    }
    for (midifpointer p = mfsustst; p && p->link; p = p->link)
        p->pld2 = false;
    accexgo = false;
    // The no-advance guard compares with the step time the Acc last walked, before it was
    // switched off: the first walk of this start plays its step even at that same time.
    uselesacc = false;
    kbonpoint::hiddenboxes().addpnt->setChecked(false);
    if (!voiceinfo->Showing())
        chans2used = noteonchans(mfsustst, INT32_MAX) & ~chanbit(10);
    pushbutonoff->setCaption("off");
    tmoffsetlb->setCaption(std::to_string(tmoffset));
    sustainonoff->setCaption("on");
    playsust->setCaption("On");
    // The Acc starts where the Main loop is; its first step then joins the step Main is at.
    if (storeplay || repeatbool) {
        mtimercnt2 = mtimercnt;
        accjoin = mainloopruns(*this);
        if (accjoin)
            phaseaccclocks(true, false);
        if (accpunch)
            accpunchvar = mtimercnt;
    }
}

void Tmidiplayer::playsustMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    accpause = false;
    if (Button != mbLeft)
        return;
    dotimer = true;
    tadd2 = static_cast<int16_t>(std::abs(tadd2));
    if (playsust->Caption() == "Off")
        msustain = false;
}

// ---- the Acc2 list

midifpointer Tmidiplayer::startacc2list()
{
    if (storesavedntrl) {
        ntrlon = false;
        ntrlplay->setCaption("Off");
    }
    storesavedntrl = true;
    return newlist();
}

namespace {
// The new Acc2 list takes its place; the old one is freed unless it still plays as the Main list.
void swapacc2(Tmidiplayer &p, midifpointer fresh, midifpointer end)
{
    const midifpointer prev = p.ntrlst;
    p.ntrlst = fresh;
    p.ntrlc = end;
    p.retirelist(prev);
    p.sizestepflags();
}
}  // namespace

void Tmidiplayer::ntrlstoreClick(TObject *)
{
    if (!(storeplay || playpause))
        return;
    ntrloffset = 0;
    ntrlOffsetlb->setCaption("0");
    if (!repeatboolacc)
        repeatboolacc2 = false;
    const midifpointer fresh = startacc2list();
    chanset3 = 0;
    voiceinfo->mixchns3 = 0;
    const bool stayat = StayAtLp->Checked() && !stayslice;
    midifpointer end = fresh;
    for (midifpointer c = mainst; c && c->link; c = c->link)
        if (c->miditime <= mainloop && storepasses(*c) && c->midinum >= 11 && c->midinum <= 119 && c->midichan != 10)
            end = putacc(end, *c, storetime(*c), c->midichan, c->proll);
    swapacc2(*this, fresh, end);
    acc2loop = stayat ? numinloop : mainloop;
    voiceinfo->storedblue(2);
    chanset3 = noteonchans(ntrlst, acc2loop);
    voiceinfo->mixchns3 = 0;
}

void Tmidiplayer::ntrlstoreMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        voiceinfo->storedblue(2);
        voiceinfo->mixchns3 = 0;
        return;
    }
    if (Button == mbMiddle) {
        acc2loop = mainloop;
        ntrlon = false;
        ntrlplay->setCaption("Off");
    }
    if (!(storeplay || playpause))
        return;
    const midifpointer fresh = startacc2list();
    midifpointer end = fresh;
    if (Button == mbRight) {
        chanset3 = ALL16 & ~chanset;
        const bool voicing = PianoGraph->playvconly->Checked() || PianoGraph->playtmonly->Checked();
        for (midifpointer c = mainst; c && c->link; c = c->link) {
            if (!chanHas(chanset, c->midichan) && voicing && !voicingpasses(*c))
                continue;
            if (c->miditime > mainloop || chanHas(voiceinfo->mixchns, c->midichan) || c->midichan == 10 ||
                c->midinum < 11 || c->midinum > 119)
                continue;
            end = putacc(end, *c, storetime(*c, true, false), c->midichan, c->proll);
        }
        swapacc2(*this, fresh, end);
        acc2loop = mainloop;
        return;
    }
    for (midifpointer c = mainst; c && c->link; c = c->link)
        if (c->proll && c->midichan != 10 && c->midinum > 20)
            end = putacc(end, *c, c->miditime, c->midichan, true);
    swapacc2(*this, fresh, end);
    acc2storemid = true;
    fixstoreaccmid();
    acc2storemid = false;
    voiceinfo->reset3Click(nullptr);
}

void Tmidiplayer::ntrlplayClick(TObject *)
{
    if (!storesavedntrl)
        return;
    ntrlon = !ntrlon;
    // Switched either way the Acc2 starts afresh: nothing it struck is left to its note-offs.
    endheldnotes(acc2held, false);
    sliceflush(false);
    endnotes(acc2notes);
    acc2held.clear();
    auto started = [&] {
        keepntrlon = false;
        ntrlplay->setCaption("On");
        for (midifpointer p = ntrlst; p && p->link; p = p->link)
            p->pld3 = false;
    };
    if (storeplay || playpause) {
        if (ntrlon) {
            for (TCheckBox *b : {GuitarGraph->onptchan, GuitarGraph->acck}) b->setChecked(false);
            mtimercntntrl = mtimercnt;
            acc2join = mainloopruns(*this);
            if (acc2join)
                phaseaccclocks(false, true);
            started();
        } else {
            acc2join = false;
            ntrlplay->setCaption("Off");
            resetoutput();
        }
        return;
    }
    if (!ntrlon)
        return;
    // While idle the Acc2 list plays as the Main list.
    mainst = ntrlst;
    mtimercntntrl = mtimercntbu = mtimercnt;
    nnumlps = 0;
    if (!repeatbool) {
        storeplay = true;
        playpause = false;
    }
    resumeClock();
    started();
}

void Tmidiplayer::ntrlplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    acc2pause = false;
    if (Button == mbLeft) {
        tadd2 = static_cast<int16_t>(std::abs(tadd2));
        keepntrlon = true;
        if (ntrlplay->Caption() == "Off")
            ntrlon = false;
    } else if (Button == mbRight) {
        if (!ntrlon)
            ntrlplayClick(Sender);
        keepntrlon = true;
    }
}

void Tmidiplayer::ntrlUpDnChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    const int d = Direction == updUp ? 1 : Direction == updDown ? -1 : 0;
    if (d == 0)
        return;
    ntrloffset = static_cast<int16_t>(std::clamp(ntrloffset + d, -49, 49));
    // The notes move on every press, also at the label's bound.
    listedited();  // the Acc2 list can be the Main list
    for (midifpointer p = ntrlst; p && p->link; p = p->link) {
        if (p->miditime > acc2loop)
            continue;
        p->miditime += d;
        if (p->miditime > acc2loop)
            p->miditime = 0;
        else if (p->miditime < 0)
            p->miditime = acc2loop;
    }
    ntrlOffsetlb->setCaption(std::to_string(ntrloffset));
}

void Tmidiplayer::acc2sfChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    lastsftimacc2 = -1;
    if (Direction == updUp) {
        --acc2sfv;
    } else if (Direction == updDown) {
        ++acc2sfv;
        sLabel6->setEnabled(true);
    }
    if (acc2sfv <= 1) {
        acc2sfv = 1;
        sLabel6->setEnabled(false);
    }
}

void Tmidiplayer::acc2sfMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbMiddle)
        uselesacc2 = !uselesacc2;
    else if (Button == mbRight) {
        // The Acc2 Repeat Count's offset toggles while it walks more than one point.
        RcUnit &rc = rcunit(*this);
        if (repeatbooldub2 && rc.repeatkpscntdub2 > 1)
            rc.dub2cnst = static_cast<int16_t>(rc.dub2cnst == 0 ? 1 : 0);
        rc.dub2cnsttmp = rc.dub2cnst;
    }
}
