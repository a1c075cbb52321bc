// Player 1's store slots: the slot model and its ownership rules, the store buttons of both
// rows, Store Real Time and the capture finish. Every slot, whatever its row or page, goes
// through the same code, indexed by the slot number (the button's Tag).
#include "editors/voiceinfoUnit.h"
#include "editors/pianorollUnit.h"
#include "player/PlayerUnit.h"

#include "arps/Arp.h"
#include "keyboard/KbLinks.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/MidiInTake.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <cstdint>


// ------------------------------------------------------------------ slot model

bool Tmidiplayer::isslot(int n)
{
    return (n >= 1 && n <= 16) || (n >= 18 && n <= 33) || (n >= 41 && n <= 56) || (n >= 58 && n <= 73);
}

midifpointer &Tmidiplayer::slothead(int n) { return n == 1 ? mf12st : slotheads[n]; }
midifpointer &Tmidiplayer::slotcursor(int n) { return n == 1 ? mf12c : slotcursors[n]; }
bool &Tmidiplayer::slotsaved(int n) { return n == 1 ? storesaved : slotsavedar[n]; }

bool Tmidiplayer::listlive(midifpointer l) const
{
    if (!l)
        return false;
    if (l == mainst || l == mfclipst || l == mfsustst || l == ntrlst || l == mmf1coffs || l == mf1st ||
        l == mf12st)
        return true;
    return std::find(slotheads.begin(), slotheads.end(), l) != slotheads.end();
}

void Tmidiplayer::retirelist(midifpointer l)
{
    if (!l)
        return;
    if (!listlive(l)) {
        freelist(l);
        return;
    }
    if (std::find(detached.begin(), detached.end(), l) == detached.end())
        detached.push_back(l);
}

void Tmidiplayer::freedetached()
{
    for (auto it = detached.begin(); it != detached.end();) {
        if (!listlive(*it)) {
            freelist(*it);
            it = detached.erase(it);
        } else
            ++it;
    }
}

// Every slot but 1 back to unsaved and empty (slot 1's list belongs to the start-up lists).
void Tmidiplayer::resetslots()
{
    auto drop = [](midifpointer &l) {
        if (!l)
            return;
        if (mainst == l)
            mainst = mainc = nullptr;
        freelist(l);
        l = nullptr;
    };
    for (int n = 2; n <= 73; ++n) {
        drop(slotheads[n]);
        slotcursors[n] = nullptr;
        slotsavedar[n] = false;
    }
    for (midifpointer &l : detached)
        drop(l);
    detached.clear();
    drop(mf1st);
    mmf1coffs = nullptr;
    lstore = storepat = lasttag = lasttg = tagselected = clipsused = 0;
    loopnumarp = -1;
    secondloop = 0;
    mtime = 1;
    curtime = 0;
    linearbool = realing = storeflag = false;
    linearstorebut = nullptr;
    clipset = 0;
    seqset.reset();
    clipchnsper.fill(0);
    midclipset = 0;
    if (ArpForm)  // the player is made before the arpeggiator windows
        ArpForm->stpstoring = ArpForm->gooo2 = false;
}

// The place of a slot's buttons: 1..16 in the first row, 18..33 in the second, whichever
// page the row shows; 0 for a number that is no slot.
static int rowplace(int tag)
{
    if ((tag >= 1 && tag <= 16) || (tag >= 18 && tag <= 33))
        return tag;
    if ((tag >= 41 && tag <= 56) || (tag >= 58 && tag <= 73))
        return tag - 40;
    return 0;
}

TButton *Tmidiplayer::storebutton(int tag) const
{
    const int i = rowplace(tag);
    return i == 0 ? nullptr : i <= 16 ? storebuts[i] : bankstorebuts[i];
}

TButton *Tmidiplayer::playbutton(int tag) const
{
    const int i = rowplace(tag);
    return i == 0 ? nullptr : i <= 16 ? playbuts[i] : bankplaybuts[i];
}

// ------------------------------------------------------------------ the controls

