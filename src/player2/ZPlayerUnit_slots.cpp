// Player 2's store slots: the store and play buttons of every slot (primary and banks) as one
// family over the slot table, the common store step, Stop, the release of sounding notes and
// the paging of the two button rows.
#include "editors/Session.h"
#include "keyboard/OnPointControls.h"
#include "keyboard/KbBlue.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player2/ZPlayerUnit.h"

#include "arps/Arp.h"

#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/MidiInTake.h"
#include "player/PlayerUnit.h"
#include "player/RepeatCountUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <cstdlib>

namespace {
int tagOf(TObject *Sender)
{
    // A sender that is null or no component gives 0. storebody and playslot put the number through
    // p2slot::valid before they use it as an index.
    auto *c = dynamic_cast<TComponent *>(Sender);
    return c ? c->Tag() : 0;
}

bool onMidiClock() { return Form1 && Form1->Defain->Checked(); }

void startclock()
{
    // With Defain checked the timer is left as it is; a missing Form1 counts as unchecked, so
    // Timer1 is enabled.
    if (!onMidiClock())
        midiplayer->Timer1->setEnabled(true);
}


bool isnumber(const std::string &s)
{
    // pagerow feeds the text to atoi, so a caption blanked by markplayed or set to "P" has to fail
    // here, the empty one included.
    if (s.empty())
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}
}  // namespace

// ------------------------------------------------------------------ store buttons

void Tzmidiplayer::storeClick(TObject *Sender)
{
    // StopStoringClick clears realing before it clicks the take's own button again, so that nested
    // click passes this test and delivers the take; the slot pressed now is handled afterwards.
    if (realing)
        StopStoringClick(this);
    // The top row shows bank 41-56.
    if (Store1->Caption() == "41") {
        store41(Sender);
        return;
    }
    storebody(tagOf(Sender), Sender);
}

void Tzmidiplayer::store1732Click(TObject *Sender)
{
    if (realing)
        StopStoringClick(this);
    // Bottom-row captions run 3 ahead of the tags: Store18 shows 21 with tag 18 and, once paged,
    // 61 with tag 58.
    if (Store18->Caption() == "61") {
        store61(Sender);
        return;
    }
    storebody(tagOf(Sender), Sender);
}

// pagerow has already moved the button's Tag into the bank, so the tag alone picks the slot: the
// third top button carries 3 on the first page and 43 on the second.
void Tzmidiplayer::store41(TObject *Sender) { storebody(tagOf(Sender), Sender); }
void Tzmidiplayer::store61(TObject *Sender) { storebody(tagOf(Sender), Sender); }

// The slot is filled in one of three ways: a new recording starts, a finished one is taken over
// (linearbool, set by StopStoringClick around its click), or the Main list is copied. With nothing
// playing, paused or recorded, only the labels and button fonts change.
void Tzmidiplayer::storebody(int n, TObject *Sender)
{
    if (!p2slot::valid(n))
        return;
    p2slotrec &slot = slotrecs[n];
    // The slot's old contents for "Store Undo".
    if ((storeplay || playpause) && slot.saved) {
        // This has to come before copymain or takecopy, because installslot replaces the slot's
        // list and gives the old one to releaseslot.
        sloopnumbu = loopnums[n];
        stmfcop2st = slot.st;
        Cop2chanstore();
    }
    if (realing)
        StopStoringClick(this);
    // Storecom may check or uncheck LinearStore, so the choice below must come after it. It also
    // reads lstore as the previously stored button, which is why lstore is set only on the next
    // line.
    Storecom(static_cast<int16_t>(n));
    lstore = static_cast<uint16_t>(n);
    if (auto *b = dynamic_cast<TControl *>(Sender))
        b->Font().setStyle(TFontStyles{fsItalic});
    arpoverwrite = false;
    // A store from a plain pause copies the paused loop at once: with the box unchecked the choice
    // below cannot start a new take.
    if (playpause && !repeatbool)
        LinearStore->setChecked(false);
    if (LinearStore->Checked() && !linearbool)
        startlinear(Sender);
    else if (linearbool)
        takecopy(n);
    else if (storeplay || playpause)
        copymain(n);
}

