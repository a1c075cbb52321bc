// The input label rows: press, release, click and double click on the labels, the page arrows,
// the label popup (page edits, voicings, Run options, related windows) and the label and
// "Paste Arp" hand-offs to the arpeggiators.
#include "generator/Unit2.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "controls/Dialogs.h"
#include "fretboard/Guitgraph.h"
#include "fretboard/FbLinks.h"
#include "generator/GenFit.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

#include <algorithm>

namespace {

// The strength a label's notes are struck with. The recording gets the player's vollast instead,
// so the two can differ.
constexpr int LABELVELOCITY = 97;

// A label's note written to the recording while it records: its class and octave entry as the
// name and octave fields.
void recordLabelNote(int vol, int p, int j, int note, int chan, bool on)
{
    if (!miditextform || !miditextform->recording())
        return;
    rectype row;
    // The volume is clamped before it is narrowed to a byte: 300 is stored as 127 instead of
    // wrapping to 44. Note ends are written with volume 0.
    row.vol = uint8_t(std::clamp(vol, 0, 127));
    row.midinote = uint8_t(p);
    row.midioct = uint8_t(j);
    row.midinum = uint8_t(note);
    row.midion = on;
    row.midichan = uint8_t(chan);
    miditextform->appendrow(row);
}

// A sender that is no control gives 0, which inputTag() rejects, so the handlers can use the
// result without a null check.
int tagOf(TObject *Sender)
{
    const TControl *c = dynamic_cast<const TControl *>(Sender);
    return c ? c->Tag() : 0;
}

// Input labels carry 1 to 16. It also guards every index into the 1-based page and input arrays,
// so callers test it before touching them.
bool inputTag(int t) { return t >= 1 && t <= 16; }

int keyboardNote(int pc, int j) { return LayoutForm->plonums[pc][j].note + LayoutForm->lpoct; }

// The channel a stored-voicing note goes to with "R.C./List" or one note per channel: the next
// channel of the player's Main set, from 1 again past 16.
int nextMainChannel(int &counter)
{
    // The bound is tested before the set, so the search ends even if the set is empty, and 1 is
    // returned then. With channels 2 and 5 in the set, a counter of 0 gives 2, and the next call
    // gives 5.
    do
        ++counter;
    while (counter <= 16 && !chanHas(midiplayer->allmain, counter));
    if (counter > 16)
        counter = 1;
    return counter;
}

// Adds one record at the end and keeps the count and both arrays in step. Records count from 0, so
// the first one goes into slot 0 and leaves arparcnt at 1.
void appendRecord(TArpBase *w, int note, int pc, int pos)
{
    // A negative count is treated as empty, so the size and the index below can't go wrong.
    const int n = std::max(0, int(w->arparcnt));
    w->arprec.resize(size_t(n + 1));
    arprectype &r = w->arprec[size_t(n)];
    r = arprectype{};
    r.arpnotes = int16_t(note);
    r.zz = int16_t(pc);
    r.qq = int16_t(pos);
    r.onn = false;
    w->arparcnt = n + 1;
    w->arprectemp.resize(size_t(n + 1));
}

// Accepts a null window and reports it as off, which lets callers pass arpwindow() results
// straight in.
bool listOn(const TArpBase *w) { return w && w->ArpOn->Checked(); }

// Gives another window the notes already collected and sorted for the first one. offmidi() comes
// first, while the target still has its own old records.
void copyLoaded(TArpBase *to, const TArpBase *from)
{
    to->offmidi();
    to->setloaded = from->setloaded;
    to->arparcnt = from->arparcnt;
    to->arprec = from->arprec;
    to->arprectemp = from->arprectemp;
}

// Input i takes input j's chord, name, set, voicing and label (and the options named).
void moveInput(TGenerate &g, int to, int from, bool allOptions)
{
    // An input's data lives in the page, in inputrecs and in the engine's labels. All three have
    // to move together or the display and the generator would disagree.
    llTchord &p = curpage;
    p.chords[to] = p.chords[from];
    p.chnms[to] = p.chnms[from];
    p.chordsets[to] = p.chordsets[from];
    p.voicemrkd[to] = p.voicemrkd[from];
    g.engine.labelarr[to] = g.engine.labelarr[from];
    inputrecs[to].sixset = inputrecs[from].sixset;
    p.ExtSubord[to] = p.ExtSubord[from];
    inputrecs[to].ExtSubsix = inputrecs[from].ExtSubsix;
    p.genkeyord[to] = p.genkeyord[from];
    inputrecs[to].genkeysix = inputrecs[from].genkeysix;
    p.colorovrrdord[to] = p.colorovrrdord[from];
    inputrecs[to].colorovrrdsix = inputrecs[from].colorovrrdsix;
    // Insert passes true and Delete false, so on a delete the note override and variance settings
    // stay with their slot number.
    if (allOptions) {
        p.overridenotesord[to] = p.overridenotesord[from];
        inputrecs[to].overridenotessix = inputrecs[from].overridenotessix;
        p.varianceord[to] = p.varianceord[from];
        p.variancenumord[to] = p.variancenumord[from];
        inputrecs[to].varibool = inputrecs[from].varibool;
        inputrecs[to].variancenum = inputrecs[from].variancenum;
    }
}

// The main window shows the edited page. Its boxes' change handlers may reload the page from
// the page store while it is shown, so the store holds the edit first.
void showPage()
{
    if (!Form1)
        return;
    // Only pages 1 to 4 have a place in the store, and any other number leaves it untouched.
    if (curpagenum >= 1 && curpagenum <= 4)
        chordpages[curpagenum] = curpage;
    Form1->setscreen();
}

// Each Run option is kept twice, in the page and in the input record, and is written to both here.
// The variance number is not touched.
void setOptions(int k, bool ext, bool gen, bool colour, bool notes, bool vari)
{
    curpage.ExtSubord[k] = ext;
    inputrecs[k].ExtSubsix = ext;
    curpage.genkeyord[k] = gen;
    inputrecs[k].genkeysix = gen;
    curpage.colorovrrdord[k] = colour;
    inputrecs[k].colorovrrdsix = colour;
    curpage.overridenotesord[k] = notes;
    inputrecs[k].overridenotessix = notes;
    curpage.varianceord[k] = vari;
    inputrecs[k].varibool = vari;
}

}  // namespace

