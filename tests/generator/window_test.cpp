// The generator window on the running program: a Run through runList(), the one-Run "Excl" and
// "AND" boxes, the scale selector and the drawing of list lines.
#include "common/ProgramFixture.h"
#include "gen_fixture.h"

#include "generator/Arp1Chan.h"
#include "generator/Unit2.h"
#include "mainwindow/ChordLib.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"

#include <QImage>
#include <set>

namespace {

class GenWindow : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        resetSharedGlobals();
        fillNameTables();
        loaddefault();
        inscale = ALLCLASSES;
        TForm1 &f = *Form1;
        f.FilterOff->setChecked(false);
        f.MultipleKeys->setChecked(false);
        f.Catagorize->setChecked(false);
        f.ByTypes->setChecked(true);
        f.ByNotes->setChecked(false);
        f.ByNotes2->setChecked(false);
        f.LargeChordsFirst1->setChecked(false);
        f.Include12->setChecked(false);
        f.exclastcheck->setChecked(false);
        f.inclastcheck->setChecked(false);
        f.keyfield->Items().Clear();
        f.keyfield->setText("");
        g = Generate;
        g->ExcludeLast->setChecked(false);
        g->Includelast->setChecked(false);
        g->KeyfieldLab->setCaption("");
        g->alset = 0;
        g->filtermd = false;
        exclast = inclast = false;
    }

    void TearDown() override
    {
        Form1->Catagorize->setChecked(false);
        Form1->FilterOff->setChecked(true);  // as start-up leaves it
        ProgramTest::TearDown();
    }

    void addInput(const std::string &notes, const std::string &name)
    {
        ++inputnum;
        inputrecs[inputnum] = llmusetrec{};
        inputrecs[inputnum].sixset = pcs(notes);
        inputrecs[inputnum].normalsix = true;
        curpage.chnms[inputnum] = name;
    }

    std::vector<std::string> listLines() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < g->outlist->Count(); ++i)
            v.push_back(g->outlist->Items().Strings(i));
        return v;
    }

    std::set<pcset> listedSets() const
    {
        std::set<pcset> s;
        for (int r = 1; r <= genlistnum; ++r)
            s.insert(genlist[r].rowset);
        return s;
    }

    TGenerate *g = nullptr;
};

}  // namespace

TEST_F(GenWindow, StartState)
{
    EXPECT_EQ(g->Caption(), "");
    EXPECT_EQ(g->outputchan, 4);
    EXPECT_EQ(g->m, -1);
    EXPECT_EQ(g->poffvar, 1);
    EXPECT_EQ(g->mr2anum, 3);
    EXPECT_TRUE(g->docopchan && g->golabmousedown && g->vclick);
    EXPECT_FALSE(g->ComboBox1->Visible());
    EXPECT_EQ(g->outlist->Style(), lbOwnerDrawVariable);
    EXPECT_EQ(g->outlist->ItemHeight(), 17);
    EXPECT_EQ(g->ExcludeLast->Caption(), "Excl");
    EXPECT_EQ(g->Includelast->Caption(), "AND");
    EXPECT_EQ(g->FilterLabel->Caption(), "Filter Off");
    EXPECT_EQ(g->outputrun->Caption(), "Run");
    EXPECT_EQ(g->Edit2->Text(), "Roman Numerals (Run)");
    EXPECT_EQ(g->tonic->Text(), "OFF");
    EXPECT_EQ(g->tonic2->Items().Count(), 13);
    EXPECT_EQ(g->tonic2->Text(), "Off");
    EXPECT_EQ(g->engine.opt.aquared, clTeal);
    EXPECT_EQ(Arp1Chan->Caption(), "Roman Numeral");
    EXPECT_EQ(Arp1Chan->tonic2->Text(), "Off");
}

