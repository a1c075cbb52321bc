// "Run List" and the controls around it that choose how the generated list is filtered,
// combined and sorted.
#include "mainwindow/MainInputs.h"
#include "chordlists/Extensions.h"

#include "generator/Unit2.h"
#include "mainwindow/ChordLib.h"
#include "player/PlayerUnit.h"

// Prepares and starts a generator run from the input page, and keeps the options around it
// consistent. A run reads the screen into curpage, files that page and evaluates its chords before
// Generate builds the list. The option handlers mostly just record a choice in a control or a
// shared flag such as inclast, exclast or allcomb. Variance settings go to both curpage and
// inputrecs, so the two must be changed together.
void TForm1::run2Click(TObject *)
{
    // Once a list exists the library it was named with stays.
    Librarys->setEnabled(false);
    // Categorized lists are built over every scale: no input scale narrows them.
    if (Catagorize->Checked())
        Generate->ClearInpurKey1Click(nullptr);
    // Must come before the copy below, or the stored page would miss the latest edits.
    getscreen();
    if (curpagenum >= 1 && curpagenum <= 4)
        chordpages[curpagenum] = curpage;
    valueofchord(parseerr, parseindx);
    Generate->alset = 0;
    Generate->runList();
    showRestored(Generate);
    // Skipped while Player 2 is the one playing the stored loop.
    if (storeplay && !p2active)
        midiplayer->listspinClick(nullptr);
}

void TForm1::FilterOffClick(TObject *)
{
    // Runs for both states of the box; only unticking goes on to normal mode and puts the key
    // field back in place of the generator's combo box.
    applyFilterOff();
    if (FilterOff->Checked())
        return;
    selectNormalMode();
    Generate->ComboBox1->setVisible(false);
    keyfield->setVisible(true);
}

void TForm1::FilterOffMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    Generate->FilterLabel->setCaption(FilterOff->Checked() ? "Filter Off" : "Filter On");
    Generate->filtermd = false;
}

void TForm1::FilterOffMouseEnter(TObject *Sender) { midiplayer->globhelpobj = dynamic_cast<TControl *>(Sender); }

void TForm1::inclastcheckMouseEnter(TObject *Sender) { midiplayer->globhelpobj = dynamic_cast<TControl *>(Sender); }

void TForm1::exclastcheckMouseEnter(TObject *Sender) { midiplayer->globhelpobj = dynamic_cast<TControl *>(Sender); }

// At most one of the two last rules is on, though both may be off. Ticking one clears the other's
// flag and box and also unticks MultipleKeys; unticking clears just its own flag and returns.
void takeLastRule(bool include, TCheckBox *box, TCheckBox *opposite, TCheckBox *twin)
{
    bool &rule = include ? inclast : exclast;
    if (!box->Checked()) {
        rule = false;
        return;
    }
    if (Form1 && Form1->MultipleKeys->Checked())
        Form1->MultipleKeys->setChecked(false);
    rule = true;
    opposite->setChecked(false);
    (include ? exclast : inclast) = false;
    if (twin)
        twin->setChecked(true);
}

void TForm1::inclastcheckClick(TObject *)
{
    takeLastRule(true, inclastcheck, exclastcheck, Generate->Includelast);
}

void TForm1::exclastcheckClick(TObject *)
{
    takeLastRule(false, exclastcheck, inclastcheck, Generate->ExcludeLast);
}

void TForm1::MultipleKeysClick(TObject *)
{
    keyfield->setEnabled(true);
    // Happens on ticking and unticking alike, so an earlier ORv or XORv choice does not survive
    // the switch.
    ANDv->setChecked(true);
    const bool on = MultipleKeys->Checked();
    for (TRadioButton *r : {ANDv, ORv, XORv})
        r->setEnabled(on);
    if (on) {
        genkeycheck->setEnabled(false);
    } else {
        Catagorize->setEnabled(true);
        genkeycheck->setEnabled(true);
    }
}

