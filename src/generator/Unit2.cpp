#include "generator/Unit2.h"
#include "chordlists/Extensions.h"
#include "chordlists/RelLinks.h"
#include "chordlists/VarUnit.h"

#include "generator/Arp1Chan.h"
#include "generator/GenLinks.h"

#include "controls/Dialogs.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

TGenerate *Generate = nullptr;

namespace {

constexpr int LISTMAX = 200;

// Input label columns; the second row of eight sits 34 pixels lower.
constexpr int LABELX[8] = {7, 88, 170, 258, 347, 428, 510, 585};

const TColor LISTFONT = RGBToColor(238, 239, 246);

}  // namespace

TGenerate::TGenerate()
{
    setCaption("");
    buildControls();
}

void TGenerate::buildControls()
{
    // Wide enough that the Roman numeral boxes sit right of the sixteen input labels.
    setBounds(0, 0, 920, 576);

    for (int i = 1; i <= 16; ++i) {
        const int col = (i - 1) % 8, row = (i - 1) / 8;
        TLabel *l = new TLabel(this, "Label" + std::to_string(i));
        l->setTag(i);
        l->setBounds(LABELX[col], row * 34, 80, 13);
        l->setCaption("");
        Label[i] = l;
        TLabel *r = new TLabel(this, "Label" + std::to_string(20 + i));
        r->setTag(20 + i);
        r->setBounds(LABELX[col], row == 0 ? 14 : 48, 80, 13);
        r->setCaption("");
        resultLabel[i] = r;
    }

    KeyfieldLab = new TLabel(this, "KeyfieldLab");
    KeyfieldLab->setBounds(296, 68, 130, 13);
    KeyfieldLab->setCaption("");

    ComboBox1 = new TComboBox(this, "ComboBox1");
    ComboBox1->setStyle(csDropDown);
    ComboBox1->setBounds(8, 64, 281, 22);
    ComboBox1->Font().setColor(LISTFONT);
    ComboBox1->setVisible(false);
    ComboBox1->OnChange = [this](TObject *s) { ComboBox1Change(s); };
    ComboBox1->OnDropDown = [this](TObject *s) { ComboBox1DropDown(s); };
    ComboBox1->OnMouseDown = [this](TObject *, TMouseButton b, TShiftState, int, int) {
        if (b == mbLeft)
            ComboBox1->setDroppedDown(!ComboBox1->DroppedDown());
    };

    ExcludeLast = new TCheckBox(this, "ExcludeLast");
    ExcludeLast->setCaption("Excl");
    ExcludeLast->setBounds(574, 64, 56, 17);
    ExcludeLast->OnClick = [this](TObject *s) { ExcludeLastClick(s); };

    Includelast = new TCheckBox(this, "Includelast");
    Includelast->setCaption("AND");
    Includelast->setBounds(632, 64, 58, 17);
    Includelast->OnClick = [this](TObject *s) { IncludelastClick(s); };

    FilterLabel = new TLabel(this, "FilterLabel");
    FilterLabel->setCaption("Filter Off");
    FilterLabel->Font().setStyle({fsBold, fsUnderline});
    FilterLabel->setBounds(694, 66, 60, 13);

    outputrun = new TButton(this, "outputrun");
    outputrun->setCaption("Run");
    outputrun->setBounds(806, 0, 49, 25);
    outputrun->OnClick = [this](TObject *s) { outputrunClick(s); };

    Edit2 = new TEdit(this, "Edit2");
    Edit2->setText("Roman Numerals (Run)");
    Edit2->setBounds(675, 36, 150, 21);

    tonic2 = new TComboBox(this, "tonic2");
    tonic2->setStyle(csDropDown);  // shows the chosen tonic as a 3-character text
    for (const std::string &t : tonicitems(false))
        tonic2->Items().Add(t);
    tonic2->setItemIndex(0);
    tonic2->setBounds(829, 36, 57, 21);
    tonic2->OnDropDown = [this](TObject *s) { tonic2DropDown(s); };
    tonic2->OnChange = [this](TObject *s) { tonic2Change(s); };

    tonic = new TEdit(this, "tonic");
    tonic->setVisible(false);

    outlist = new TListBox(this, "outlist");
    outlist->setStyle(lbOwnerDrawVariable);
    outlist->setItemHeight(17);
    outlist->Font().setHeight(12);
    outlist->Font().setStyle({fsBold});
    outlist->Font().setColor(LISTFONT);
    outlist->setBounds(8, 93, 878, 435);
    outlist->OnDrawItem = [this](TControl *c, int i, TRect r, TCanvas &cv) { outlistDrawItem(c, i, r, cv); };

    outlist->OnKeyPress = [this](TObject *s, char &k) { outlistKeyPress(s, k); };
    outlist->OnKeyUp = [this](TObject *s, uint16_t &k, TShiftState sh) { outlistKeyUp(s, k, sh); };
    OnKeyPress = [this](TObject *s, char &k) { outlistKeyPress(s, k); };
    OnResize = [this](TObject *s) { FormResize(s); };
    OnClose = [this](TObject *s) { FormClose(s); };
    // Moving a control while the window paints would disturb the paint: the dock follows it.
    OnPaint = [this](TObject *s) { QTimer::singleShot(0, widget(), [this, s] { FormPaint(s); }); };
    // A row still held down when the window goes away would sound on: hiding releases it.
    OnHide = [this](TObject *) {
        if (!golabmousedown)
            outlistMouseUp(outlist, mbLeft, {}, downx, downy);
    };
    buildPlayControls();
    buildPopups();
}

