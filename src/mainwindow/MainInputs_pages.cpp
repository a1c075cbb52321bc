// The chord inputs: parsing and naming them, the four pages, the selected input and its options.
#include "mainwindow/MainInputs.h"

#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordParse.h"
#include "mainwindow/Spelling.h"

namespace {
// Inputs count from 1. Edit holds the chord texts at 1 to 16 and their names at 17 to 32, so the
// name of input k is at 16 + k.
bool validInput(int k) { return k >= 1 && k <= 16; }
// A curpagenum outside this range means that curpage has no slot in chordpages and no stamps.
// Callers then skip the saving and work on the boxes alone.
bool validPage(int p) { return p >= 1 && p <= 4; }

// Fills the option boxes from code: their click handlers must not write the boxes back into
// the page and the records while they only mirror a record.
class FillingBoxes {
public:
    // The earlier value is kept rather than assumed false because these guards nest. When
    // locationChange has already set locchange, the flag must still be set after an inner guard
    // ends.
    explicit FillingBoxes(bool &flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FillingBoxes() { flag_ = saved_; }
    // A copy would restore the flag a second time, possibly after other code had changed it.
    FillingBoxes(const FillingBoxes &) = delete;
    FillingBoxes &operator=(const FillingBoxes &) = delete;

private:
    bool &flag_;
    bool saved_;
};
}  // namespace

// "Filter OFF" ticked: no input takes part in filtering the list.
void TForm1::applyFilterOff()
{
    const bool off = FilterOff->Checked();
    // The value goes to every record both ways, so unticking the filter box also clears a
    // leave-out that a single input had.
    for (llmusetrec &r : inputrecs)
        r.leaveoutsix = off;
    if (!off)
        Mode->setEnabled(true);
}

int16_t TForm1::selectedInput() const
{
    // Values outside the range go to the nearest end, so 0 gives 1 and 20 gives 16. Callers index
    // Edit and the records with the result without checking it again.
    const int v = location->Value();
    return static_cast<int16_t>(v < 1 ? 1 : v > 16 ? 16 : v);
}

// ---------------------------------------------------------------- parsing and naming

void TForm1::valueofchord(int16_t &inerror, int16_t &sindx)
{
    // The parser works on a ParseSide rather than on the form: the three members go in, and their
    // new values are copied back afterwards. A new side value that the form needs has to be
    // carried both ways here.
    ParseSide side;
    side.colorov = colorov;
    side.allhlform1 = allhlform1;
    side.allinform1 = allinform1;
    ::valueofchord(inerror, sindx, side);
    colorov = side.colorov;
    allhlform1 = side.allhlform1;
    allinform1 = side.allinform1;
    if (Generate)  // made after this window
        Generate->sharps = side.sharps;
}

pcset TForm1::cvttoset(const std::string &text) const
{
    // In userlib mode the texts are not parsed as notes, so callers get an empty set.
    return userlib ? pcset{0} : ::cvttoset(text);
}

TForm1::SpellingChoice TForm1::spellingChoice() const
{
    // A menu item that does not exist yet counts as unticked, which makes the calculated spelling
    // the fallback.
    if (Sharps1 && Sharps1->Checked())
        return SpellingChoice::Sharps;
    if (Flats1 && Flats1->Checked())
        return SpellingChoice::Flats;
    return SpellingChoice::Calculated;
}

bool TForm1::nameHolds(const NameStamp &stamp, const std::string &text) const
{
    // A name stays valid only while both the chord text and the spelling choice are those it was
    // made under.
    return stamp.choice == spellingChoice() && stamp.text == text;
}

void TForm1::stampName(NameStamp &stamp, const std::string &text, const std::string &name) const
{
    // A text that got no name leaves a default stamp, not one that ties the text to the current
    // choice.
    stamp = name.empty() ? NameStamp{} : NameStamp{text, spellingChoice()};
}

void TForm1::getnarfromsixar(bool all)
{
    if (userlib)
        return;
    // The names are made from curpage, not from the boxes, so getscreen or setscreen has to bring
    // the two in line first.
    const Array1<std::string, 16> names = ::getnarfromsixar(curpage, letmode, useflats);
    for (int k = 1; k <= 16; ++k) {
        const std::string &text = curpage.chords[k];
        if (validPage(curpagenum)) {
            NameStamp &stamp = nameStamps[curpagenum][k];
            // With all false, a box whose stamp still holds keeps its present name, which is how a
            // page visit avoids renaming. Outside pages 1 to 4 there are no stamps and every name
            // is written.
            if (!all && nameHolds(stamp, text))
                continue;
            stampName(stamp, text, names[k]);
        }
        Edit[16 + k]->setText(names[k]);
    }
    locid->setCaption(Edit[16 + selectedInput()]->Text());
}

void TForm1::updatenm(pcset set, int nameBox, const std::string &text, int pagenum)
{
    // Only name boxes are accepted. Box 20 belongs to input 4, whose stamp is found by subtracting
    // 16.
    if (userlib || nameBox < 17 || nameBox > 32)
        return;
    // Passed in place of the generator's panum until that window exists.
    int16_t noSuffix = 0;
    const std::string name = ::updatenm(set, nameBox, text, pagenum, letmode, useflats,
                                        Generate ? Generate->panum : noSuffix);
    if (validPage(pagenum))
        stampName(nameStamps[pagenum][nameBox - 16], text, name);
    Edit[nameBox]->setText(name);
}

void TForm1::nameOtherPages()
{
    if (userlib)
        return;
    for (int p = 1; p <= 4; ++p) {
        // The shown page is skipped because its names live in the boxes and are made by
        // getnarfromsixar. The other pages are named by their own lett flag, since letmode
        // describes only the shown one.
        if (p == curpagenum)
            continue;
        llTchord &pg = chordpages[p];
        pg.chnms = pageNames(pg, pg.lett, useflats);
        for (int k = 1; k <= 16; ++k)
            stampName(nameStamps[p][k], pg.chords[k], pg.chnms[k]);
    }
}

void TForm1::respellForChoice(llTchord &page, PageStamps &stamps) const
{
    if (userlib)
        return;
    for (int k = 1; k <= 16; ++k) {
        // A name is respelled only if it was stamped under a different choice and its chord text
        // is unchanged since. The new stamp carries the current choice, so a second call leaves
        // the name alone.
        NameStamp &stamp = stamps[k];
        if (stamp.choice == SpellingChoice::None || stamp.choice == spellingChoice() ||
            stamp.text != page.chords[k])
            continue;
        page.chnms[k] = respellName(page.chnms[k], page.chords[k], page.lett, useflats);
        stampName(stamp, page.chords[k], page.chnms[k]);
    }
}

void TForm1::respellAllForChoice()
{
    if (userlib)
        return;
    // Edits still in the boxes are saved to the page's slot first, because the loop below works on
    // the slots and not on curpage.
    getscreen();
    if (validPage(curpagenum))
        chordpages[curpagenum] = curpage;
    for (int p = 1; p <= 4; ++p)
        respellForChoice(chordpages[p], nameStamps[p]);
    if (!validPage(curpagenum))
        return;
    // The shown page was respelled in its slot, so the names are copied back to curpage and the
    // boxes. Otherwise the next getscreen would return the old spelling.
    curpage.chnms = chordpages[curpagenum].chnms;
    for (int k = 1; k <= 16; ++k)
        Edit[16 + k]->setText(curpage.chnms[k]);
    locid->setCaption(Edit[16 + selectedInput()]->Text());
}

void TForm1::Edit1Change(TObject *Sender)
{
    auto *box = dynamic_cast<TEdit *>(Sender);
    // Texts put in by a page change, a paste or a transpose are ignored here, since those commands
    // bring or make the names themselves.
    if (!box || userlib || openedorpasted || !validInput(box->Tag()))
        return;
    const int k = box->Tag();
    const pcset set = cvttoset(box->Text());
    // Only the set is written to the page here; the text itself follows at the next getscreen.
    curpage.chordsets[k] = set;
    updatenm(set, 16 + k, box->Text(), curpagenum);
}

void TForm1::EditExit(int n)
{
    if (!validInput(n))
        return;
    const std::string text = Edit[n]->Text();
    // Leaving a box without changing its text keeps the name it has, as long as the spelling
    // choice is the same too.
    if (validPage(curpagenum) && nameHolds(nameStamps[curpagenum][n], text))
        return;
    updatenm(cvttoset(text), 16 + n, text, curpagenum);
}

// ---------------------------------------------------------------- screen and page records

void TForm1::getscreen()
{
    // The texts are gathered first and then handed over together with letmode, so curpage and the
    // records are filled from one state of the screen. Commands that read curpage call this first.
    ScreenTexts screen;
    for (int k = 1; k <= 16; ++k) {
        screen.chords[k] = Edit[k]->Text();
        screen.chnms[k] = Edit[16 + k]->Text();
    }
    screen.range = keyfield->Text();
    screen.restrict = restrictfield->Text();
    screen.notrestrict = notrestrictfield->Text();
    getscreenData(curpage, screen, letmode, inputrecs);
}

void TForm1::setscreen()
{
    // Putting texts into the boxes runs their change handlers, which may copy the screen back
    // into the page; the page's own display mode is taken before that.
    const bool pageLetters = curpage.lett;
    for (int k = 1; k <= 16; ++k)
        Edit[k]->setText(curpage.chords[k]);
    // The names go in after all the chords: a change handler may write a new name while its chord
    // is set, and the page's stored name must win.
    for (int k = 1; k <= 16; ++k)
        Edit[16 + k]->setText(curpage.chnms[k]);
    setscreenData(curpage, inputrecs);
    // Both texts are taken before either field is set. The first field's handler may copy the
    // screen into the page, and the second field would still show the old text at that moment.
    const std::string restrictText = curpage.restrict, notrestrictText = curpage.notrestrict;
    restrictfield->setText(restrictText);
    notrestrictfield->setText(notrestrictText);
    // Set again after the boxes are filled, in case a handler has copied the previous mode into
    // the page.
    letmode = pageLetters;
    curpage.lett = pageLetters;
    if (validPage(curpagenum))
        chordpages[curpagenum] = curpage;
    // Loading a page always selects input 1. A caller that wants to keep another selection has to
    // save the location and set it afterwards, as spellingCommand does.
    location->setValue(1);
    setoptionsfromsixar(1);
}

void TForm1::Clearchecks()
{
    // Clearing the boxes only empties the display: the page keeps what the boxes showed.
    FillingBoxes clearing(locchange);
    Variancecheck->setChecked(false);
    varSpin->setValue(1);
    for (TCheckBox *c : {modcheck, extsubcheck, genkeycheck, nearexcludecheck, nodefinecheck,
                         Overridenotescheck, colorovrrdcheck})
        c->setChecked(false);
}

void TForm1::Clearoptions()
{
    // Here the options are really dropped from the records and the page, whereas Clearchecks alone
    // only empties the boxes. The page's slot is updated too, so they do not return at the next
    // visit.
    clearoptionsData(inputrecs, curpage);
    Clearchecks();
    if (validPage(curpagenum))
        chordpages[curpagenum] = curpage;
}

void TForm1::selectNormalMode()
{
    Mode->setItemIndex(0);
    Mode->Items().setStrings(0, "Normal");
}

void TForm1::setoptionsfromsixar(int k)
{
    if (!validInput(k))
        return;
    // This only ticks boxes and never unticks one. Ticks left from another input stay unless
    // Clearchecks runs first, as it does in showOptionsOf.
    const OptionBoxes b = setoptionsfromsixarData(k, inputrecs, curpage);
    FillingBoxes filling(locchange);
    if (b.normal)
        selectNormalMode();
    if (b.variance) {
        Variancecheck->setChecked(true);
        varSpin->setValue(b.varnum);
    }
    const std::pair<TCheckBox *, bool> ticks[] = {
        {modcheck, b.mod},           {extsubcheck, b.extsub},
        {genkeycheck, b.genkey},     {nodefinecheck, b.nodefine},
        {Overridenotescheck, b.overridenotes}, {colorovrrdcheck, b.colorovrrd}};
    for (const auto &[box, on] : ticks)
        if (on)
            box->setChecked(true);
}

// ---------------------------------------------------------------- page and input selection

void TForm1::PageChange(TObject *)
{
    const int wanted = page->Value();
    if (!validPage(wanted))
        return;  // a typed page number outside 1..4 selects nothing
    // Keeps Edit1Change quiet while the boxes receive the other page's texts, so its stored names
    // are not remade one by one.
    openedorpasted = true;
    // The page being left is saved under its old number before curpagenum changes; the other order
    // would write its texts over the wanted page.
    getscreen();
    if (validPage(curpagenum))
        chordpages[curpagenum] = curpage;
    curpagenum = static_cast<int16_t>(wanted);
    curpage = chordpages[curpagenum];
    setscreen();
    // The parse depends on the first box alone: with input 1 empty, the page keeps its stored
    // names and is not parsed. The false argument renames only inputs whose stamp no longer holds.
    if (!Edit[1]->Text().empty()) {
        valueofchord(parseerr, parseindx);
        if (inputnum > 0)
            getnarfromsixar(false);
    }
    openedorpasted = false;
    selectNormalMode();
    // A page opens with its options cleared, and the cleared state is also stored in its slot.
    Clearoptions();
}

// Shows the options of input k in the boxes; filling them writes nothing back.
void TForm1::showOptionsOf(int k)
{
    // One guard covers both the clearing and the ticking, so no click handler writes a half-filled
    // set of boxes into the page.
    FillingBoxes filling(locchange);
    Clearchecks();
    setoptionsfromsixar(k);
}

void TForm1::locationChange(TObject *)
{
    // Entered from a chord box, the box has done the work and cleared edchange afterwards.
    const bool fromBox = edchange;
    // Set before the focus moves: SetFocus enters the chord box, and Edit1Enter sees the flag and
    // does not set the location again. Without it the two handlers would call each other.
    locchange = true;
    if (!edchange) {
        chordfield = selectedInput();
        showOptionsOf(chordfield);
        Edit[chordfield]->SetFocus();
        locid->setCaption(Edit[16 + chordfield]->Text());
    }
    edchange = false;
    // The box may have had the focus already (no entry follows): the selection is over either
    // way, and the option boxes must write again.
    if (!fromBox)
        locchange = false;
}

void TForm1::Edit1Enter(TObject *Sender)
{
    auto *box = dynamic_cast<TEdit *>(Sender);
    if (!box || !validInput(box->Tag()))
        return;
    // Tells locationChange that the selection came from a box, so it neither shows the options nor
    // moves the focus again. While fcreate is set this is left out, and fcreate is cleared below.
    if (!fcreate)
        edchange = true;
    // Skipped when the focus came from locationChange, which does the same work itself.
    if (!locchange) {
        location->setValue(box->Tag());
        chordfield = selectedInput();
        showOptionsOf(chordfield);
        locid->setCaption(Edit[16 + chordfield]->Text());
    }
    locchange = false;
    fcreate = false;
    // Re-entering the selected input's box changes no location, which would have cleared it.
    edchange = false;
}

// ---------------------------------------------------------------- option boxes and Mode

void TForm1::modcheckClick(TObject *Sender)
{
    chordfield = selectedInput();
    const int k = chordfield;
    // Only a click by the user writes to the page. When code fills the boxes to show an input, one
    // of these flags is set and the page keeps its values.
    if (!locchange && !edchange) {
        if (Sender == modcheck) {
            curpage.modord[k] = modcheck->Checked();
        } else if (Sender == extsubcheck) {
            curpage.ExtSubord[k] = extsubcheck->Checked();
        } else if (Sender == nodefinecheck) {
            curpage.nodefineord[k] = nodefinecheck->Checked();
        } else if (Sender == Overridenotescheck) {
            curpage.overridenotesord[k] = Overridenotescheck->Checked();
        } else if (Sender == colorovrrdcheck) {
            curpage.colorovrrdord[k] = colorovrrdcheck->Checked();
        } else if (Sender == genkeycheck) {
            curpage.genkeyord[k] = genkeycheck->Checked();
            // Key generation for an input excludes MultipleKeys, so that box is locked while this
            // one is ticked.
            if (genkeycheck->Checked()) {
                MultipleKeys->setEnabled(false);
            } else {
                Catagorize->setEnabled(true);
                MultipleKeys->setEnabled(true);
            }
        }
    }
    // The record is refilled from the page and not from the boxes, so this does no harm when the
    // boxes are only being filled.
    optionsToRecord(curpage, k, inputrecs[k]);
    if (validPage(curpagenum))
        chordpages[curpagenum] = curpage;
}

void TForm1::ModeClick(TObject *)
{
    chordfield = selectedInput();
    llmusetrec &rec = inputrecs[chordfield];
    const std::string item = Mode->Items().Strings(Mode->ItemIndex());
    // "Normal" takes effect even while code is filling the boxes; the other modes are ignored
    // then.
    if (item == "Normal") {
        for (TCheckBox *c : {modcheck, extsubcheck, genkeycheck, nodefinecheck, Overridenotescheck,
                             colorovrrdcheck})
            c->setEnabled(true);
        rec.normalsix = true;
        rec.leaveoutsix = rec.negatesix = rec.nearexcludesix = false;
    } else if (!locchange && !edchange) {
        // All the flags are cleared first, so an item other than "Negate" leaves the input neither
        // normal nor negated.
        rec.normalsix = rec.leaveoutsix = rec.nearexcludesix = false;
        rec.negatesix = item == "Negate";
    }
    // Comes last because it overwrites leaveoutsix in every record, including the value just set
    // above.
    applyFilterOff();
}

void TForm1::ModeMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    // The generator's filter label leads: the main window follows it.
    if (Generate->FilterLabel->Caption() == "Filter Off") {
        FilterOff->setChecked(true);
        Generate->FilterLabel->setCaption("Filter Off");
        Mode->setCaption("Filter Mode Off");
    } else {
        FilterOff->setChecked(false);
        Generate->FilterLabel->setCaption("Filter On");
        Mode->setCaption("Filter Mode On");
        Generate->KeyfieldLab->setCaption("");
    }
    // Reads the tick just set, so it has to follow both branches.
    applyFilterOff();
}

