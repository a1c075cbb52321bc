// The key field, the two note filter fields, the note spelling and the Display and View items
// that go with them.
#include "mainwindow/MainInputs.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"

#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/GenLinks.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/SmallForms.h"
#include "mainwindow/Spelling.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"

// ---------------------------------------------------------------- key field

void TForm1::KeyClick(TObject *)
{
    KeyPickForm->setHeight(590);
    KeyPickForm->KeyPickList->setHeight(462);
    valueofchord(parseerr, parseindx);
    KeyPickForm->setCaption("Scales");
    showRestored(KeyPickForm);
    scalebut = true;
    // An empty key field means no scale limit, so inscale becomes the full set of classes before
    // the list is filled. With a key in the field, inscale keeps the value it already has.
    if (keyfield->Text().empty())
        inscale = ALLCLASSES;
    KeyPickForm->FillKeyPickList();
}

void TForm1::keyfieldMouseDown(TObject *, TMouseButton Button, TShiftState, int, int)
{
    // Only the left button toggles the list; other buttons leave it as it is.
    if (Button == mbLeft)
        keyfield->setDroppedDown(!keyfield->DroppedDown());
}

void TForm1::KeyfieldChange(TObject *)
{
    // With no items there is no key to filter by, so only the filter tick and the two captions
    // change. The parse and the generator run are skipped.
    if (keyfield->Items().Count() == 0) {
        FilterOff->setChecked(true);
        Generate->FilterLabel->setCaption("Filter Off");
        Mode->setCaption("Filter Mode Off");
    } else {
        txtclrd = false;
        Generate->alset = 0;
        if (Generate->Visible()) {
            // Several keys cannot be shown as one, so the label stays blank while MultipleKeys is
            // ticked. The tick is read here because it is cleared a few steps below.
            Generate->KeyfieldLab->setCaption(MultipleKeys->Checked() ? std::string()
                                                                     : keyfield->Text());
            Generate->UseInScaleClick(nullptr);
            MultipleKeys->setChecked(false);
            Generate->PlayonClick->SetFocus();
            // An empty field borrows the row selected in the open key picker. This has to come
            // before edset is built, since edset is read from the field's text.
            if (KeyPickForm->Visible() && keyfield->Text().empty())
                keyfield->setText(KeyPickForm->selectedText());
            edset = cvttoset(keyfield->Text());
            // Only the calculated spelling may change useflats from the key. Under "Sharps" or
            // "Flats" the user's choice stands, and listflats copies whichever value results
            // before the list is run.
            if (Cal->Checked())
                useflats = calculatedFlats(edset, useflats);
            listflats = useflats;
            run2Click(nullptr);
        } else {
            // With the generator hidden there is no list to rerun, so the screen is copied into
            // the page and parsed again. Resetting parseerr keeps an earlier error from being
            // carried into this parse.
            getscreen();
            parseerr = 0;
            valueofchord(parseerr, parseindx);
            Key->SetFocus();
        }
        // The active player's list label names the key while its selector points at no row.
        const ListSelector &sel = rellink::selector(p2active);
        const int item = keyfield->ItemIndex();
        // The index is checked at both ends because a list without a selection reports -1.
        if (sel.listspin && sel.TransValue == 0 && item >= 0 && item < keyfield->Items().Count()) {
            const std::string t = keyfield->Items().Strings(item);
            // The label takes up to 10 characters starting at offset 23. A row of 30 characters
            // yields its last 7, while one of 23 or fewer has nothing there and gives an empty
            // label.
            genlink::setLabel7(p2active, t.size() > 23 ? t.substr(23, 10) : std::string());
        }
    }
    // Reached whether or not the list had items: a change of key drops the include-last and
    // exclude-last ticks in both windows.
    inclastcheck->setChecked(false);
    exclastcheck->setChecked(false);
    Generate->Includelast->setChecked(false);
    Generate->ExcludeLast->setChecked(false);
}

// ---------------------------------------------------------------- note filter fields

namespace {
void showFilterSet(TForm1 &f, bool having)
{
    // The filter texts are copied to the page and parsed before either set is picked. The callers
    // draw graphset afterwards through showChordOnViews, so this has to run first.
    f.getscreen();
    parseerr = 0;
    f.valueofchord(parseerr, parseindx);
    graphset = having ? havenotes : nothavenotes;
}
}  // namespace

void TForm1::restrictfieldDblClick(TObject *)
{
    showFilterSet(*this, true);
    showChordOnViews();
}

void TForm1::notrestrictfieldDblClick(TObject *)
{
    showFilterSet(*this, false);
    showChordOnViews();
}

// The note fields are filled by pasting from the keyboard or fretboard view, not by typing.
void TForm1::notefieldKeyDown(TObject *Sender, uint16_t &, TShiftState)
{
    if (auto *field = dynamic_cast<TEdit *>(Sender))
        field->setReadOnly(true);
}

void TForm1::notefieldMouseDown(TObject *Sender, TMouseButton, TShiftState, int, int)
{
    // A mouse press makes the field writable until the next key goes down, which leaves room for a
    // paste.
    if (auto *field = dynamic_cast<TEdit *>(Sender))
        field->setReadOnly(false);
}

void TForm1::notefieldKeyPress(TObject *Sender, char &Key)
{
    auto *field = dynamic_cast<TEdit *>(Sender);
    if (!field)
        return;
    if (Key == 'h') {
        midiplayer->contxthelp(midiplayer->globhelpobj);
    } else if ((Key >= 'A' && Key <= 'z') || (Key >= '0' && Key <= '9')) {
        showRestored(Inputinfo);
    }
    // The field is emptied after every character, including those that open neither the help nor
    // the info window.
    field->setText("");
}