void TGenerate::FormCreate()
{
    outputchan = 4;
    dropped = false;
    panum = 0;
    updn = updn2 = startedarp1 = startedarp2 = false;
    engine.overideand = false;
    filtermd = false;
    mousedn = labelrep = false;
    m = -1;
    poffvar = 1;
    mr2anum = 3;
    docopchan = golabmousedown = vclick = true;
    exclast = inclast = false;
    setCaption("");
    clipboard().Clear();
    engine.opt.aquared = clTeal;
    tonic->setText("OFF");
    engine.cstrings.clear();
    playDefaults();
}

GenOptions TGenerate::readOptions() const
{
    GenOptions o;
    o.ExcludeLast = ExcludeLast->Checked();
    o.Includelast = Includelast->Checked();
    o.KeyfieldLab = KeyfieldLab->Caption();
    o.aquared = engine.opt.aquared;
    if (!Form1)
        return o;
    const TForm1 &f = *Form1;
    o.ByTypes = f.ByTypes->Checked();
    o.ByNotes = f.ByNotes->Checked();
    o.ByNotes2 = f.ByNotes2->Checked();
    o.LargeChordsFirst1 = f.LargeChordsFirst1->Checked();
    o.Include12 = f.Include12->Checked();
    o.Catagorize = f.Catagorize->Checked();
    o.Cal = f.Cal->Checked();
    o.MultipleKeys = f.MultipleKeys->Checked();
    o.ANDv = f.ANDv->Checked();
    o.ORv = f.ORv->Checked();
    o.XORv = f.XORv->Checked();
    o.AllMajorKeys = f.AllMajor->Checked();
    o.allhm = f.NonMajor->Checked();
    o.AllhmKeys = f.NonMajorOnly->Checked();
    o.drkskn = f.drkskn;
    TStrings &items = f.keyfield->Items();
    for (int i = 0; i < items.Count(); ++i)
        o.keyfield.push_back(f.cvttoset(items.Strings(i)));
    return o;
}