// Builds the menus first and hooks the labels afterwards, because each input label is given
// labelPopup as its menu.
void TGenerate::buildPopups()
{
    GenPopupMenu = new TPopupMenu(this, "GenPopupMenu");
    const char *listCaps[6] = {"Arp1", "Arp2", "Arp3", "Arp1 Alt", "Arp2 Alt", "Arp3 Alt"};
    for (int n = 1; n <= 6; ++n) {
        // The captions count from 0 and the windows from 1. n is captured by value, so each item
        // keeps its own window number after the loop has ended.
        TMenuItem *m = GenPopupMenu->Items()->AddNew(listCaps[n - 1]);
        m->OnClick = [this, n](TObject *) { listArpStart(n); };
        // The three Alt entries start out disabled. The items are kept in listArpItems so that
        // they can be reached later.
        m->setEnabled(n <= 3);
        listArpItems[n] = m;
    }
    TMenuItem *stop = GenPopupMenu->Items()->AddNew("Stop");
    stop->AddNew("Arp1", [this](TObject *s) { arp1listStopClick(s); });
    stop->AddNew("Arp2", [this](TObject *s) { arp2listStopClick(s); });
    stop->AddNew("Arp3", [this](TObject *s) { arp3liststopClick(s); });

    labelPopup = new TPopupMenu(this, "labelPopup");
    TMenuItem *root = labelPopup->Items();
    TMenuItem *edit = root->AddNew("Edit");
    Undo1 = edit->AddNew("Undo", [this](TObject *s) { Undo1Click(s); });
    Paste1 = edit->AddNew("Paste", [this](TObject *s) { Paste1Click(s); });
    Insert1 = edit->AddNew("Insert", [this](TObject *s) { Insert1Click(s); });
    Delete1 = edit->AddNew("Delete", [this](TObject *s) { Delete1Click(s); });
    Switch = edit->AddNew("Switch", [this](TObject *s) { SwitchClick(s); });
    Copy3 = edit->AddNew("Copy", [this](TObject *s) { Copy3Click(s); });
    TMenuItem *pa = edit->AddNew("Paste Arp");
    for (int n = 1; n <= 3; ++n)
        pasteArpItems[n] = pa->AddNew("Arp" + std::to_string(n), [this, n](TObject *) { pasteArp(n); });
    Run1 = root->AddNew("Run", [this](TObject *s) { Run1Click(s); });
    GenerateKeysRun = root->AddNew("Generate Scales (Run)", [this](TObject *) { runOptionClick(1); });
    ExtensionsRun = root->AddNew("Extensions (Run)", [this](TObject *) { runOptionClick(2); });
    HighlightNotesrun = root->AddNew("Highlight Notes (Run)", [this](TObject *) { runOptionClick(3); });
    NoteColorsOFF = root->AddNew("Note Colors OFF (Run)", [this](TObject *) { runOptionClick(4); });
    NoteColorsOFF->setVisible(false);
    Varianceof1 = root->AddNew("Variance of 1 (Run)", [this](TObject *) { runOptionClick(5); });
    for (int n = 1; n <= 3; ++n)
        labelArpItems[n] = root->AddNew("Arp" + std::to_string(n), [this, n](TObject *) { labelArpStart(n); });
    Keyboardlab = root->AddNew("Keyboard", [this](TObject *s) { KeyboardlabClick(s); });
    Fretboardlab = root->AddNew("Fretboard", [this](TObject *s) { FretboardlabClick(s); });
    labExtensions = root->AddNew("Extensions", [this](TObject *s) { labExtensionsClick(s); });
    TMenuItem *varOf = root->AddNew("Variance of");
    v1 = varOf->AddNew("1", [this](TObject *) { varianceOfClick(1); });
    v2 = varOf->AddNew("2", [this](TObject *) { varianceOfClick(2); });
    v3 = varOf->AddNew("3", [this](TObject *) { varianceOfClick(3); });
    StoreVoicing1 = root->AddNew("Store Voicing", [this](TObject *s) { StoreVoicing1Click(s); });
    ClearVoicing = root->AddNew("Clear Voicing", [this](TObject *s) { ClearVoicingClick(s); });
    KeyList2 = root->AddNew("Scale List", [this](TObject *s) { KeyList2Click(s); });
    ClearChecks1 = root->AddNew("Clear Checks", [this](TObject *s) { ClearChecks1Click(s); });

    // Both label rows share the press handler. Only the input row gets a release handler and the
    // popup, and the two rows have their own click and double click handlers.
    auto hook = [this](TLabel *l, bool input) {
        l->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { LabMouseDown(s, b, sh, x, y); };
        if (input) {
            l->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { Label1MouseUp(s, b, sh, x, y); };
            l->OnClick = [this](TObject *s) { Label1Click(s); };
            l->OnDblClick = [this](TObject *s) { Label1DblClick(s); };
            l->setPopupMenu(labelPopup);
        } else {
            l->OnClick = [this](TObject *s) { Label21Click(s); };
            l->OnDblClick = [this](TObject *s) { Label21DblClick(s); };
        }
    };
    for (int i = 1; i <= 16; ++i) {
        hook(Label[i], true);
        hook(resultLabel[i], false);
    }
    // Has to follow the loop, which has just given this label the common handler.
    resultLabel[1]->OnMouseDown = nullptr;  // Label21 has no press handler

    pageUpD = new TUpDown(this, "pageUpD");
    pageUpD->setBounds(668, 2, 16, 25);
    // The arrows are limited to 1 to 4, the same range showPage() accepts for the page store.
    pageUpD->setMin(1);
    pageUpD->setMax(4);
    pageUpD->setPosition(1);
    pageUpD->OnClick = [this](TObject *s, TUDBtnType b) { pageUpDClick(s, b); };

    outlist->OnClick = [this](TObject *s) { outlistClick(s); };
    outlist->OnDblClick = [this](TObject *s) { outlistDblClick(s); };
    outlist->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { outlistMouseDown(s, b, sh, x, y); };
    outlist->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { outlistMouseUp(s, b, sh, x, y); };
    // Called once GenPopupMenu exists, since it appends items to it.
    buildListPopups();
}

