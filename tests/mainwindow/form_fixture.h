#pragma once
// Main-window tests: the program runs once per process, so each test puts the main window, its
// pages and the parsed inputs back to the start state before and after it runs.
#include "common/ProgramFixture.h"

#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordLib.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/vocab_fixture.h"
#include "mainwindow/SmallForms.h"

#include <string>

inline void resetMainWindow()
{
    TForm1 &f = *Form1;
    // Other test files reset the shared tables; start-up fills them again below.
    fillNameTables();
    f.openedorpasted = true;
    for (int k = 1; k <= 32; ++k)
        f.Edit[k]->setText("");
    f.restrictfield->setText("");
    f.notrestrictfield->setText("");
    f.keyfield->Items().Clear();
    f.keyfield->setText("");
    f.openedorpasted = false;
    curpagenum = 1;
    f.page->setValue(1);
    curpage = {};
    chordpages = {};
    pageclip = {};
    inputrecs = {};
    inputnum = 0;
    parseerr = parseindx = 0;
    fileroot = 0;
    inclast = exclast = false;
    graphset = 0;
    f.userlib = false;
    f.lastflatbool = false;
    f.colorov = false;
    f.allhlform1 = f.allinform1 = 0;
    f.edset = 0;
    f.locchange = f.edchange = false;
    f.location->setValue(1);
    f.MultipleKeys->setChecked(false);
    f.FilterOff->setChecked(false);  // start-up ticks it again
    f.inclastcheck->setChecked(false);
    f.exclastcheck->setChecked(false);
    f.Catagorize->setChecked(false);
    f.gmselect->setChecked(false);
    f.ByTypes->setChecked(true);
    f.allcomb = false;
    f.LargeChordsFirst1->setChecked(false);
    f.Include12->setChecked(false);
    f.Librarys->setEnabled(true);
    f.Librarys->setItemIndex(0);
    f.keyfield->setEnabled(true);
    f.keyfield->setVisible(true);
    f.Mode->setCaption("Filter Mode Off");
    f.Mode->setItemIndex(0);
    f.genkeycheck->setEnabled(true);
    f.Catagorize->setEnabled(true);
    f.MultipleKeys->setEnabled(true);
    for (TForm *w : {static_cast<TForm *>(Generate), static_cast<TForm *>(KeyPickForm),
                     static_cast<TForm *>(PianoGraph), static_cast<TForm *>(GuitarGraph),
                     static_cast<TForm *>(Inputinfo)})
        w->Hide();
    Generate->sharps = false;
    Generate->panum = 0;
    Generate->alset = 0;
    Generate->filtermd = false;
    Generate->FilterLabel->setCaption("Filter Off");
    Generate->KeyfieldLab->setCaption("");
    Generate->Includelast->setChecked(false);
    Generate->ExcludeLast->setChecked(false);
    // The size start-up gave the window (the Shift+wheel zoom changes it).
    const QSize size = mainWindowStartSize();
    f.setBounds(f.Left(), f.Top(), size.width(), size.height());
    // The window's own start values: spelling, library, options of input 1, "Filter OFF".
    f.FormCreate();
}

class MainWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        resetMainWindow();
    }
    void TearDown() override
    {
        resetMainWindow();
        ProgramTest::TearDown();
    }

    TForm1 &f() { return *Form1; }
    // Types a chord into box k the way text reaches it: by mouse (the box is writable), then
    // leaves it.
    void put(int k, const std::string &text)
    {
        f().Edit[k]->setReadOnly(false);
        f().Edit[k]->setText(text);
    }
    // The user clicks into chord box k.
    void enter(int k) { f().Edit1Enter(f().Edit[k]); }
};

// Pitch-class set from class numbers (1 = D .. 12 = C#).