void TForm1::ClearallClick(TObject *)
{
    if (MultipleKeys->Checked())
        MultipleKeys->setChecked(false);
    // Other options may have locked these boxes, so they are enabled as well as unticked.
    genkeycheck->setEnabled(true);
    Catagorize->setEnabled(true);
    MultipleKeys->setEnabled(true);
    genkeycheck->setChecked(false);
    MultipleKeys->setChecked(false);
    selectNormalMode();
    Clearoptions();
}

void TForm1::Copyall1Click(TObject *)
{
    // Text still only in the boxes has to reach curpage before the page is copied.
    getscreen();
    copyPage(curpage, chordpages, curpagenum, pageclip);
    // The stamps travel with the copied page, so a paste can tell which names were made under
    // which spelling choice.
    if (validPage(curpagenum))
        clipStamps = nameStamps[curpagenum];
}

void TForm1::Pasteall1Click(TObject *)
{
    openedorpasted = true;
    pastePage(pageclip, curpage, chordpages, curpagenum);
    // The names come with the page; those copied under another spelling choice follow this one.
    if (validPage(curpagenum)) {
        // The stamps must be in place before respellForChoice, which skips names whose stamp does
        // not match the text. Both come before setscreen, which shows the names and stores the
        // page.
        nameStamps[curpagenum] = clipStamps;
        respellForChoice(curpage, nameStamps[curpagenum]);
    }
    setscreen();
    openedorpasted = false;
}