// ------------------------------------------------------------------ press and release

void TGenerate::LabMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    directionMarks(Shift);
    const int tag = tagOf(Sender);
    // Set for either button, so a right press decides which input the popup's items will work on.
    labtag = tag;
    TPianoGraph *kb = PianoGraph;
    Tmidiplayer *mp = midiplayer;
    int counter = 0;
    // With distlist ticked, the channel is picked note by note further down. Otherwise every note
    // goes to the keyboard's own channel.
    int C = kb->distlist->Checked() ? 0 : kb->pianochan;
    bool sent = false;
    if (Button == mbRight) {
        // Remembers that the menu was opened: the next release leaves the view's notes alone, and
        // the next playing press clears the flag again.
        keepplay = true;
        if (inputTag(tag)) {
            // The ticks are refreshed from this label's page entries, because the one menu serves
            // all 16 labels and runOptionClick toggles whatever tick it finds.
            GenerateKeysRun->setChecked(curpage.genkeyord[tag]);
            ExtensionsRun->setChecked(curpage.ExtSubord[tag]);
            HighlightNotesrun->setChecked(curpage.colorovrrdord[tag]);
            NoteColorsOFF->setChecked(curpage.overridenotesord[tag]);
            Varianceof1->setChecked(curpage.varianceord[tag]);
        }
    } else if (Button == mbLeft && inputTag(tag)) {
        graphset = inputrecs[tag].sixset;
        switching = false;
        // The last label pressed with the left button becomes one side of Switch. The other side
        // is labtag, set by the right press that opens the menu.
        switchtag = tag;
        tmpsixset = curpage.chordsets[tag];
        // A new press plays a new chord: whatever an earlier press left on ends.
        endlabelnotes();
        // An empty chord, or Play unticked, makes no sound here. With Play unticked, Label1Click
        // shows the chord instead.
        if (tmpsixset != 0 && PlayonClick->Checked()) {
            if (keepplay) {
                for (int i = 1; i <= 3; ++i)
                    if (listOn(arpwindow(i)) && !mp->swarpflag)
                        arpwindow(i)->offmidi();
                keepplay = false;
            }
            // Old marks go before the stored voicing is copied in, or boxes of the previous chord
            // would play along.
            clearMarks(keypos);
            clearMarks(fretpos);
            graphset = tmpsixset;
            doguitar = fretboardMode();
            for (int i : {2, 3, 1, 5, 6, 4}) {
                TArpBase *a = arpwindow(i);
                if (!listOn(a))
                    continue;
                // Every window that is on starts empty, so that the loop over the voicing can fill
                // it. The old name is saved before the label's caption replaces it.
                mp->arpaccumset = 0;
                a->Arp1strbu = a->Arp1str;
                a->Arp1str = Label[tag]->Caption();
                a->setloaded = 0;
                a->keepVoicing();
                if (mp->swarpflag)
                    a->offmidi();
                // The count is reset after offmidi(), so that call still sees the records of the
                // previous chord.
                a->arparcnt = 0;
            }
            // The keyboard uses octave entries 3 to 6 of a voicing. Entries 1 and 2 are used for
            // the fretboard only.
            for (int p = 1; p <= 12; ++p)
                for (int j = 3; j <= 6; ++j)
                    keypos[p]->marked[j] = curpage.voicemrkd[tag][p][j];
            // Loaded after the marks are set and before they are read: the loop below relies on
            // the shown flags for this chord.
            kb->loaddriv(0);
            mp->setorig();
            const bool rotate = kb->distlist->Checked() || kb1on;
            for (int p = 1; p <= 12; ++p)
                for (int j = 3; j <= 6; ++j) {
                    if (!keypos[p]->marked[j])
                        continue;
                    // A stored mark may fall on a box that is not shown for the current chord. It
                    // is unmarked and makes no sound.
                    if (!keypos[p]->shown[j]) {
                        keypos[p]->marked[j] = false;
                        continue;
                    }
                    // The channel moves on before the range test below, so a note left out there
                    // still uses up its channel.
                    if (rotate)
                        C = nextMainChannel(counter);
                    const int N = keyboardNote(p, j);
                    // Notes from 26 to 98 are played; 25 and 99 are already left out.
                    if (N <= 25 || N >= 99)
                        continue;
                    for (int i = 1; i <= 3; ++i) {
                        TArpBase *a = arpwindow(i);
                        // Each of the three windows takes at most 12 notes. Further notes still
                        // sound but are not handed to it.
                        if (listOn(a) && a->arparcnt < 12) {
                            pcAdd(a->setloaded, p);
                            appendRecord(a, N, p, j);
                        }
                    }
                    recordLabelNote(mp->vollast, p, j, N, C, true);
                    labelnotes.strike(N, LABELVELOCITY, C);
                    // Remembers which box struck the note, so endlabelnotes() can name the same
                    // key in the recording even if the octave has changed since.
                    labelkeys[size_t(N)] = {uint8_t(p), uint8_t(j)};
                    sent = true;
                }
            // No stored box was playable, so the keyboard sounds the chord in its own way instead.
            if (!sent)
                kb->notplayeddn(outputchan);
            else {
                TArpBase *a1 = ArpForm, *a2 = ArpF3, *a3 = ArpF2;
                if (listOn(a1)) {
                    if (a1->arparcnt > 0) {
                        // Sorted once and then copied, so the other two windows start from the
                        // same order. All copies are made before the first window starts playing.
                        a1->sortloaded();
                        if (listOn(a2))
                            copyLoaded(a2, a1);
                        if (listOn(a3))
                            copyLoaded(a3, a1);
                        a1->arpplay();
                        if (listOn(a2))
                            a2->arpplay();
                        if (listOn(a3))
                            a3->arpplay();
                    }
                } else if (listOn(a2) && a2->arparcnt > 0) {
                    // Without the first window running, the second one has its own records from
                    // the loop above and must sort them itself.
                    a2->sortloaded();
                    a2->arpplay();
                }
            }
            // "Arp3" is started here again even when it was started with "Arp1" above.
            if (listOn(a3win()) && a3win()->arparcnt > 0) {
                a3win()->sortloaded();
                a3win()->arpplay();
            }
        }
    }
    // True only if at least one stored box was struck by this press; a right press or a chord
    // without a voicing leaves it false.
    graphplay = sent;
    golabmousedown = false;
}