void Tmidiplayer::buildSlotControls()
{
    auto button = [this](const std::string &name, const std::string &caption, int l, int t, int w, int h) {
        auto *b = new TButton(this, name.c_str());
        b->setCaption(caption);
        b->setBounds(l, t, w, h);
        return b;
    };
    const int x0 = 60, dx = 32;
    Label3 = new TLabel(this, "Label3");
    Label3->setCaption("Store1-");
    Label3->setBounds(8, 394, 50, 16);
    Label4 = new TLabel(this, "Label4");
    Label4->setCaption("Play1-");
    Label4->setBounds(8, 416, 50, 16);
    Label14 = new TLabel(this, "Label14");
    Label14->setCaption("Store2-");
    Label14->setBounds(8, 446, 50, 16);
    Label15 = new TLabel(this, "Label15");
    Label15->setCaption("Play2-");
    Label15->setBounds(8, 468, 50, 16);
    const char *phint1 = "Right-click to use only the previous channels of button left clicked not muted on the Mix "
                         "window. Or Middle click in Clip Mode to use different channels -  or plays section "
                         "selected at once every click.";
    const char *phint2 = "Right-click to use only the previous channels of button left clicked not muted on the Mix "
                         "window. Or Middle click to use different channels - can also be used in Clip Mode.";
    // One store button and its play button: the row decides the handlers and the place.
    auto wire = [this](TButton *s, TButton *p, int tag, int left, int top, bool firstrow) {
        s->setBounds(left, top, 30, 20);
        p->setBounds(left, top + 22, 30, 20);
        s->setTag(tag);
        p->setTag(tag);
        s->OnClick = [this, firstrow](TObject *o) { firstrow ? store1Click(o) : store1732Click(o); };
        s->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { Store1MouseUp(o, b, sh, x, y); };
        p->OnClick = [this, firstrow](TObject *o) { firstrow ? playstored1Click(o) : playstored1732Click(o); };
        p->OnMouseDown = [this, firstrow](TObject *o, TMouseButton b, TShiftState sh, int x, int y) {
            firstrow ? playstored1MouseDown(o, b, sh, x, y) : Bp18MouseDown(o, b, sh, x, y);
        };
        p->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) {
            playstored1MouseUp(o, b, sh, x, y);
        };
    };
    for (int n = 1; n <= 16; ++n) {
        TButton *s = n == 1 ? Store1 : button("store" + std::to_string(n), "", 0, 0, 0, 0);
        TButton *p = n == 1 ? playstored1 : button("playstored" + std::to_string(n), "", 0, 0, 0, 0);
        s->setCaption(std::to_string(n));
        p->setCaption(n == 1 ? "P" : "");
        p->setHint(n == 1 ? phint1 : phint2);
        wire(s, p, n, x0 + (n - 1) * dx, 392, true);
        storebuts[n] = s;
        playbuts[n] = p;
    }
    store2 = storebuts[2];
    for (int n = 18; n <= 33; ++n) {
        TButton *s = button("Store" + std::to_string(n), std::to_string(n + 3), 0, 0, 0, 0);
        TButton *p = button("Bp" + std::to_string(n), "", 0, 0, 0, 0);
        wire(s, p, n, x0 + (n - 18) * dx, 444, false);
        bankstorebuts[n] = s;
        bankplaybuts[n] = p;
    }
    Store18 = bankstorebuts[18];
    Bp18 = bankplaybuts[18];
    butturn = button("butturn", "41-56", x0 + 16 * dx + 4, 392, 50, 20);
    butturn->setHint("Switches the first row between the slots 1-16 and 41-56.");
    butturn->OnClick = [this](TObject *o) { butturnClick(o); };
    butturn2 = button("butturn2", "61-76", x0 + 16 * dx + 4, 444, 50, 20);
    butturn2->setHint("Switches the second row between the slots 21-36 and 61-76.");
    butturn2->OnClick = [this](TObject *o) { butturn2Click(o); };

    const int cx = 632;
    LinearStore = new TCheckBox(this, "LinearStore");
    LinearStore->setCaption("Store Real Time");
    LinearStore->setBounds(cx, 388, 130, 20);
    LinearStore->OnClick = [this](TObject *o) { LinearStoreClick(o); };
    StopStoring = button("StopStoring", "Stop SRT", cx + 134, 386, 80, 22);
    StopStoring->setEnabled(false);
    StopStoring->setHint("Stops storing in real time.");
    StopStoring->OnClick = [this](TObject *o) { StopStoringClick(o); };
    StopStoring->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) {
        StopStoringMouseUp(o, b, sh, x, y);
    };
    stopstoreplay = button("stopstoreplay", "Stop", cx, 412, 60, 22);
    stopstoreplay->setHint("Stops Player and resets control states. Arps may be stopped by right click, or click "
                           "'Close Arps' on the Keyboard.");
    stopstoreplay->OnClick = [this](TObject *o) { stopstoreplayClick(o); };
    stopstoreplay->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) {
        stopstoreplayMouseUp(o, b, sh, x, y);
    };
    takewait = new TLabel(this, "takewait");
    takewait->setCaption("Waits for clock");
    takewait->setBounds(cx + 168, 416, 100, 16);
    takewait->setHint("The take counts the outside clock's steps: what is played before its first clock "
                      "message is stored at the take's start.");
    takewait->setVisible(false);
    resetplay = new TCheckBox(this, "resetplay");
    resetplay->setCaption("Restart");
    resetplay->setBounds(cx + 66, 414, 80, 20);
    resetplay->setChecked(true);
    time2 = new TCheckBox(this, "time2");
    time2->setCaption("");
    time2->setBounds(cx + 150, 414, 16, 20);
    time2->setVisible(false);
    clip = new TCheckBox(this, "clip");
    clip->setCaption("Clip Mode");
    clip->setBounds(cx, 440, 96, 20);
    clip->setHint("For  play buttons (1..16, 21..36), lets you combine and set length. Turn on/off using left, "
                  "right, and middle options. Middle-click store number to select button only for edit (reset "
                  "Mix channels). Left-click to Store.");
    clip->OnClick = [this](TObject *o) { clipClick(o); };
    clip->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState st, int x, int y) { clipMouseUp(o, b, st, x, y); };
    cliplength = new TSpinEdit(this, "cliplength");
    cliplength->setBounds(cx + 100, 438, 56, 22);
    cliplength->setMinValue(1);
    cliplength->setMaxValue(999);
    cliplength->setValue(64);
    Playfile = button("Playfile", "Play", cx, 470, 60, 22);
    Stop = button("Stop", "Stop", cx + 66, 470, 60, 22);
    Stop->setEnabled(false);
    Stop->OnClick = [this](TObject *o) { StopClick(o); };
    Stop->OnMouseUp = [this](TObject *o, TMouseButton b, TShiftState sh, int x, int y) { StopMouseUp(o, b, sh, x, y); };
    Playing = new TLabel(this, "Playing");
    Playing->setCaption("");
    Playing->setBounds(cx + 132, 474, 120, 16);
}

