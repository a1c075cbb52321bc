// Text > "Paste to Text Win": plain-text renderings appended to the Text window's memo.
#include "mainwindow/MainInputs.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/PasteText.h"
#include "mainwindow/ShellLinks.h"
#include "mainwindow/SmallForms.h"

namespace {
// Each paste handler below renders its window to lines and hands them over here; they go after
// what the memo already holds, so repeated pastes pile up.
void append(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        TextForm->Memo1->Lines().Add(line);
}
}  // namespace

void TForm1::RunListClick(TObject *)
{
    // With either generator flag set, the heading comes from the generator's own box instead of
    // the main window's key field.
    const bool generated = Generate->engine.keysbool || Generate->engine.catabool;
    const std::string heading = generated ? Generate->ComboBox1->Text() : keyfield->Text();
    std::vector<std::string> rows;
    // The smaller count keeps the index inside the list box: with genlistnum at 40 and 25 items
    // shown, 25 rows are copied.
    const int n = std::min<int>(genlistnum, Generate->outlist->Items().Count());
    for (int i = 0; i < n; ++i)
        rows.push_back(Generate->outlist->Items().Strings(i));
    append(runListText(heading, rows));
}

void TForm1::extlistClick(TObject *) { append(listWindowText(extsubchords->Caption(), shelllink::listLines(true))); }

void TForm1::VarListClick(TObject *) { append(listWindowText(Varianceform->Caption(), shelllink::listLines(false))); }

void TForm1::InputslistClick(TObject *) { append(inputsText(curpage, inputnum)); }

void TForm1::FretlistClick(TObject *)
{
    // The callbacks answer for one key at a time, and a key without a keypos entry counts as not
    // shown.
    append(keyboardText(
        PianoGraph->Caption(), clipboard().AsText(),
        [](int pc, int slot) { return keypos[pc] && keypos[pc]->shown[slot]; },
        [](int pc) { return keypos[pc] && keypos[pc]->pos[6].y == 35; }));
    // Cleared last, because the clipboard's text is an input to the rendering above.
    clipboard().Clear();
}

void TForm1::Fretboard001Click(TObject *)
{
    append(fretboardText(GuitarGraph->Caption(), clipboard().AsText(), graphset, letmode, fileroot));
    clipboard().Clear();
}