// "Arp3" is the window ArpF2, and "Arp2" is ArpF3. The numbers in the names cross, so use this
// rather than going by the name.
TArpBase *TGenerate::a3win() const { return ArpF2; }

void TGenerate::Label1MouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button != mbLeft)
        return;
    // The view's up call is made only if no right press came in between. The label's own notes are
    // ended in either case.
    if (PlayonClick->Checked() && !keepplay) {
        golabmousedown = true;
        endlabelnotes();
        if (doguitar)
            GuitarGraph->notplayedup(outputchan);
        else
            PianoGraph->notplayedup(outputchan);
    } else {
        // "Play" unticked or a right press since: what the left press struck still ends.
        endlabelnotes();
    }
    PianoGraph->setformname(1);
}

// Each note ends on the channel its press sounded it on, whatever the keys, the octave or the
// channel boxes say by now, in the order of the keys it was struck from (the press's order);
// the recording names that key.
void TGenerate::endlabelnotes()
{
    // The notes are collected first and released afterwards, because a release may change the held
    // set that each() is walking through.
    std::vector<std::array<int, 4>> ends;  // class, octave entry, channel, note
    for (int c = 1; c <= 16; ++c)
        labelnotes.held(c).each([&](int n) {
            const auto [p, j] = labelkeys[size_t(n)];
            ends.push_back({p, j, c, n});
        });
    // Arrays compare element by element, so the order is by class, then octave entry, channel and
    // note: class 1 in octave 5 comes before class 4 in octave 3.
    std::sort(ends.begin(), ends.end());
    for (const auto &[p, j, c, n] : ends) {
        // Volume 0 with the on flag false marks the end of the note under the same class and
        // octave entry as its start.
        recordLabelNote(0, p, j, n, c, false);
        labelnotes.release(n, c);
    }
}