// ------------------------------------------------------------------ storing

namespace {
bool arprunning() { return arp1run || arp3run || arp2run; }
}  // namespace

// Fills the end node of a list and closes the list with a new end node, which it returns:
// appending through a cursor, so a long list is built in one pass.
midifpointer Tmidiplayer::putnode(midifpointer end, const midiftype &v)
{
    midifpointer next = newnode();
    *end = v;
    end->link = next;
    return next;
}

void Tmidiplayer::Storecom(int clk)
{
    // 1.-3.
    if ((arprunning() || playbool) && !storeplay && !playpause)
        LinearStore->setChecked(true);
    // Player 2 keeps the tick after its Stop; once it neither plays, pauses nor records, a
    // store here takes the tick back, so Store Real Time records as it does before Player 2
    // was used.
    if (p2active && !storeplay && !playpause && !(zmidiplayer && zmidiplayer->realing))
        p2active = p2play = false;
    if (p2active)
        LinearStore->setChecked(false);
    if (playbool)
        storeplayb = true;
    // 4. Not on the press that finishes a take: "Stop SRT" has just ended the MIDI-in take
    // and its clock, and they must stay ended.
    if (storemidiin->Checked() && !linearbool) {
        startmidiin = true;
        resumeClock();
        ::midiintakestart(*this);
    }
    // 5.-6.
    p2play = false;
    arp1played = false;
    if ((clk >= 18 && clk <= 33) || (clk >= 58 && clk <= 73))
        Label14->setCaption("Store" + std::to_string(clk + 3));
    else
        Label3->setCaption("Store" + std::to_string(clk));
    // 7. An armed file-play capture ends into its slot.
    if (playbool && storeflag) {
        sngdivsn = divsn;
        sngbpm = bpm;
        sngfvar = fvar;
        storeflag = false;
        mainloop = miditextform->timercnt;
        finishcapture(storepat);
    }
    // 8.-9.
    miditextform->timercnt = 0;
    if (TButton *b = storebutton(lstore))
        b->Font().setStyle(TFontStyles{fsBold});
    // 10.
    if (arprunning() && !storemidiin->Checked()) {
        ctime = 0;
        if (!storeplay && !playpause) {
            if (LinearStore->Checked()) {
                ArpForm->stpstoring = false;
                ArpForm->gooo2 = true;
            } else {
                ArpForm->gooo2 = false;
                LinearStore->setChecked(true);
                ArpForm->stpstoring = true;
                secondloop = 0;
            }
        }
    }
}