TEST_F(GenWindow, RunFillsListAndLabelsFromThePage)
{
    addInput("C E G", "Cmaj");
    addInput("A C E", "");
    g->runList();

    ASSERT_GT(genlistnum, 0);
    EXPECT_EQ(g->outlist->Count(), genlistnum);
    EXPECT_EQ(listLines(), g->engine.outlistitems);
    EXPECT_EQ(static_cast<int>(g->cstrings().size()), genlistnum);
    for (int k = 1; k <= genlistnum; ++k) {
        const std::string line = g->outlist->Items().Strings(k - 1);
        EXPECT_EQ(line.rfind(g->cstrings()[k - 1] + "- ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 3), " __") << line;
    }
    EXPECT_EQ(g->outlist->ItemIndex(), 0);
    EXPECT_FALSE(g->ComboBox1->Visible());

    EXPECT_EQ(g->Label[1]->Caption(), "Cmaj");
    EXPECT_EQ(g->Label[2]->Caption(), "[---------]");
    EXPECT_EQ(g->Label[16]->Caption(), "[---------]");
    EXPECT_EQ(g->resultLabel[1]->Caption(), "");

    // Every listed chord fits both inputs, so A minor (which equals input 2) is among them and
    // its name is drawn in the "equals an input" colour.
    int am = 0;
    for (int r = 1; r <= genlistnum; ++r)
        if (genlist[r].rowset == pcs("A C E"))
            am = r;
    ASSERT_GT(am, 0);
    EXPECT_EQ(g->engine.genlistcolor[am], clFuchsia);
}

// Without a scale list of its own the window borrows the main window's input scale list, in the
// selector's place: on a chord Run and on every repaint; closing the window gives it back.
TEST_F(GenWindow, InputScaleListDocksHereWithoutAScaleListAndGoesBackOnClose)
{
    TComboBox *k = Form1->keyfield;
    const TRect home = k->BoundsRect();
    k->Items().Add(" C  D  E  F  G  A  B -C  Major");
    k->setItemIndex(0);
    ASSERT_EQ(k->Parent(), Form1);
    g->Show();
    addInput("C E G", "C");
    g->runList();
    EXPECT_EQ(k->Parent(), g);
    EXPECT_EQ(k->BoundsRect(), g->ComboBox1->BoundsRect());
    EXPECT_TRUE(k->Showing());
    EXPECT_FALSE(g->ComboBox1->Visible());

    // Closing: back in the main window at its place, shown; the page keeps its text.
    curpage.range.clear();
    g->Close();
    EXPECT_EQ(k->Parent(), Form1);
    EXPECT_EQ(k->BoundsRect(), home);
    EXPECT_TRUE(k->Visible());
    EXPECT_EQ(curpage.range, k->Text());

    // A repaint docks it again, unless the last Run listed scales.
    g->Show();
    g->FormPaint(g);
    EXPECT_EQ(k->Parent(), g);
    Form1->keyfieldHome();
    Form1->Catagorize->setChecked(true);
    g->runList();
    ASSERT_TRUE(g->ComboBox1->Visible());
    g->FormPaint(g);
    EXPECT_EQ(k->Parent(), Form1);
    g->Close();
}

TEST_F(GenWindow, RunWithoutRowsShowsNoOutput)
{
    addInput("C E G", "C");
    // "Not Having Notes" holding every note leaves no candidate.
    nothavegiven = true;
    nothavenotes = ALLCLASSES;
    g->runList();
    EXPECT_EQ(genlistnum, 0);
    ASSERT_EQ(g->outlist->Count(), 1);
    EXPECT_EQ(g->outlist->Items().Strings(0).rfind("No output.", 0), 0u);
    EXPECT_EQ(lastlistnum, 0);
}

TEST_F(GenWindow, ExclAndApplyToOneRunOnly)
{
    struct Case {
        const char *what;
        bool excl;
    };
    for (const Case c : {Case{"Excl", true}, Case{"AND", false}}) {
        SCOPED_TRACE(c.what);
        inputnum = 0;
        addInput("C E", "first");
        g->runList();
        const std::set<pcset> first = listedSets();
        ASSERT_FALSE(first.empty());

        (c.excl ? g->ExcludeLast : g->Includelast)->setChecked(true);
        // The main window's twin follows; the other box of the pair is off.
        EXPECT_TRUE((c.excl ? Form1->exclastcheck : Form1->inclastcheck)->Checked());
        EXPECT_FALSE((c.excl ? g->Includelast : g->ExcludeLast)->Checked());

        // A wider page for the second Run: the filter decides what is left of it.
        inputnum = 0;
        addInput("C", "second");
        g->runList();
        const std::set<pcset> second = listedSets();
        for (pcset s : second)
            EXPECT_EQ(first.count(s), c.excl ? 0u : 1u) << s;
        if (!c.excl) {
            EXPECT_FALSE(second.empty());
        }

        EXPECT_FALSE(g->ExcludeLast->Checked());
        EXPECT_FALSE(g->Includelast->Checked());
        EXPECT_FALSE(Form1->exclastcheck->Checked());
        EXPECT_FALSE(Form1->inclastcheck->Checked());
        EXPECT_FALSE(exclast);
        EXPECT_FALSE(inclast);
    }
}

TEST_F(GenWindow, ScaleSelectorPickAndTypedText)
{
    Form1->Catagorize->setChecked(true);
    g->runList();  // no inputs: the selector lists the library's scales
    ASSERT_TRUE(g->ComboBox1->Visible());
    ASSERT_GT(g->ComboBox1->Items().Count(), 2);
    EXPECT_LE(g->ComboBox1->Items().Count(), 200);
    EXPECT_EQ(g->ComboBox1->ItemIndex(), 0);
    const int items = g->ComboBox1->Items().Count();

    // Typed text picks nothing: list, input scale and selector stay as they were.
    const std::vector<std::string> before = listLines();
    const pcset scaleBefore = inscale;
    g->ComboBox1->setText("no such scale");
    g->ComboBox1->userTyped();
    EXPECT_EQ(listLines(), before);
    EXPECT_EQ(inscale, scaleBefore);
    EXPECT_EQ(g->ComboBox1->Items().Count(), items);

    // A real pick lists only chords inside the chosen scale.
    g->ExcludeLast->setChecked(true);
    g->ComboBox1->setItemIndex(1);
    g->ComboBox1->userChose(1);
    const keysposrec kp = g->engine.keysposar[2];
    EXPECT_EQ(inscale, chordlib[kp.row].majorset[kp.trans]);
    ASSERT_GT(genlistnum, 0);
    EXPECT_EQ(g->outlist->Count(), genlistnum);
    for (pcset s : listedSets())
        EXPECT_EQ(s & ~inscale & ALLCLASSES, 0) << s;
    EXPECT_EQ(g->ComboBox1->Items().Count(), items);
    EXPECT_EQ(g->ComboBox1->ItemIndex(), 1);
    EXPECT_FALSE(g->ExcludeLast->Checked());
    EXPECT_FALSE(Form1->exclastcheck->Checked());
}

// A pick names the scale on Player 1's list label (characters 23..32 of the item and a blank)
// when its "List/Transpose" is ticked, its selector on no row and the items are a scale list;
// while a stored loop plays the player's "List/Transpose" handler runs after it.
TEST_F(GenWindow, ScalePickNamesItselfOnPlayerOnesListLabel)
{
    Form1->Catagorize->setChecked(true);
    g->runList();
    ASSERT_GT(g->ComboBox1->Items().Count(), 2);
    const std::string item = g->ComboBox1->Items().Strings(1);
    ASSERT_GT(item.size(), 23u);
    Tmidiplayer *mp = midiplayer;
    TReplaceGroup &rg = *mp->replacegroup;
    struct Case {
        bool keysbool, listspin, p2, playing;
        std::string label;
    } const cases[] = {
        {true, true, false, false, item.substr(22, 10) + " "},
        {false, true, false, false, "before"},  // a chord list's selector: no name
        {true, false, false, false, "before"},
        {true, true, true, false, "before"},    // Player 2 owns the tick
        {true, true, false, true, "List"},      // the player's own handler names its mode
    };
    for (const Case &c : cases) {
        const TNotifyEvent h = mp->listspin->OnClick;
        mp->listspin->OnClick = nullptr;
        mp->listspin->setChecked(c.listspin);
        mp->listspin->OnClick = h;
        p2active = c.p2;
        storeplay = c.playing;
        g->engine.keysbool = c.keysbool;
        rg.Label22->setCaption("before");
        g->ComboBox1->setItemIndex(1);
        g->ComboBox1->userChose(1);
        EXPECT_EQ(rg.Label22->Caption(), c.label) << c.keysbool << c.listspin << c.p2 << c.playing;
        storeplay = p2active = false;
    }
    mp->listspin->setChecked(false);
    g->engine.keysbool = false;
}

TEST_F(GenWindow, ListLineDrawing)
{
    // Light skin: notes of the inputs are maroon, other text dark.
    const bool dark = Form1->drkskn;
    Form1->drkskn = false;
    addInput("C E G", "C");
    g->runList();
    int row = 0;
    for (int r = 1; r <= genlistnum; ++r)
        if (genlist[r].rowset == pcs("C E G"))
            row = r;
    ASSERT_GT(row, 0);

    auto draw = [&](int index) {
        QImage img(820, 17, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            TCanvas cv(&img);
            cv.Brush().setColor(clWhite);
            cv.Font().setHeight(12);
            g->outlistDrawItem(g->outlist, index, Rect(0, 0, 820, 17), cv);
            cv.flush();
        }
        return img;
    };
    auto count = [](const QImage &img, int x0, int x1, auto pred) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(QColor(img.pixel(x, y))))
                    ++n;
        return n;
    };
    auto maroonish = [](QColor c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; };
    auto fuchsiaish = [](QColor c) { return c.red() > 140 && c.blue() > 140 && c.green() < 110; };
    auto inked = [](QColor c) { return c != QColor(Qt::white); };

    const QImage img = draw(row - 1);
    const std::string line = g->outlist->Items().Strings(row - 1);
    const int notes = 3 * genlist[row].rownum;                    // 3 cells of 3 characters
    const int name = static_cast<int>(line.find(" __"));           // last drawn character
    // Note cells in the input's colour, the name in the "equals an input" colour, nothing after.
    EXPECT_GT(count(img, 0, 10 * (notes + 1), maroonish), 0);
    EXPECT_EQ(count(img, 0, 10 * (notes + 1), fuchsiaish), 0);
    EXPECT_GT(count(img, 10 * (notes + 1), 10 * (name + 1), fuchsiaish), 0);
    EXPECT_EQ(count(img, 10 * (name + 2), 820, inked), 0);

    // With no rows the "No output." line is not drawn at all.
    nothavegiven = true;
    nothavenotes = ALLCLASSES;
    g->runList();
    ASSERT_EQ(genlistnum, 0);
    EXPECT_EQ(count(draw(0), 0, 820, inked), 0);
    Form1->drkskn = dark;
}