void Tzmidiplayer::Storecom(int16_t clk)
{
    // Player 2 keeps the tick after its Stop; once it neither plays nor pauses, its store hands
    // the tick back, so "Store Real Time" records as it does before Player 2 was used instead
    // of being unchecked without a word.
    if (p2active && !storeplay && !playpause && !realing)
        p2active = p2play = false;
    // Player 2's loop owns the tick: the store copies it instead of taking what is played,
    // and says so where the store was pressed.
    const bool refused = p2active && LinearStore->Checked() && !linearbool;
    // The refusal is worked out before this line because it reads the same checkbox. A finished
    // take being delivered (linearbool) is not refused.
    if (p2active)
        LinearStore->setChecked(false);
    takestatus->setCaption(refused ? "No real-time take while a loop plays" : "");
    midiplayer->srtplayer2 = true;
    if (midiplayer->storemidiin->Checked()) {
        // StopStoringClick looks for this flag together with the checkbox to treat the take as
        // MIDI input, end it there and scale its times.
        midiplayer->startmidiin = true;
        startclock();
        midiintakestart(*midiplayer);
    }
    p2play = false;
    if (p2slot::bottomRow(clk))
        Label14->setCaption("Store" + std::to_string(clk + 3));
    else
        Label3->setCaption("Store" + std::to_string(clk));
    // A take being delivered loses nothing here: StopStoringClick has already scaled its times by
    // timercnt before it clicks back into the store.
    miditextform->timercnt = 0;
    // The button stored before turns bold; the caller makes the new one italic.
    if (p2slot::valid(lstore)) {
        // Bank slots share the buttons of the first page, so 41 becomes column 1 and 73 becomes
        // column 33. Columns without a button are passed over by the null test.
        const int col = lstore > 40 ? lstore - 40 : lstore;
        if (col >= 1 && col <= 33 && storebut[col])
            storebut[col]->Font().setStyle(TFontStyles{fsBold});
    }
    // A store while an arpeggiator runs follows the arpeggiator's cycles.
    if ((arp1run || arp2run || arp3run) && !midiplayer->storemidiin->Checked()) {
        if (!storeplay && !onMidiClock())
            midiplayer->arpstoring = true;
        midiplayer->ctime = 0;
        if (storeplay)
            return;
        if (LinearStore->Checked()) {
            ArpForm->stpstoring = false;
            ArpForm->gooo2 = true;
        } else {
            ArpForm->gooo2 = false;
            // Checking the box here makes storebody start a take although the user had not armed
            // one, unless a plain pause unchecks it again.
            LinearStore->setChecked(true);
            ArpForm->stpstoring = true;
            secondloop = 0;
        }
    }
}