void Tmidiplayer::store1Click(TObject *Sender)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    const int n = b ? static_cast<int>(b->Tag()) : 0;
    if (realing)
        StopStoringClick(Sender);
    if (Store1->Caption() == "41") {
        store41(Sender);
        return;
    }
    if (n >= 1 && n <= 16)
        storeslot(n, b);
}

void Tmidiplayer::store1732Click(TObject *Sender)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    if (realing)
        StopStoringClick(Sender);
    if (Store18->Caption() == "61") {
        store61(Sender);
        return;
    }
    const int n = b ? static_cast<int>(b->Tag()) : 0;
    if (n >= 18 && n <= 33)
        storeslot(n, b);
}

void Tmidiplayer::store41(TObject *Sender)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    const int n = b ? static_cast<int>(b->Tag()) : 0;
    if (n >= 41 && n <= 56)
        storeslot(n, b);
}

void Tmidiplayer::store61(TObject *Sender)
{
    auto *b = dynamic_cast<TButton *>(Sender);
    const int n = b ? static_cast<int>(b->Tag()) : 0;
    if (n >= 58 && n <= 73)
        storeslot(n, b);
}

// The store of one slot, steps 3-9; the row's handler has already stopped a running SRT and
// chosen the page. What differs between slot 1, slots 2-16 and the banks is told inline.
// The filter a store of what plays applies to a Main node: "Vc Only"/"Vc(Tm)" (the voicing
// filter), then the Mix mute, "Ch/Range Only"/"Mute " and the Stay At range (with "Stay
// At/Slice" and no slicing).
bool Tmidiplayer::voicingpasses(const midiftype &c) const
{
    bool pass = true;
    const bool vconly = PianoGraph->playvconly->Checked();
    const bool tmonly = PianoGraph->playtmonly->Checked();
    if (vconly || tmonly)
        pass = false;
    if (vconly)
        pass = !PianoGraph->playvconlyflg || PianoGraph->vconlyset.has(c.midinum);
    if ((!vconly || pass) && tmonly) {
        const int t = c.miditime;
        bool marked = false;
        if (t >= 0 && t <= 250)
            marked = PianoGraph->tmonlyset.test(static_cast<size_t>(t));
        else if (t >= 251 && t <= 505)
            marked = PianoGraph->tm5onlyset.test(static_cast<size_t>(t - 250));
        if (marked)
            pass = true;
        if (!PianoGraph->playtmonlyflg)
            pass = !pass;
    }
    return pass;
}