void TGenerate::runList()
{
    engine.alset = alset;
    engine.filtermd = filtermd;
    engine.process(readOptions());
    alset = engine.alset;

    // Without a scale list the main window's input scale list belongs beside the chord list.
    ComboBox1->setVisible(engine.ComboBox1Visible);
    ExcludeLast->setVisible(true);
    Includelast->setVisible(true);
    if (engine.ComboBox1Visible) {
        if (Form1 && Form1->keyfield->Items().Count() > 0)
            Form1->keyfield->setItemIndex(0);
        // A scale list docked by an earlier Run shares the place: the selector goes on top.
        ComboBox1->BringToFront();
    } else if (Form1) {
        Form1->keyfield->setVisible(true);
        dockKeyfield();
    }
    showList(true);
    initlabels();
    // Only inputs of this Run have a count; entries above inputnum are left from older Runs.
    if (numelimon)
        for (int i = 1; i <= std::clamp<int>(inputnum, 0, 16); ++i)
            Label[i]->setCaption(engine.elimstr[i] + Label[i]->Caption());
    initlabsarps();
    ComboBox1->setItemIndex(ComboBox1->Items().Count() > 0 ? 0 : -1);
    uncheckLastRun();
    outlist->setItemIndex(outlist->Count() > 0 ? 0 : -1);
    copyHighlightBack();
    if (!engine.ComboBox1Visible)
        openSideWindows();
}

void TGenerate::showList(bool withSelector)
{
    outlist->Items().Clear();
    for (const std::string &line : engine.outlistitems)
        outlist->Items().Add(line);
    if (withSelector && engine.ComboBox1Visible) {
        ComboBox1->Items().Clear();
        for (const std::string &item : engine.ComboBox1Items)
            ComboBox1->Items().Add(item);
    }
}

void TGenerate::initlabels()
{
    const bool dark = Form1 && Form1->drkskn;
    const TColor plain = dark ? clWhite : clBlack;
    // "Turn On Scale Name Colors" is hidden and never ticked, so every label takes the plain colour.
    for (int i = 1; i <= 16; ++i)
        colar[i] = plain;
    for (int i = 1; i <= 16; ++i) {
        Label[i]->setCaption(engine.labelarr[i]);
        // The plain colour is the skin's own text colour, so the labels read on any skin.
        Label[i]->Font().setColor(colar[i] == plain ? clWindowText : colar[i]);
        resultLabel[i]->setCaption("");
    }
}

void TGenerate::uncheckLastRun()
{
    ExcludeLast->setChecked(false);
    Includelast->setChecked(false);
    if (Form1) {
        Form1->exclastcheck->setChecked(false);
        Form1->inclastcheck->setChecked(false);
    }
    exclast = inclast = false;
}

void TGenerate::copyHighlightBack()
{
    if (Form1)
        Form1->colorovrrdbool = engine.colorovrrdbool;
}

void TGenerate::openSideWindows()
{
    if (engine.ExtSubbool) {
        showRestored(extsubchords);
        extsubchords->findext();
        engine.ExtSubbool = false;
    }
    if (engine.variancebool) {
        showRestored(Varianceform);
        Varianceform->findvarrun();
        engine.variancebool = false;
    }
}

void TGenerate::ExcludeLastClick(TObject *)
{
    takeLastRule(false, ExcludeLast, Includelast, Form1 ? Form1->exclastcheck : nullptr);
}

void TGenerate::IncludelastClick(TObject *)
{
    takeLastRule(true, Includelast, ExcludeLast, Form1 ? Form1->inclastcheck : nullptr);
}

void TGenerate::outputrunClick(TObject *)
{
    engine.overideand = false;
    if (Form1)
        Form1->run2Click(nullptr);
}

void TGenerate::ComboBox1Change(TObject *)
{
    // Text typed into the box names no scale: nothing to re-run.
    const int idx = ComboBox1->ItemIndex();
    engine.filtermd = filtermd;
    if (!engine.ComboBox1Change(readOptions(), idx))
        return;
    showList(false);
    outlist->setItemIndex(outlist->Count() > 0 ? 0 : -1);
    // Unlike a Run, a pick leaves the flags set for the next pick.
    const bool ext = engine.ExtSubbool, var = engine.variancebool;
    openSideWindows();
    engine.ExtSubbool = ext;
    engine.variancebool = var;
    // A scale list with the player's selector on no row: the player's label names the scale.
    if (!p2active) {
        const ListSelector &sel = rellink::selector(false);
        if (sel.listspin && sel.TransValue == 0 && engine.keysbool) {
            const std::string t = ComboBox1->Items().Strings(idx);
            genlink::setLabel7(false, (t.size() > 22 ? t.substr(22, 10) : std::string()) + " ");
        }
        if (storeplay)
            midiplayer->listspinClick(nullptr);
    }
    uncheckLastRun();
}

