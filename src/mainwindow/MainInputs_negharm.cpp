// The three negative-harmony lists shown in the relation-list windows.
#include "mainwindow/MainInputs.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "generator/Unit2.h"

#include <functional>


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

namespace {
// Lists 2 and 3: the window beside the one to its left, from that window's list ("Left List")
// or from the main list.
void chainedList(TForm1 &f, TRelForm &w, const TRelForm &left, int dx, const Array1<listrowtype, 200> &leftList,
                 Array1<listrowtype, 200> &dst)
{
    const bool fromLeft = w.neglab->Caption() == "Left List";
    buildNegativeHarmony(f, w, [&w, &left, dx] {
        w.list->setHeight(left.list->Height());
        w.setBounds(left.Left() + dx, left.Top(), w.Width(), left.Height());
    }, fromLeft ? leftList : genlist, dst);
}
}  // namespace

void TForm1::updatenh2()
{
    if (Varianceform && extsubchords)
        chainedList(*this, *Varianceform, *extsubchords, 455, nhlist1, nhlist2);
}

void TForm1::updatenh3()
{
    if (var2form && Varianceform)
        chainedList(*this, *var2form, *Varianceform, 433, nhlist2, nhlist3);
}

void TForm1::buildNegHarmButton()
{
    updatenh = new TButton(this, "updatenh");
    updatenh->setCaption("Run Negative H.");
    updatenh->setHint("Create corresponding 'Negative Harmony' list from Main list.");
    updatenh->setBounds(8, 540, 120, 25);
    updatenh->OnClick = [this](TObject *s) { updatenhClick(s); };
}