bool Tmidiplayer::storepasses(const midiftype &c) const
{
    bool pass = voicingpasses(c);
    if (pass && voiceinfo->Showing() && voiceinfo->mutev->Checked() && !chanHas(voiceinfo->mixchns, c.midichan))
        pass = false;
    const bool chanonly = mutechan2->Checked(), muted = Silence->Checked();
    if (pass && (chanonly || muted)) {
        if (muted)
            pass = !chanHas(chanset, c.midichan);
        else
            pass = chanHas(chanset, c.midichan) || c.midichan == 10;
    }
    if (pass && StayAtLp->Checked() && !stayslice)
        pass = loopfromvar <= c.miditime && c.miditime <= looptovar;
    return pass;
}

// The time a stored copy of a Main node takes: folded into one section under "Stay At/Slice",
// rotated to start at the paused position while paused, else its own.
int32_t Tmidiplayer::storetime(const midiftype &c, bool rotate, bool fold) const
{
    if (fold && StayAtLp->Checked() && !stayslice)
        return numinloop ? c.miditime % numinloop : c.miditime;
    if (rotate && playpause && (!(mutechan2->Checked() && playchanspin->Value() > 0) || chanHas(chanset, c.midichan)))
        return c.miditime >= mtimercnt ? c.miditime - mtimercnt : mainloop + c.miditime - mtimercnt;
    return c.miditime;
}