// ---------------------------------------------------------------- chord boxes and the views

// Typed keys belong to the computer-keyboard modes; text reaches a box by mouse or from code.
void TForm1::Edit1KeyDown(TObject *Sender, uint16_t &, TShiftState)
{
    if (auto *box = dynamic_cast<TEdit *>(Sender))
        box->setReadOnly(true);
}

void TForm1::Edit1MouseDown(TObject *Sender, TMouseButton, TShiftState, int, int)
{
    // A mouse press lifts the lock that the last key press set, so text can be pasted.
    if (auto *box = dynamic_cast<TEdit *>(Sender))
        box->setReadOnly(false);
}

void TForm1::showChordOnViews()
{
    // Draws graphset, so callers fill it first. Only views ticked in the menu are opened; a view
    // that is open but not ticked is not redrawn.
    if (Keyboard1->Checked()) {
        showRestored(PianoGraph);
        PianoGraph->loaddriv(0);
    }
    if (Fretboard1->Checked()) {
        showRestored(GuitarGraph);
        GuitarGraph->gmr2set = graphset;
        GuitarGraph->loaddriv(0);
    }
}

void TForm1::EditDblClick(const std::string &text)
{
    // Marks from the chord shown before are cleared on both views, even if only one of them is
    // ticked, so neither keeps old marks for a later showing.
    clearMarks(keypos);
    clearMarks(fretpos);
    graphset = cvttoset(text);
    showChordOnViews();
    PianoGraph->setformname(1);
}