void TGenerate::Label1Click(TObject *Sender)
{
    const int tag = tagOf(Sender);
    if (!inputTag(tag))
        return;
    // With Play ticked, the press has already loaded and sounded the chord, so only the hand-off
    // to the channels remains.
    if (!PlayonClick->Checked())
        showInputChord(tag);
    if (!p2active && midiplayer->RepClick->Checked())
        handInputToChannels();
}

void TGenerate::showInputChord(int tag)
{
    if (inputnum > 0) {
        for (int i = 1; i <= 16; ++i)
            colar[i] = clBlack;
        clipboard().setAsText(Label[tag]->Caption());
        graphset = inputrecs[tag].sixset;
        int found = 0;
        // Finds the first list row with the same set, among at most 200 rows. 0 means no match,
        // and then the selection and the result labels stay as they are.
        for (int r = 1; r <= std::min<int>(genlistnum, 200) && !found; ++r)
            if (genlist[r].rowset == graphset)
                found = r;
        if (found) {
            // Rows count from 1 and list items from 0: row 7 is item 6.
            outlist->setItemIndex(found - 1);
            for (int k = 1; k <= std::min<int>(inputnum, 16); ++k) {
                if (!inputrecs[k].normalsix)
                    continue;
                const int lib = genlist[found].inrow[k];
                // Checked before use as an index: a chord number outside 1 to 128 gives an empty
                // name, and the root is shown alone.
                const std::string name = lib >= 1 && lib <= 128 ? chordlib[lib].majorid : "";
                resultLabel[k]->setCaption(genlist[found].inroot[k] + " " + name);
            }
        }
    }
    graphset = inputrecs[tag].sixset;
    labtag = tag;
    tmpsixset = curpage.chordsets[tag];
    clearMarks(keypos);
    // The page's chord set is what remains in graphset. The input record's set above served to
    // find the row in the list.
    graphset = tmpsixset;
    clearMarks(fretpos);
}

// The input's chord replaces the notes of the player's selected channels, one note per
// channel when the player plays that way.
void TGenerate::handInputToChannels()
{
    const bool all = genlink::selectAll();
    // beginReplace() reports whether the player takes one note per channel. In that case the view
    // plays the chord itself and no channel is rewritten.
    const bool onenote = beginReplace(all);
    if (onenote) {
        if (fretboardMode())
            GuitarGraph->notplayeddn(outputchan);
        else
            PianoGraph->notplayeddn(outputchan);
    } else {
        if (fblink::modeSpined())
            genlink::modego2();
        genlink::finishoffs();
        // Raised just around the call, so AllChannels1Click can tell a label's chord from a menu
        // choice. It must be dropped again afterwards.
        labelrep = true;
        AllChannels1Click(nullptr);
        labelrep = false;
        PianoGraph->playvconly->setChecked(false);
    }
    docopchan = false;
    // Undoes the channel selection only if all channels were asked for, using the same value
    // beginReplace() was given.
    if (all)
        restoreChannels();
}

void TGenerate::Label1DblClick(TObject *Sender)
{
    const int tag = tagOf(Sender);
    // With Play ticked, a double click is simply two presses that play, so no window is opened.
    if (!inputTag(tag) || PlayonClick->Checked())
        return;
    graphset = inputrecs[tag].sixset;
    if (fretboardMode()) {
        showRestored(GuitarGraph);
        GuitarGraph->loaddriv(0);
    } else if (Form1 && Form1->Keyboard1->Checked()) {
        showRestored(PianoGraph);
        PianoGraph->loaddriv(0);
        midiplayer->setorig();
    }
}

void TGenerate::Label21Click(TObject *Sender)
{
    // The result labels carry tags 21 to 36: tag 23 belongs to input 3. An unknown sender gives
    // -20 and is rejected below.
    const int k = tagOf(Sender) - 20;
    const int row = selectedRow();
    if (!inputTag(k) || row == 0)
        return;
    clearMarks(fretpos);
    // Shows the selected chord together with the input it was generated for, as the union of both
    // sets.
    graphset = pcset(genlist[row].rowset | inputrecs[k].sixset);
    if (fretboardMode()) {
        GuitarGraph->Show();
        GuitarGraph->loaddriv(0);
        GuitarGraph->setformname(1);
    } else if (Form1 && Form1->Keyboard1->Checked()) {
        PianoGraph->Show();
        PianoGraph->loaddriv(0);
        midiplayer->setorig();
        PianoGraph->setformname(1);
    }
}

void TGenerate::Label21DblClick(TObject *Sender)
{
    // Same set as a single click, but the fretboard marks and the form name are left alone.
    const int k = tagOf(Sender) - 20;
    const int row = selectedRow();
    if (!inputTag(k) || row == 0)
        return;
    graphset = pcset(genlist[row].rowset | inputrecs[k].sixset);
    if (fretboardMode()) {
        GuitarGraph->Show();
        GuitarGraph->loaddriv(0);
    } else if (Form1 && Form1->Keyboard1->Checked()) {
        PianoGraph->Show();
        PianoGraph->loaddriv(0);
        midiplayer->setorig();
    }
}