void TForm1::ANDvClick(TObject *) { keyfield->setEnabled(true); }

void TForm1::ORvClick(TObject *) { keyfield->setEnabled(true); }

void TForm1::XORvClick(TObject *) { keyfield->setEnabled(true); }

void TForm1::DeletevClick(TObject *)
{
    Generate->KeyfieldLab->setCaption("");
    TStrings &items = keyfield->Items();
    // Two entries always stay: a list of three can lose one, a list of two none.
    if (items.Count() <= 2)
        return;
    const std::string text = keyfield->Text();
    for (int i = 0; i < items.Count(); ++i)
        if (items.Strings(i) == text) {
            items.Delete(i);
            // Deleting shifts the later indexes, so the loop ends here; a second entry with the
            // same text remains.
            break;
        }
    keyfield->setDropDownCount(items.Count());
}

void TForm1::LibrarysClick(TObject *)
{
    extsubchords->clearhClick(nullptr);
    if (Librarys->Items().Strings(Librarys->ItemIndex()) == "Library2")
        Loadlib2();
    else
        loaddefault();
}

void TForm1::ByTypesClick(TObject *)
{
    ByTypes->setChecked(true);
    allcomb = false;
}

void TForm1::ByRoots1Click(TObject *)
{
    ByRoots1->setChecked(true);
    allcomb = false;
}

void TForm1::ByNotesClick(TObject *)
{
    ByNotes->setChecked(true);
    // Both by-notes orders set allcomb, while by types and by roots clear it.
    allcomb = true;
}

void TForm1::ByNotes2Click(TObject *)
{
    ByNotes2->setChecked(true);
    allcomb = true;
}

void TForm1::LargeChordsFirst1Click(TObject *)
{
    LargeChordsFirst1->setChecked(!LargeChordsFirst1->Checked());
}

void TForm1::Include12Click(TObject *) { Include12->setChecked(!Include12->Checked()); }

namespace {
// The variance number stays in the spin's range 1..5 whatever was typed into it.
uint16_t varianceNumber(const TSpinEdit *spin)
{
    const int v = spin->Value();
    // Clamped while still signed: 0 and -1 give 1 and 9 gives 5, whereas casting -1 first would
    // wrap to 65535.
    return static_cast<uint16_t>(v < 1 ? 1 : v > 5 ? 5 : v);
}
}  // namespace

void TForm1::VariancecheckClick(TObject *)
{
    chordfield = selectedInput();
    // While either flag is set, the selected input is noted but its variance settings stay
    // untouched.
    if (locchange || edchange)
        return;
    const int k = chordfield;
    if (Variancecheck->Checked()) {
        varSpin->setEnabled(true);
        curpage.varianceord[k] = true;
        curpage.variancenumord[k] = static_cast<int16_t>(varianceNumber(varSpin));
        inputrecs[k].variancenum = varianceNumber(varSpin);
    } else {
        // The stored number is left alone; ticking again overwrites it with the spin's current
        // value.
        curpage.varianceord[k] = false;
    }
    inputrecs[k].varibool = curpage.varianceord[k];
}

void TForm1::varSpinChange(TObject *)
{
    chordfield = selectedInput();
    // A number changed while the box is unticked is not stored here; ticking the box picks it up.
    if (locchange || edchange || !Variancecheck->Checked())
        return;
    curpage.variancenumord[chordfield] = static_cast<int16_t>(varianceNumber(varSpin));
    inputrecs[chordfield].variancenum = varianceNumber(varSpin);
}

void TForm1::restrictfieldChange(TObject *)
{
    // Both fields are read again whichever one changed, since the other field's handler forwards
    // here.
    s = cvttoset(restrictfield->Text());
    ns = cvttoset(notrestrictfield->Text());
    getscreen();
    // Reset so that an error from earlier text is not carried into this evaluation.
    parseerr = 0;
    valueofchord(parseerr, parseindx);
}

void TForm1::notrestrictfieldChange(TObject *Sender) { restrictfieldChange(Sender); }