// Builds a filtered copy of the Main list for slot n. Lists end in a spare node without a link:
// cur is that node throughout, so a skipped event leaves no gap, and an empty Main list still
// gives a saved slot holding just the end node.
void Tzmidiplayer::copymain(int n)
{
    p2slotrec &slot = slotrecs[n];
    const midifpointer old = slot.saved ? slot.st : nullptr;
    // The new list is built first; the old one goes only when nothing plays it.
    const midifpointer head = newlist();
    midifpointer cur = head;
    const bool vconly = PianoGraph->playvconly->Checked(), tmonly = PianoGraph->playtmonly->Checked();
    const bool bluemute = voiceinfo->Vmute && voiceinfo->mutev->Checked();
    for (mainc = mainst; mainc && mainc->link; mainc = mainc->link) {
        const midiftype &m = *mainc;
        gostore = true;
        if (vconly || tmonly) {
            // The set lookup runs only for notes 16 to 127. With playvconlyflg off the result is
            // turned round, so note 14 fails the lookup, is then accepted, and passes the final 11
            // to 119 test too.
            gostore = false;
            if (vconly) {
                gostore = m.midinum - 16 >= 0 && m.midinum - 16 <= 111 && PianoGraph->vconlyset.has(m.midinum);
                if (!PianoGraph->playvconlyflg)
                    gostore = !gostore;
            }
            if ((!vconly || gostore) && tmonly) {
                // Two sets share the time range: up to 250 the time is looked up directly, above
                // that less 250, so 300 is tested as 50 in tm5onlyset. Times above 505 are in
                // neither.
                const int t = m.miditime > 250 ? m.miditime - 250 : m.miditime;
                const auto &set = m.miditime > 250 ? PianoGraph->tm5onlyset : PianoGraph->tmonlyset;
                if (t >= 0 && t <= 255 && set.test(static_cast<size_t>(t)))
                    gostore = true;
                if (!PianoGraph->playtmonlyflg)
                    gostore = !gostore;
            }
        }
        if (gostore && bluemute)
            gostore = chanHas(chanset, m.midichan) || (m.midichan == 10 && play10);
        // These are the same bounds playstored uses for striking a note, so the slot takes in no
        // note number the loop would refuse to sound.
        if (!gostore || m.midinum < 11 || m.midinum > 119)
            continue;
        copynotefields(*cur, m);
        // A paused loop is stored from the pause position onwards. With mainloop 400 and mtimercnt
        // 100, an event at 150 moves to 50 and one at 30 to 330. The list is then no longer in
        // time order, which playstored allows because it compares times over the whole list.
        if (playpause)
            cur->miditime = m.miditime >= mtimercnt ? m.miditime - mtimercnt : mainloop - mtimercnt + m.miditime;
        cur->link = newnode();
        cur = cur->link;
    }
    // Turning the times round does not change the length, so the slot keeps mainloop as it is.
    installslot(n, head, cur, mainloop, old);
}

void Tzmidiplayer::installslot(int n, midifpointer head, midifpointer end, int32_t loop, midifpointer old)
{
    p2slotrec &slot = slotrecs[n];
    slot.st = head;
    slot.c = end;
    slot.saved = true;
    // The length is held in 16 bits, so it must lie within 0 to 65535 to come back unchanged.
    loopnums[n] = static_cast<uint16_t>(loop);
    // The release comes last, when the slot already points at the new list and no longer at the
    // old one.
    releaseslot(old);
}

void Tzmidiplayer::markplayed(TButton *b)
{
    // One button at a time carries the mark. The old caption is blanked first, so pressing the
    // same button again still ends with "P"; a null button just clears the mark.
    if (lasTsButton && !lasTsButton->Caption().empty())
        lasTsButton->setCaption("");
    if (b) {
        b->setCaption("P");
        lasTsButton = b;
    }
}

void Tzmidiplayer::handover(TObject *Sender)
{
    // The notes still marked in chanon belong to the loop being left, and the new list may hold no
    // release for them, so they end before the switch.
    if (storeplay || playpause)
        finishoffs();
    // Player 1's Stop leaves p2active alone and never calls back into this Stop.
    if (!p2active)
        midiplayer->stopstoreplayClick(Sender);
    // Set only after the test above, which needs the old value to know whether Player 1 still has
    // to be stopped.
    p2active = p2play = true;
}

// ------------------------------------------------------------------ play buttons

void Tzmidiplayer::playstoredClick(TObject *Sender)
{
    markplayed(dynamic_cast<TButton *>(Sender));
    handover(Sender);
    if (Store1->Caption() == "41") {
        playstored41(Sender);
        return;
    }
    playslot(tagOf(Sender), false);
}

void Tzmidiplayer::playstored1732Click(TObject *Sender)
{
    // The bottom row gets its "P" later, in playstored1MouseUp, which marks tags above 17.
    handover(Sender);
    if (Store18->Caption() == "61") {
        playstored61(Sender);
        return;
    }
    // The bottom row uses the bank start on both pages; only slots played from the first page of
    // the top row use the tempo, wwtmp and resetplay settings.
    playslot(tagOf(Sender), true);
}