void TGenerate::pageUpDClick(TObject *, TUDBtnType)
{
    if (!Form1)
        return;
    // The order matters: the screen is read back while the old page number still holds, and only
    // then is the page changed and its labels and boxes refreshed.
    Form1->getscreen();
    Form1->page->setValue(pageUpD->Position());
    engine.labelsfrompage();
    Form1->setscreen();
    initlabels();
}

void TGenerate::initlabsarps()
{
    if (inputnum < 2)
        return;
    // "Turn On Scale Name Colors" is hidden and never ticked: no key palette.
    for (int i = 1; i <= 16; ++i)
        colar[i] = clBlack;
    const std::pair<bool, TArpBase *> running[3] = {{arp1run, ArpForm}, {arp3run, ArpF2}, {arp2run, ArpF3}};
    // Inputs are matched by set, not by position, so two inputs with the same chord both turn
    // white when a running window has it loaded.
    for (const auto &[on, w] : running)
        if (on && w)
            for (int i = 1; i <= std::min<int>(inputnum, 16); ++i)
                if (inputrecs[i].sixset == w->setloaded)
                    colar[i] = clWhite;
    for (int i = 1; i <= 16; ++i)
        Label[i]->Font().setColor(labelColour(colar[i]));
}

// ------------------------------------------------------------------ label popup: page edits

void TGenerate::Copy3Click(TObject *)
{
    if (inputTag(labtag))
        clipboard().setAsText(curpage.chords[labtag]);
}

void TGenerate::Paste1Click(TObject *)
{
    if (!inputTag(labtag))
        return;
    const int k = labtag;
    const std::string text = clipboard().AsText();
    if (!text.empty() && Form1) {
        TEdit *e = Form1->Edit[k];
        // The old text is saved before it is replaced, as Undo and Switch both need it.
        lastlab = e->Text();
        edaction = 1;
        e->setText(text);
        // Read back from the page after setText(), so the page has to hold the new chord by the
        // time that call returns.
        engine.labelarr[k] = curpage.chnms[k];
        inputrecs[k].sixset = curpage.chordsets[k];
        // When Switch writes its second label, the voicing has already been copied there. Storing
        // the view's marks would overwrite it.
        if (!(switching && k == switchtag))
            StoreVoicing1Click(nullptr);
    }
    initlabels();
}

void TGenerate::Insert1Click(TObject *)
{
    // The text "thecontrol" on the clipboard is refused here, before any input has been moved.
    if (!inputTag(labtag) || clipboard().AsText() == "thecontrol")
        return;
    const int k = labtag;
    // Goes from the top down, so each input is copied before it is overwritten: for k = 3, 15 goes
    // to 16 first and 3 to 4 last. What was in 16 drops out.
    for (int i = 15; i >= k; --i)
        moveInput(*this, i + 1, i, true);
    // The new input takes the Run options of the one before it. The first input has none before it
    // and starts with all of them off.
    if (k > 1)
        setOptions(k, curpage.ExtSubord[k - 1], curpage.genkeyord[k - 1],
                   curpage.colorovrrdord[k - 1], curpage.overridenotesord[k - 1],
                   curpage.varianceord[k - 1]);
    else
        setOptions(k, false, false, false, false, false);
    Paste1Click(nullptr);
    // Set after the paste, which records itself as 1. In the other order, Undo would restore a
    // text instead of removing the input.
    edaction = 2;
    showPage();
    Show();
}

void TGenerate::Delete1Click(TObject *)
{
    if (!inputTag(labtag))
        return;
    const int k = labtag;
    lastlab = curpage.chords[k];
    edaction = 3;
    // Goes upward, the reverse of Insert, so that each input is read before the next one is copied
    // over it.
    for (int i = k + 1; i <= 16; ++i)
        moveInput(*this, i - 1, i, false);
    initlabels();
    showPage();
    Show();
}

void TGenerate::Undo1Click(TObject *)
{
    if (clipboard().AsText().empty() || lastlab.empty())
        return;
    // Each edit is undone through another edit, which records itself in turn. A second Undo after
    // a paste therefore brings the pasted text back.
    switch (edaction) {
    case 1:
        clipboard().setAsText(lastlab);
        Paste1Click(nullptr);
        break;
    case 2:
        // Works on labtag, so the inserted input must still be the label the menu was opened on.
        Delete1Click(nullptr);
        break;
    case 3:
        clipboard().setAsText(lastlab);
        Insert1Click(nullptr);
        break;
    default:
        break;
    }
}

void TGenerate::SwitchClick(TObject *)
{
    if (!inputTag(labtag) || !inputTag(switchtag))
        return;
    switching = true;
    // The voicing is copied before any text changes, because the first paste stores the view's
    // marks into labtag and would overwrite it.
    const bool fb = fretboardMode();
    for (int p = 1; p <= 12; ++p)
        for (int j = fb ? 1 : 3; j <= 6; ++j)
            curpage.voicemrkd[switchtag][p][j] = curpage.voicemrkd[labtag][p][j];
    // The clipboard text goes to labtag, and what was there lands in lastlab and goes to
    // switchtag. With C on the clipboard and G at labtag, labtag becomes C and switchtag G.
    Paste1Click(nullptr);
    clipboard().setAsText(lastlab);
    labtag = switchtag;
    Paste1Click(nullptr);
    switching = false;
}