void Tmidiplayer::storeslot(int n, TButton *sender)
{
    const bool first = n >= 1 && n <= 16;
    const bool slot1 = n == 1;
    // 3. Store-undo copy of a slot about to be overwritten while something plays.
    if ((storeplay || playpause) && slotsaved(n)) {
        sloopnumbu = static_cast<uint16_t>(loopnums[n]);
        // The copy is taken through stmfcop2st, which keeps owning its own start-up list.
        const midifpointer own = stmfcop2st;
        stmfcop2st = slothead(n);
        Cop2chanstore();
        stmfcop2st = own;
    }
    Storecom(n);
    lstore = static_cast<int16_t>(n);
    if (sender)
        sender->Font().setStyle(TFontStyles{fsItalic});
    // 6.
    if (!Stop->Enabled()) {
        if (LinearStore->Checked() && !linearbool)
            startlinear(sender);
        else if (linearbool) {
            // Source A: the real-time recording.
            midifpointer fresh = newlist();
            midifpointer end = fresh;
            midifpointer prev = slothead(n);
            slothead(n) = fresh;
            slotsaved(n) = true;
            retirelist(prev);
            miditextform->mr1c->link = nullptr;
            curtime = 1;
            // Up to the last note-on, and the release of every note kept: the loop ends where
            // its last note does.
            TakeKeeper take(mtime);
            for (recpointer r = miditextform->mr1st; r && r->link; r = r->link) {
                if (r->midinum <= 10 || !take.keep(*r))
                    continue;
                if (slot1 && r->midinum > 100)
                    r->midinum = static_cast<uint8_t>(r->midinum - 12);
                midiftype v;
                copynotefields(v, *r);
                curtime = static_cast<uint16_t>(std::max<uint32_t>(curtime, r->miditime));
                end = putnode(end, v);
            }
            slotcursor(n) = end;
            loopnums[n] = curtime;
            // Nothing plays: the Main loop length is the take's, not one left from before
            // (-1 from the start), for whatever reads it before the next play.
            if (!storeplay && !playpause)
                mainloop = curtime;
        }
    }
    // 7. Slots 1-16 end here after the recording is copied; the banks go on to step 9.
    if (linearbool && first)
        return;
    // 8.
    if (linearbool) {
    } else if (Stop->Enabled() && !LinearStore->Checked()) {
        // Source B: the imported file becomes the slot and the Main list.
        if (slotsaved(n) && buttnon != n) {
            if (first) {
                if (slot1)
                    playbool = false;
                StopClick(nullptr);
            }
        }
        midifpointer prev = slothead(n);
        midifpointer fresh = newlist();
        midifpointer end = fresh;
        slothead(n) = fresh;
        slotsaved(n) = true;
        retirelist(prev);
        curtime = 0;
        midifpointer src = mf1st;
        if (slot1)
            while (src && src->link && !(src->midinum >= 20 && src->midinum <= 120))
                src = src->link;
        for (; src && src->link; src = src->link) {
            if (slot1 && src->midinum <= 20)
                continue;
            midiftype v;
            copynotefields(v, *src);
            curtime = static_cast<uint16_t>(std::max<int32_t>(curtime, src->miditime));
            end = putnode(end, v);
        }
        slotcursor(n) = end;
        mainst = mainc = fresh;
        freedetached();
        saveimportime();
        loopnums[n] = mainloop;
    } else if (storeplay || playpause) {
        // Source C: what plays now, through the player's filters.
        midifpointer prev = slothead(n);
        midifpointer fresh = newlist();
        midifpointer end = fresh;
        const bool stayat = StayAtLp->Checked() && !stayslice;
        for (midifpointer c = mainst; c && c->link; c = c->link) {
            if (!(storepasses(*c) && c->midinum >= 11 && c->midinum <= 119))
                continue;
            if (pianoroll->mutesel->Checked() && c->midion && !c->proll)
                continue;
            midiftype v;
            copynotefields(v, *c);
            v.miditime = storetime(*c);
            end = putnode(end, v);
        }
        if (ntrlon && mainloop > 0)
            for (midifpointer c = ntrlst; c && c->link; c = c->link)
                if (c->miditime <= mainloop && (c->midichan == 10 || chanHas(chanset3, c->midichan)) &&
                    c->midinum >= 11 && c->midinum <= 119) {
                    midiftype v;
                    copynotefields(v, *c);
                    v.miditime = c->miditime % mainloop;
                    end = putnode(end, v);
                }
        if (msustain && mainloop > 0)
            for (midifpointer c = mfsustst; c && c->link; c = c->link)
                if (c->miditime <= mainloop && (c->midichan == 10 || chanHas(voiceinfo->mixchns2, c->midichan)) &&
                    c->midinum >= 11 && c->midinum <= 119) {
                    midiftype v;
                    copynotefields(v, *c);
                    v.miditime = (c->miditime + tmoffset) % mainloop;
                    end = putnode(end, v);
                }
        slothead(n) = fresh;
        slotcursor(n) = end;
        slotsaved(n) = true;
        retirelist(prev);
        loopnums[n] = stayat ? numinloop : mainloop;
    }
    // 9. Arm a capture of the imported file while it plays.
    bool arm = LinearStore->Checked() && Playfile->Caption() == "Pause";
    if (slot1)
        arm = arm && Store1->Caption() == "1";
    else if (first)
        arm = arm && Store1->Caption() != "41";
    else if (n >= 18 && n <= 33)
        arm = arm && Store18->Caption() == "21";
    if (arm) {
        if (!slot1) {
            freereclist(miditextform->mr1st);
            miditextform->mr1st = miditextform->mr1c = newrecnode();
        }
        (n >= 58 ? Label14 : Label3)->Font().setColor(clBlue);
        if (n >= 18 && n <= 33)
            Label14->Font().setColor(clBlue);
        storepat = static_cast<int16_t>(n);
        miditextform->timercnt = 0;
        loopnumarp = -1;
        secondloop = 0;
        p2play = false;
        if (!(n >= 18 && n <= 33 && miplyr->Checked()))
            resumeClock();
        storeflag = true;
    }
}