void Tzmidiplayer::playstored41(TObject *Sender)
{
    // Coming from a play button this normally finds nothing, since handover has just emptied
    // chanon.
    if (storeplay || playpause)
        finishoffs();
    playslot(tagOf(Sender), true);
}

void Tzmidiplayer::playstored61(TObject *Sender) { playstored41(Sender); }

void Tzmidiplayer::playslot(int n, bool bank)
{
    // Pressing an empty slot stops a running loop; without one nothing changes here.
    if (!p2slot::valid(n) || !slotrecs[n].saved) {
        if (storeplay)
            stopstoreplayClick(this);
        return;
    }
    if (bank) {
        tadd = 1;
        arpseqtim = 0;
        ww = 0;
        notesftlast = timesftlast = 0;
        storeflag = false;
        // The old position is saved before it is zeroed on the next line.
        offmtimercnt = mtimercnt;
        mtimercnt = 0;
    } else {
        tadd = time2->Checked() ? 1 : static_cast<int16_t>(taddSpin->Value());
        arpseqtim = wwtmp;
        ww = wwtmp;
        // The transpose spin back to 0 without its list rewrite.
        chglb = false;
        TransSpin->setValue(0);
        translast = 0;
        chglb = true;
        // Without resetplay the position carries on from the previous loop. If it lies past the
        // new end, say 300 in a loop of 200, playstored sounds nothing there and wraps to the
        // start, unless Stay At holds a range.
        if (resetplay->Checked())
            mtimercnt = tadd == 1 ? ww10 : loopnums[n];
    }
    playpause = false;
    startstore = false;
    setmain(slotrecs[n].st);
    mtimercntbu = static_cast<int16_t>(mtimercnt);
    // The start position is new to the step, so its events sound on the first pass too.
    lastsftim = mtimercnt - 1;
    nnumlps = 0;
    mainloop = loopnums[n];
    // A spin below 1 counts as 1 to avoid dividing by zero. A loop of 400 with a divisor of 4
    // gives 101.
    const int div = samSpin->Value() >= 1 ? samSpin->Value() : 1;
    numinloop = static_cast<uint16_t>(mainloop / div + 1);
    buttnon = static_cast<int16_t>(n);
    // The tick steps the loop once storeplay is set, so the list, position and length have to be
    // ready before this and before the clock starts.
    storeplay = true;
    startclock();
    if (p2slot::bottomRow(n))
        Label15->setCaption("Play" + std::to_string(n + 3));
    else
        Label4->setCaption("Play" + std::to_string(n));
}