// ------------------------------------------------------------------ voicings

void TGenerate::StoreVoicing1Click(TObject *)
{
    if (!inputTag(labtag) || !Form1)
        return;
    const bool fb = Form1->Fretboard1->Checked(), kb = Form1->Keyboard1->Checked();
    if (!fb && !kb)
        return;
    // With both views ticked, the keyboard's marks are written after the fretboard's and are the
    // ones that stay.
    for (int p = 1; p <= 12; ++p)
        for (int j = 1; j <= 6; ++j) {
            if (fb)
                curpage.voicemrkd[labtag][p][j] = fretpos[p]->marked[j];
            if (kb)
                curpage.voicemrkd[labtag][p][j] = keypos[p]->marked[j];
        }
}

void TGenerate::ClearVoicingClick(TObject *)
{
    clearMarks(keypos);
    clearMarks(fretpos);
    // The marks in both views are cleared even without a valid label; the stored voicing only with
    // one.
    if (inputTag(labtag))
        curpage.voicemrkd[labtag] = {};
}

void TGenerate::KeyboardlabClick(TObject *)
{
    if (!inputTag(labtag))
        return;
    clearMarks(keypos);
    PianoGraph->pintptmp = {};
    // The stored marks go in before loaddriv(0), so the view is loaded with this voicing and not
    // the last one.
    for (int p = 1; p <= 12; ++p)
        for (int j = 1; j <= 6; ++j)
            keypos[p]->marked[j] = curpage.voicemrkd[labtag][p][j];
    const bool combn = PianoGraph->keepshow->Checked();
    // The set on show is saved first and merged back after the input's own set has been taken.
    if (combn)
        aset = graphset;
    graphset = inputrecs[labtag].sixset;
    if (combn)
        graphset = pcset(graphset | aset);
    showRestored(PianoGraph);
    PianoGraph->loaddriv(0);
    midiplayer->setorig();
    PianoGraph->numssetforarps();
}

void TGenerate::FretboardlabClick(TObject *)
{
    if (!inputTag(labtag))
        return;
    clearMarks(fretpos);
    for (int p = 1; p <= 12; ++p)
        for (int j = 1; j <= 6; ++j)
            fretpos[p]->marked[j] = curpage.voicemrkd[labtag][p][j];
    // The fretboard gets the chord through gmr2set, so graphset keeps its value here, unlike in
    // the keyboard version.
    GuitarGraph->gmr2set = inputrecs[labtag].sixset;
    showRestored(GuitarGraph);
    GuitarGraph->loaddriv(0);
    GuitarGraph->setformname(1);
}

// ------------------------------------------------------------------ Run options and windows

void TGenerate::runOptionClick(int which)
{
    if (!inputTag(labtag))
        return;
    const int k = labtag;
    TMenuItem *item = which == 1 ? GenerateKeysRun : which == 2 ? ExtensionsRun
                      : which == 3 ? HighlightNotesrun : which == 4 ? NoteColorsOFF : Varianceof1;
    // LabMouseDown has set the tick from the page, so flipping the tick also flips the stored
    // option.
    const bool on = !item->Checked();
    item->setChecked(on);
    switch (which) {
    case 1:
        curpage.genkeyord[k] = on;
        inputrecs[k].genkeysix = on;
        if (on && Form1) {
            if (Form1->Catagorize->Checked())
                Form1->CatagorizeClick(nullptr);
            // The click handler is called while the box is still ticked, and the tick is taken off
            // only afterwards.
            if (Form1->MultipleKeys->Checked()) {
                Form1->MultipleKeysClick(nullptr);
                Form1->MultipleKeys->setChecked(false);
            }
            KeyPickForm->Catafromkeywin->setEnabled(true);
        }
        break;
    case 2:
        curpage.ExtSubord[k] = on;
        inputrecs[k].ExtSubsix = on;
        break;
    case 3:
        curpage.colorovrrdord[k] = on;
        inputrecs[k].colorovrrdsix = on;
        break;
    case 4:
        curpage.overridenotesord[k] = on;
        inputrecs[k].overridenotessix = on;
        break;
    default:
        curpage.varianceord[k] = on;
        inputrecs[k].varibool = on;
        // Turning the option on resets the variance number to 1 in both places. Turning it off
        // leaves the number as it was.
        if (on) {
            if (Form1)
                Form1->varSpin->setEnabled(true);
            curpage.variancenumord[k] = 1;
            inputrecs[k].variancenum = 1;
        }
        break;
    }
}

void TGenerate::labExtensionsClick(TObject *)
{
    engine.ExtSubbool = false;
    showRestored(extsubchords);
    extsubchords->findlabext();
}

void TGenerate::varianceOfClick(int n)
{
    showRestored(Varianceform);
    // Both flags are cleared before findext(), so nothing from an earlier chained or modified
    // search carries over.
    Varianceform->rl.chainvar = false;
    Varianceform->rl.modvarbool = false;
    Varianceform->findext(n, true);
}