// Song positions (bar x 10000 + beat x 1000 + tick) of the imported Main list become steps.
// Every node gets the step nearest its position, the first node included.
void Tmidiplayer::saveimportime()
{
    postick = 0;
    posbar = 1;
    posbeat = 1;
    const int32_t perbeat = std::max<int32_t>(1, divsn);
    const int32_t step = std::max<int32_t>(1, fvar);
    const int32_t beats = std::max<int32_t>(1, bpm);
    // The last step whose position reaches curtime, at most 3200.
    int32_t i = 0;
    int32_t p = 0;
    do {
        postick += step;
        if (postick >= perbeat) {
            postick = 0;
            posbeat += 1;
            if (posbeat >= beats + 1) {
                posbeat = 1;
                posbar += 1;
            }
        }
        ++i;
        p = posbar * 10000 + posbeat * 1000 + postick;
        timerinc2 = p;
    } while (p < curtime && i < 3200);
    listedited();  // every node of the Main list gets a new time
    for (midifpointer c = mainst; c && c->link; c = c->link) {
        const int32_t t = c->miditime;
        const int32_t bar = t / 10000, beat = (t / 1000) % 10, tick = t % 1000;
        const int64_t ticks = (int64_t(bar - 1) * beats + (beat - 1)) * perbeat + tick;
        int64_t s = (ticks + step / 2) / step;
        c->miditime = static_cast<int32_t>(std::clamp<int64_t>(s, 0, 3200));
    }
    mainloop = i;
}

// ------------------------------------------------------------------ Store Real Time

void Tmidiplayer::LinearStoreClick(TObject *)
{
    if (LinearStore->Checked()) {
        // Player 2's box answers by checking this one, already checked: no loop.
        if (zmidiplayer)
            zmidiplayer->LinearStore->setChecked(true);
        storemidiin->setEnabled(true);
        StopStoring->setEnabled(true);
    } else {
        midiintrig = false;
        storemidiin->setCaption("Midi in");
        storemidiin->setChecked(false);
        storemidiin->setEnabled(false);
        reptrigspin->setMaxValue(10);
        if (zmidiplayer)
            zmidiplayer->LinearStore->setChecked(false);
        if (realing)
            StopStoringClick(nullptr);
        StopStoring->setEnabled(false);
    }
}

void Tmidiplayer::startlinear(TObject *Sender)
{
    Label3->Font().setColor(clBlue);
    StopStoring->Font().setStyle(TFontStyles{fsBold});
    linearstorebut = dynamic_cast<TButton *>(Sender);
    miditextform->StartresetClick(Sender);
    if (startmidiin)
        resumeClock();  // a take from MIDI input on the timer counts its clock on the ticks
    linearbool = false;
    realing = true;
}

void Tmidiplayer::StopStoringMouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbRight)
        StopStoringClick(Sender);
}