// ---------------------------------------------------------------- spelling

void TForm1::Letterscheck()
{
    // The shown page lives in curpage as a copy of its slot in chordpages, so both need the flag.
    // Setting one alone would let the next copy between them bring the old mode back.
    for (llTchord &p : chordpages)
        p.lett = true;
    curpage.lett = true;
    Letters1->setChecked(true);
    IntervalRoots1->setChecked(false);
    for (TMenuItem *it : intervalRootItems)
        it->setChecked(false);
}

void TForm1::convfields(bool lettersShown)
{
    // The conversion needs the chord texts parsed, and cvttoset returns an empty set while userlib
    // is on. The flag is therefore lifted for the whole round and put back at the end.
    const bool savedUserlib = userlib;
    userlib = false;
    getscreen();
    // Edit1Change does nothing while this flag is set. It is cleared again before setscreen, so
    // chord boxes whose text changes there get fresh names from that handler.
    openedorpasted = true;
    ::convfields(lettersShown ? ConvMode::Respell : ConvMode::IntervalsToLetters,
                 !Sharps1->Checked());
    openedorpasted = false;
    setscreen();
    userlib = savedUserlib;
}

void TForm1::spellingCommand(bool flats)
{
    // Leaving the calculated spelling saves its useflats for CalClick. CalChecked is then off, so
    // going from "Sharps" to "Flats" does not overwrite the saved value.
    if (CalChecked) {
        lastflatbool = useflats;
        CalChecked = false;
    }
    // The conversion ends in setscreen, which moves the selection to input 1; the user's input is
    // put back afterwards.
    const int loc = location->Value();
    useflats = flats;
    Letterscheck();
    (flats ? Flats1 : Sharps1)->setChecked(true);
    // letmode still tells how the texts were shown before the command, and that decides between
    // respelling letters and turning intervals into letters. The menu tick must already be set,
    // since the conversion reads Sharps1.
    convfields(letmode);
    letmode = true;
    curpage.lett = true;
    location->setValue(loc);
    // These handlers draw the selected input, so they wait until the location is restored.
    if (GuitarGraph->Visible())
        fretButtonClick(nullptr);
    if (PianoGraph->Visible())
        keyButtonClick(nullptr);
    if (!userlib) {
        getscreen();
        valueofchord(parseerr, parseindx);
        parseerr = 0;
        getnarfromsixar();
        // The pages not shown hold names spelled the old way; a visit would rename them.
        nameOtherPages();
    }
    listflats = useflats;
    extsubchords->renameAxisItems(flats);
    Varianceform->renameAxisItems(flats);
    // The Grid's note labels follow the spelling.
    pianoroll->FormCreate();
}

void TForm1::Sharps1Click(TObject *) { spellingCommand(false); }

void TForm1::Flats1Click(TObject *) { spellingCommand(true); }

void TForm1::CalClick(TObject *)
{
    Cal->setChecked(true);
    CalChecked = true;
    // If the calculated spelling last used flats and "Sharps" was chosen since, this brings the
    // flats back.
    useflats = lastflatbool;
    // The names given under "Sharps" or "Flats" take the spelling now in force, on every page,
    // as they would at the next visit.
    respellAllForChoice();
}

// ---------------------------------------------------------------- Display and View items

void TForm1::CatagorizeClick(TObject *)
{
    Catagorize->setChecked(!Catagorize->Checked());
    // Unticking frees both boxes; ticking leaves their enabled state alone.
    if (!Catagorize->Checked()) {
        MultipleKeys->setEnabled(true);
        genkeycheck->setEnabled(true);
    }
}

void TForm1::gmselectClick(TObject *)
{
    const bool on = !gmselect->Checked();
    gmselect->setChecked(on);
    // The arpeggiators' hidden "Instr." buttons are never shown: nothing to enable there.
    GuitarGraph->Button1->setEnabled(on);
    midiplayer->Button1->setEnabled(on);
    PianoGraph->Button2->setEnabled(on);
    zmidiplayer->Button1->setEnabled(on);
    if (on)
        showRestored(Instrumentform);
    else
        Instrumentform->Close();
}

void TForm1::Spread1Click(TObject *) { Spread1->setChecked(!Spread1->Checked()); }

void TForm1::Spread2Click(TObject *) { Spread2->setChecked(!Spread2->Checked()); }

void TForm1::Record1Click(TObject *) { showRestored(miditextform); }

void TForm1::Mix1Click(TObject *) { showRestored(voiceinfo); }

void TForm1::PianoRoll1Click(TObject *)
{
    pianoroll->open();
}

// The "Keyboard" and "Fretboard" buttons show the selected input on a view.
void TForm1::keyButtonClick(TObject *)
{
    clearMarks(keypos);
    // In userlib mode cvttoset returns an empty set, so the view is then loaded without the
    // input's notes.
    graphset = cvttoset(Edit[selectedInput()]->Text());
    showRestored(PianoGraph);
    PianoGraph->loaddriv(0);
}

void TForm1::fretButtonClick(TObject *)
{
    clearMarks(fretpos);
    graphset = cvttoset(Edit[selectedInput()]->Text());
    showRestored(GuitarGraph);
    // The fretboard is also handed the set through gmr2set, which has to be current before
    // loaddriv runs.
    GuitarGraph->gmr2set = graphset;
    GuitarGraph->loaddriv(0);
}