// "Clear All": no input scale any more, every class allowed.
void TGenerate::ClearInpurKey1Click(TObject *)
{
    if (Form1) {
        Form1->keyfield->Items().Clear();
        Form1->keyfield->setText("");
    }
    inscale = ALLCLASSES;
}

void TGenerate::tonic2DropDown(TObject *) { tonicDropDown(*tonic2, dropped); }

void TGenerate::tonic2Change(TObject *)
{
    tonicChosen(*tonic2, *Arp1Chan->tonic2, dropped, {&engine.romanindx});
}

void TGenerate::ComboBox1DropDown(TObject *)
{
    if (Form1 && Form1->Catagorize->Checked())
        ComboBox1->BringToFront();
}

void TGenerate::outlistDrawItem(TControl *, int Index, TRect Rect, TCanvas &Canvas)
{
    const int r = Index + 1;
    if (genlistnum <= 0 || r < 1 || r > LISTMAX || Index >= outlist->Count())
        return;
    const std::string text = outlist->Items().Strings(Index);
    if (text.empty())
        return;
    Canvas.FillRect(Rect);
    const int notepart = 3 * genlist[r].rownum;
    bool start = false;
    int cell = 0;
    Canvas.Font().setColor(clBlack);
    const int last = std::min<int>(80, static_cast<int>(text.size()));
    for (int i = 1; i <= last && !start; ++i) {
        if ((i - 1) % 3 == 0) {
            ++cell;
            const bool note = i <= notepart && cell <= 50;
            Canvas.Font().setColor(note ? engine.colorar[r][cell] : engine.genlistcolor[r]);
        }
        if (text[i - 1] == '_') {
            // The " __" end marker is never shown.
            start = true;
            Canvas.Font().setColor(clMaroon);
            break;
        }
        Canvas.TextOut(Rect.Left + 10 * i, Rect.Top + 1, std::string(1, text[i - 1]));
    }
}

void TGenerate::FormResize(TObject *)
{
    const int W = Width(), H = Height();
    // The list takes the width; the tonic box ends where the list ends, the Roman numeral box
    // just left of it, both right of the input labels.
    outlist->setWidth(W - 42);
    const int right = outlist->Left() + outlist->Width();
    tonic2->setLeft(right - tonic2->Width());
    Edit2->setLeft(tonic2->Left() - 4 - Edit2->Width());
    outputrun->setLeft(W - 114);
    placePlayControls();
    if (H < 576)
        outlist->setHeight(H - 90);
}

void TGenerate::dockKeyfield()
{
    if (!Form1)
        return;
    TComboBox *k = Form1->keyfield;
    if (k->Parent() != this)
        k->setParent(this);
    // The selector's own place: clear of the result labels above and the scale label beside it.
    k->setBounds(ComboBox1->Left(), ComboBox1->Top(), ComboBox1->Width(), ComboBox1->Height());
}

void TGenerate::FormPaint(TObject *)
{
    if (!engine.keysbool && !engine.catabool)
        dockKeyfield();
}

void TGenerate::FormClose(TObject *)
{
    inscale = ALLCLASSES;
    uncheckLastRun();
    // A closed window strums no more: its click releases what sounds and hides the speed row.
    Strum->setChecked(false);
    if (Form1) {
        Form1->keyfieldHome();
        curpage.range = Form1->keyfield->Text();
        Form1->Repaint();
    }
}

void TGenerate::UseInScaleClick(TObject *)
{
    if (Form1)
        Form1->Catagorize->setChecked(false);
    for (int k = 1; k <= 16; ++k) {
        curpage.genkeyord[k] = false;
        inputrecs[k].genkeysix = false;
    }
}