void Tmidiplayer::StopStoringClick(TObject *)
{
    Tmiditextform *rf = miditextform;
    auto exportidle = [rf] {
        rf->Stoprecord->setEnabled(false);
        rf->Recording->setVisible(false);
        rf->Startreset->setEnabled(true);
        rf->Pauserecord->setCaption("Pause");
        rf->Pauserecord->setEnabled(false);
    };
    auto labelsback = [this] {
        Label3->Font().setColor(labcolor);
        Label14->Font().setColor(labcolor);
        StopStoring->Font().setStyle(TFontStyles{fsBold});
    };
    storemidiin->Font().setStyle(TFontStyles{});
    if (Stop->Enabled()) {
        StopClick(nullptr);
        return;
    }
    if (!rf->mr1st || !rf->mr1st->link) {
        realing = false;
        exportidle();
        linearbool = false;
        labelsback();
        return;
    }
    midistored = false;
    if (storemidiin->Checked() && startmidiin) {
        rf->appendrow(rectype{});
        if (!storeplay)  // a playing loop keeps its clock: an overdub leaves it playing
            Timer1->setEnabled(false);
        startmidiin = false;
        midistored = true;
        ::midiintakeend(*this);
    }
    // A note still held when the take stops is released there.
    rf->closeheld();
    // The end of the take and the pitch class of each note.
    mtime = 1;
    rf->mr1c->link = nullptr;
    for (recpointer r = rf->mr1st; r && r->link; r = r->link) {
        if (r->midion && r->miditime > mtime)
            mtime = static_cast<uint16_t>(std::min<uint32_t>(r->miditime, 65535));
        for (int i = 1; i <= 12; ++i)
            for (int j = 3; j <= 6; ++j) {
                const int e = LayoutForm->plonums[i][j].note;
                const int m = r->midinum;
                if (e == m || e == m + 12 || e == m - 12 || e == m + 24 || e == m - 24)
                    r->midinote = static_cast<uint8_t>(i);
            }
    }
    // MIDI input was timed by its own clock: stretch it onto the recording clock.
    if (midistored && mainsfv > 1 && mtime > 1 && ctime > 0)
        for (recpointer r = rf->mr1st; r && r->link; r = r->link)
            if (r->match) {
                const uint64_t num = uint64_t(r->miditime) * rf->timercnt;
                r->miditime = static_cast<uint32_t>((num * 2 + ctime) / (uint64_t(ctime) * 2));
            }
    if (realing) {
        // A second note-on of one channel and note at one time, while the first still
        // sounds, never sounds: it is parked. A note released and struck again within one
        // step is a strike of its own and stays.
        struct Struck {
            int64_t time = -1;
            bool released = false;
        };
        static ArrayR<ArrayR<Struck, 0, 127>, 1, 16> nnb;
        for (auto &row : nnb)
            row.fill(Struck{});
        for (recpointer r = rf->mr1st; r && r->link; r = r->link) {
            if (r->midichan < 1 || r->midichan > 16 || r->midinum > 127)
                continue;
            Struck &seen = nnb[r->midichan][r->midinum];
            if (!r->midion)
                seen.released = true;
            else if (seen.time == int64_t(r->miditime) && !seen.released)
                r->miditime = static_cast<uint32_t>(std::max<int32_t>(mainloop, mtime) + 5000);
            else
                seen = Struck{int64_t(r->miditime), false};
        }
        realing = false;
        exportidle();
        linearbool = true;
        if (linearstorebut && linearstorebut->OnClick)
            linearstorebut->OnClick(linearstorebut);
        linearbool = false;
        labelsback();
    }
    if (!storeplay && arprunning() && !arptrigplyr && !arptrigplyr2 && !arptrigplyr3)
        LinearStore->setChecked(false);
    ArpForm->stpstoring = false;
    rf->recmidi->setVisible(false);
    freereclist(rf->mr1st);
    rf->mr1st = rf->mr1c = rf->mr1n = newrecnode();
    curtime = 1;
}

// ------------------------------------------------------------------ capture finish

void Tmidiplayer::finishcapture(int pat)
{
    if (isslot(pat))
        storearp(pat);
}

void Tmidiplayer::storearp(int n)
{
    if (!isslot(n))
        return;
    Tmiditextform *rf = miditextform;
    storeflag = false;
    midifpointer list = nullptr;
    if (storeplay && slotsaved(n) && slothead(n)) {
        list = slothead(n);  // appended after its last event
    } else {
        midifpointer prev = slotsaved(n) ? slothead(n) : nullptr;
        list = newlist();
        slothead(n) = list;
        retirelist(prev);
    }
    slotsaved(n) = true;
    rf->mr1c->link = nullptr;
    for (recpointer r = rf->mr1st; r && r->link; r = r->link)
        for (int i = 1; i <= 12; ++i)
            for (int j = 3; j <= 6; ++j) {
                const int e = LayoutForm->plonums[i][j].note;
                const int m = r->midinum;
                if (e == m || e == m + 12 || e == m - 12) {
                    r->midinote = static_cast<uint8_t>(i);
                    j = 7;
                }
            }
    midifpointer end = lastnode(list);
    for (recpointer r = rf->mr1st; r && r->link; r = r->link) {
        midiftype v;
        copynotefields(v, *r);
        end = putnode(end, v);
    }
    slotcursor(n) = end;
    freereclist(rf->mr1st);
    rf->mr1st = rf->mr1c = rf->mr1n = newrecnode();
    if (!storeplay)
        loopnums[n] = loopnumarp > 0 ? loopnumarp : rf->timercnt;
    ((n >= 41 && n <= 56) || n <= 16 ? Label3 : Label14)->Font().setColor(labcolor);
}