// Relies on playslot having run first: buttnon, mainloop and mtimercnt are taken from the slot it
// started.
void Tzmidiplayer::playstored1MouseUp(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    midiplayer->dotimer = true;
    auto *b = dynamic_cast<TButton *>(Sender);
    if (b && b->Tag() > 17)
        markplayed(b);
    if (voiceinfo->Showing())
        voiceinfo->voiceinfookClick(Sender);
    repeatbool = repeatfadebool = ChanRepeatbool = false;
    mainsftim = 0;
    ChanRepeat->setChecked(false);
    midiplayer->repeatbool = false;
    laststartspin = 0;
    startSpin->setValue(0);
    // Other mouse buttons stop here, with the repeat modes cleared but the edit state and Stay At
    // range untouched.
    if (Button != mbLeft)
        return;
    for (midifpointer n = mainst; n && n->link; n = n->link)
        n->but = buttnon;
    if (SessionForm->Showing())
        SessionForm->initbut();
    if (voiceinfo->Showing())
        voiceinfo->voiceinfookClick(Sender);
    midiplayer->buttnon = buttnon;
    // The Stay At range opens to the whole new loop, so limits from the previous slot cannot
    // confine it.
    loopfromvar = 0;
    looptovar = static_cast<uint16_t>(mainloop);
    frststrch = true;
    Generate->docopchan = true;
    p2active = p2play = true;
    firstmv = nfirstmv = true;
    durlast = 0;
    if (!keyplaying->Checked())
        kbblue::enableedits(*PianoGraph);
    if (!PianoGraph->holdlp->Checked())
        PianoGraph->mvonpnt->setChecked(false);
    PianoGraph->Analyse->setChecked(false);
    PianoGraph->Store->setChecked(false);
    GuitarGraph->Store->setChecked(false);
    for (TCheckBox *b : {PianoGraph->tmonpnt, PianoGraph->Chnonpnt, PianoGraph->plussoff, PianoGraph->Oct,
                         PianoGraph->vol, PianoGraph->NoteLength})
        b->setChecked(false);
    kbonpoint::hiddenboxes().addpnt->setChecked(false);
    mtimercnt2 = mtimercnt;
    chansused = 0;
    time2max = 0;
    if (resetplay->Checked()) {
        if (lastl >= 1 && lastl <= 32)
            llabs[lastl]->setVisible(false);
        // playstored works out the Grid's window as numinloop * (lastl - 1) up to lastl *
        // numinloop, so 1 shows the first stretch of the loop.
        lastl = 1;
    }
    if (storeplay && pianoroll->Showing())
        pianoroll->StringGridupdate();
    if (RcUnit &rc = rcunit(*midiplayer);
        midiplayer->PauseRepeat1->Checked() || rc.PauseRepeatAcc->Checked() || rc.Acc2RC->Checked())
        rc.offrcClick(Sender);
}

// ------------------------------------------------------------------ Stop

void Tzmidiplayer::stopstoreplayClick(TObject *Sender)
{
    midiplayer->dotimer = false;
    voiceinfo->syncop = false;
    midiplayer->storeplayb = false;
    for (int c = 1; c <= 16; ++c)
        PianoGraph->chnopt[c] = 20;
    pianoroll->StayAt1->setChecked(false);
    pianoroll->Mute1->setChecked(false);
    // The sweep below ends notes 20..120 of every channel but 10, and a recording's release
    // notes 20..100: what the loops sound outside those ends here, or it would ring on.
    voiceinfo->releaseunswept();
    // Must run while chanon still holds its marks: finishoffs writes the missing note-off rows
    // from them, and they are cleared further down.
    if (miditextform->recording()) {
        finishoffs();
        miditextform->closeheld();  // the rest the sweep ends, released in the recording too
    }
    RepClick->setChecked(false);
    repeatbool = false;
    midiplayer->repeatbool = false;
    StayAtLp->setChecked(false);
    for (TLabel *l : clabs)
        if (l)
            l->setVisible(false);
    // A running take goes into its slot before the play state is reset.
    if (realing)
        StopStoringClick(this);
    // The take has been delivered by now and realing is false, so the click handler of this box
    // does not stop it a second time.
    LinearStore->setChecked(false);
    midiplayer->Timer1->setEnabled(false);
    TPianoGraph &k = *PianoGraph;
    for (TCheckBox *b : {k.mvonpnt, k.Store, k.holdlp, k.onptchan, k.onptLp, k.playvconly, k.playtmonly})
        b->setChecked(false);
    k.Analyse->setChecked(false);
    k.rightleftmove->setChecked(false);
    k.reset59->setCaption("Syncop.0");
    for (TCheckBox *b : {k.tmonpnt, k.Oct, k.plussoff, k.Chnonpnt})
        b->setChecked(false);
    kbonpoint::hiddenboxes().addpnt->setChecked(false);
    k.holdacc = k.holdonptchan = k.holdonptlp = false;
    GuitarGraph->onptchan->setChecked(false);
    k.onpointing = false;
    // Both filters go back to "keep what is in the set"; false would make copymain turn their
    // result round.
    k.playtmonlyflg = k.playvconlyflg = true;
    k.trigslowlp = 1;
    k.trigslowremlp = 0;
    k.trigslowsetlp.clear();
    k.trigslow = 1;
    k.trigslowrem = 0;
    k.trigslowset.clear();
    k.setmain->setChecked(true);
    playpause = false;
    buttnon = 0;
    arp1run = arp3run = arp2run = false;
    storeplay = false;
    midiplayer->Timer1->setEnabled(false);
    // The marks can go without note-offs here because StopClick follows and resets the MIDI
    // output.
    for (noteset &s : chanon)
        s.clear();
    StopClick(Sender);
}