void TGenerate::KeyList2Click(TObject *)
{
    const int k = labtag;
    if (!inputTag(k) || !KeyPickForm)
        return;
    KeyPickForm->CombineItems->setChecked(false);
    if (Form1)
        Form1->scalebut = false;
    KeyPickForm->shownset = inscale;
    // The chord text is converted for the scale list first, and the run comes last, after the text
    // and shownset are in place.
    KeyPickForm->cbkeypick->setText(genfit::scaleListInput(curpage.chords[k]));
    showRestored(KeyPickForm);
    KeyPickForm->runscalesClick(nullptr);
}

void TGenerate::ClearChecks1Click(TObject *)
{
    if (Form1)
        Form1->ClearallClick(nullptr);
}

// ------------------------------------------------------------------ label hand-offs

void TGenerate::labelArpStart(int n)
{
    if (!inputTag(labtag))
        return;
    const int row = labtag;
    Tmidiplayer *mp = midiplayer;
    TArpBase *w = arpwindow(n);
    // The name is backed up before the new one replaces it, and a running window is stopped before
    // its records are cleared.
    w->Arp1strbu = w->Arp1str;
    w->Arp1str = inputrecs[row].nm;
    if (*w->tr.run || mp->swarpflag) {
        *w->tr.run = false;
        w->offmidi();
    }
    // Both views are wiped, not just the one in use, so the boxes set further down are the only
    // ones shown and marked.
    for (auto *table : {&keypos, &fretpos})
        for (int p = 1; p <= 12; ++p)
            for (int j = 1; j <= 6; ++j) {
                (*table)[p]->shown[j] = false;
                (*table)[p]->marked[j] = false;
            }
    doguitar = fretboardMode();
    w->arparcnt = 0;
    w->setloaded = 0;
    w->Show();
    if (genfit::labelPartners(n, genlink::swarp1(), mp->swarp2, std::clamp<int>(ArpForm->arparcnt, 0, 99)) & genfit::RUN1)
        arp1run = true;
    // Notes and octave offset come from the same view, fretboard or keyboard. Mixing them would
    // put every note in the wrong octave.
    const auto &table = doguitar ? LayoutForm->lonums : LayoutForm->plonums;
    const int oct = doguitar ? LayoutForm->lgoct : LayoutForm->lpoct;
    // The lambda gives voicingLoad the note of a box, so one routine serves both tables. The
    // result tells whether a voicing was found, its set and its notes.
    const genfit::VoicingLoad load = genfit::voicingLoad(
        curpage.voicemrkd[row], doguitar, [&](int pc, int j) { return int(table[pc][j].note); }, oct);
    Array1<keyposrec *, 12> &view = doguitar ? fretpos : keypos;
    for (int p = 1; p <= 12; ++p)
        for (int j = doguitar ? 1 : 3; j <= 6; ++j)
            if (curpage.voicemrkd[row][p][j]) {
                view[p]->shown[j] = true;
                view[p]->marked[j] = true;
            }
    w->setloaded = load.setloaded;
    for (const genfit::VoicedNote &v : load.notes)
        appendRecord(w, v.note, v.pc, v.pos);
    if (load.found) {
        if (doguitar)
            GuitarGraph->loaddriv(0);
        else
            PianoGraph->loaddriv(0);
        // A voicing may be found without yielding a playable note. The view is then loaded, but
        // the window isn't started.
        if (w->arparcnt == 0)
            return;
        // The records have to be sorted before arpplay(). The run flag is raised afterwards, and
        // only if sw3() asks for it.
        w->sortloaded();
        w->arpplay();
        if (genlink::sw3())
            *w->tr.run = true;
    } else if (doguitar) {
        GuitarGraph->loaddriv(0);
        // No stored voicing, so the view picks the notes. The numbers cross here as well: window 2
        // uses the arp3 call and window 3 the arp2 call.
        n == 1 ? GuitarGraph->arp1notplayeddn() : n == 2 ? GuitarGraph->arp3notplayeddn() : GuitarGraph->arp2notplayeddn(unsigned(GuitarGraph->guitarchan));
    } else {
        PianoGraph->loaddriv(0);
        if (n == 1)
            PianoGraph->arp1notplayeddn();
        else if (n == 2)
            PianoGraph->arp3notplayeddn();
        else
            PianoGraph->arp2notplayeddn();
    }
}

void TGenerate::pasteArp(int n)
{
    if (!inputTag(labtag))
        return;
    TArpBase *w = arpwindow(n);
    // A window that has no notes text leaves the label and the clipboard alone.
    if (w->Arp1notestr.empty())
        return;
    panum = uint16_t(n);
    clipboard().setAsText(w->Arp1notestr);
    Paste1Click(nullptr);
    // Set after the paste, which has just filled sixset from the page. The window's own loaded set
    // is the one to keep.
    inputrecs[labtag].sixset = w->setloaded;
    // Pasting beyond the last input extends the count: with 3 inputs and label 5 it becomes 5.
    // Pasting on an earlier label changes nothing.
    if (inputnum < labtag)
        inputnum = int16_t(labtag);
    // Also after the paste, because that stored the view's marks as the voicing. The window's own
    // voicing replaces them here.
    for (int p = 1; p <= 12; ++p)
        for (int j = 1; j <= 6; ++j)
            curpage.voicemrkd[labtag][p][j] = w->arp1voicemrkd[p][j];
}
