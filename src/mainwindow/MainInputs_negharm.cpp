// The three negative-harmony lists shown in the relation-list windows.
#include "mainwindow/MainInputs.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "generator/Unit2.h"

#include <functional>

// PENDING(mainwindow): the main window's button "Run Negative H." (hint "Create corresponding 'Negative Harmony' list from Main list.") runs updatenhClick.

namespace {
// Prepares a window for its negative-harmony list, shows and places it, and builds the rows
// from `src` when an axis is chosen and the generator shows a list of more than 3 rows.
void buildNegativeHarmony(TForm1 &f, TRelForm &w, const std::function<void()> &place,
                          const Array1<listrowtype, 200> &src, Array1<listrowtype, 200> &dst)
{
    w.pull();
    if (w.kind() == RelKind::Extensions)
        w.rl.lcfVisible = w.rl.clearhVisible = false;
    else
        w.rl.historyVisible = false;
    const int axis = w.neglist->ItemIndex();
    if (axis <= 0)
        f.negh = neghFor(0);
    const RelEnv e = TRelForm::env();
    nhPrepare(w.rl, e);
    w.push();
    showRestored(&w);
    place();
    if (axis >= 0 && Generate && Generate->Visible() && genlistnum > 3)
        nhRows(w.rl, e, src, dst, f.negh);
    w.push();
}
}  // namespace

void TForm1::updatenhClick(TObject *)
{
    if (!extsubchords || !Generate)
        return;
    Textsubchords &w = *extsubchords;
    buildNegativeHarmony(*this, w, [&w] {
        const int h = Generate->outlist->Height();
        w.list->setHeight(h);
        w.setBounds(Generate->Left() + 276, Generate->Top() + 77, w.Width(), h + 90);
    }, genlist, nhlist1);
}

void TForm1::updatenh2()
{
    if (!Varianceform || !extsubchords)
        return;
    TVarianceform &w = *Varianceform;
    const bool left = w.neglab->Caption() == "Left List";
    buildNegativeHarmony(*this, w, [&w] {
        const TRelForm &a = *extsubchords;
        w.list->setHeight(a.list->Height());
        w.setBounds(a.Left() + 455, a.Top(), w.Width(), a.Height());
    }, left ? nhlist1 : genlist, nhlist2);
}

void TForm1::updatenh3()
{
    if (!var2form || !Varianceform)
        return;
    Tvar2form &w = *var2form;
    const bool left = w.neglab->Caption() == "Left List";
    buildNegativeHarmony(*this, w, [&w] {
        const TRelForm &a = *Varianceform;
        w.list->setHeight(a.list->Height());
        w.setBounds(a.Left() + 433, a.Top(), w.Width(), a.Height());
    }, left ? nhlist2 : genlist, nhlist3);
}