void Tzmidiplayer::stopstoreplayMouseUp(TObject *, TMouseButton, TShiftState, int, int) { PianoGraph->newmidioutreset(); }

void Tzmidiplayer::finishoffs()
{
    // Every note the loop holds ends: a mark cleared without its note-off leaves the note on.
    for (int c = 1; c <= 16; ++c) {
        if (chanon[c].empty())
            continue;
        for (int note = 0; note <= 127; ++note) {
            if (!chanon[c].has(note))
                continue;
            if (miditextform->recording()) {
                rectype r;
                r.vol = 0;
                r.midinum = static_cast<uint8_t>(note);
                r.midichan = static_cast<uint8_t>(c);
                // The note's own pitch class, so the export names the note-off as its note-on.
                r.midinote = static_cast<uint8_t>(noteClass(note));
                r.midioct = static_cast<uint8_t>(c);
                miditextform->appendrow(r);
            }
            LayoutForm->NoteOff(note, 0, c);
        }
        // Emptying the set makes a second call do nothing, which the play paths count on when they
        // call this twice for one press.
        chanon[c].clear();
    }
}

// ------------------------------------------------------------------ paging

void Tzmidiplayer::pagerow(bool top, bool down)
{
    TButton *first = top ? Store1 : Store18;
    // The first button's caption tells which page is shown. Paging down needs the first page and
    // paging up the second, so a repeated press cannot shift the tags by 40 twice.
    const std::string need = top ? (down ? "1" : "41") : (down ? "21" : "61");
    if (first->Caption() != need)
        return;
    // lo is the first tag of the page being left: 1 or 41 for the top row, 18 or 58 for the
    // bottom. The loop visits both rows and the 16-tag window picks out one.
    const int lo = top ? (down ? 1 : 41) : (down ? 18 : 58);
    for (int i = 1; i <= 33; ++i) {
        for (TButton *b : {storebut[i], playbut[i]}) {
            if (!b || b->Tag() < lo || b->Tag() > lo + 15)
                continue;
            const std::string cap = b->Caption();
            if (top) {
                // The new caption is worked out from the old tag, so it has to be set before the
                // tag moves. Blank captions and "P" stay as they are.
                if (!cap.empty() && cap != "P")
                    b->setCaption(std::to_string(down ? b->Tag() + 40 : b->Tag() - 40));
                b->setTag(down ? b->Tag() + 40 : b->Tag() - 40);
            } else if (isnumber(cap)) {
                const int num = std::atoi(cap.c_str());
                b->setCaption(std::to_string(down ? num + 40 : num - 40));
                // The tag stays 3 below the caption: 21 becomes caption 61 with tag 58, and 61
                // goes back to 21 with tag 18.
                b->setTag(down ? num + 37 : num - 43);
            } else {
                // A blank or "P" button has no number to read, so its tag moves by 40 directly,
                // with the same result: 18 to 58 and back.
                b->setTag(down ? b->Tag() + 40 : b->Tag() - 40);
            }
        }
    }
}

void Tzmidiplayer::row1ChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    // The down arrow leads to the higher bank and the up arrow back; a change without direction is
    // ignored.
    if (Direction != updNone)
        pagerow(true, Direction == updDown);
}

void Tzmidiplayer::rrow2ChangingEx(TObject *, bool &, int, TUpDownDirection Direction)
{
    if (Direction != updNone)
        pagerow(false, Direction == updDown);
}
