// Windows: show/hide/close order, modal runs, wheel, resizing and zoom, hiding and visibility.
#include "Helpers.h"

#include "controls/Internal.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(Form, CloseAsksOnCloseQueryThenRunsOnCloseAndHides)
{
    TForm f;
    f.setCaption("Grid");
    EXPECT_EQ(f.Caption(), "Grid");
    std::vector<std::string> ran;
    bool allow = false;
    f.OnShow = [&](TObject *) { ran.push_back("show"); };
    f.OnCloseQuery = [&](TObject *, bool &can) { ran.push_back("query"); can = allow; };
    f.OnClose = [&](TObject *) { ran.push_back("close"); };
    f.OnHide = [&](TObject *) { ran.push_back("hide"); };
    EXPECT_FALSE(f.Visible());
    f.Show();
    EXPECT_TRUE(f.Visible());
    f.Close();
    EXPECT_TRUE(f.Visible());
    allow = true;
    f.Close();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(ran, (std::vector<std::string>{"show", "query", "query", "close", "hide"}));
    // The window's close box does the same.
    f.Show();
    f.widget()->close();
    EXPECT_FALSE(f.Visible());
}

TEST(Form, ChildrenFollowVisibilityAndKeepAbsolutePositions)
{
    TForm f;
    TPanel panel(&f, "panel");
    panel.setBounds(10, 20, 100, 100);
    TButton b(&panel, "b");
    b.setBounds(5, 6, 50, 20);
    EXPECT_TRUE(b.Visible());
    EXPECT_FALSE(b.Showing());
    f.Show();
    EXPECT_TRUE(b.Showing());
    EXPECT_EQ(b.widget()->mapTo(f.clientWidget(), QPoint(0, 0)), QPoint(15, 26));
    b.Hide();
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.Left(), 5);
    EXPECT_EQ(b.Parent(), &panel);
    EXPECT_EQ(b.ParentForm(), &f);
}

// A control moved into another window keeps its bounds and visibility there, takes that
// window's font when it follows its parent's, and is never moved into itself or its own children.
TEST(Form, ControlMovesIntoAnotherWindow)
{
    TForm a, b;
    b.Font().setSize(14);
    TPanel panel(&a, "panel");
    TComboBox box(&panel, "box");
    box.setBounds(8, 56, 120, 22);
    TButton hidden(&a, "hidden");
    hidden.Hide();
    b.Show();
    box.setParent(&b);
    EXPECT_EQ(box.Parent(), &b);
    EXPECT_EQ(box.ParentForm(), &b);
    EXPECT_TRUE(panel.Controls().empty());
    ASSERT_EQ(b.ControlCount(), 1);
    EXPECT_EQ(b.Controls()[0], &box);
    EXPECT_EQ(box.BoundsRect(), Bounds(8, 56, 120, 22));
    EXPECT_TRUE(box.Showing());
    EXPECT_EQ(box.widget()->parentWidget(), b.clientWidget());
    EXPECT_EQ(box.Font().Size(), 14);
    hidden.setParent(&b);
    EXPECT_FALSE(hidden.Visible()) << "a hidden control stays hidden";
    // Into itself or one of its own children: nothing moves.
    TPanel outer(&b, "outer");
    TPanel inner(&outer, "inner");
    outer.setParent(&inner);
    outer.setParent(&outer);
    EXPECT_EQ(outer.Parent(), &b);
    EXPECT_EQ(inner.Parent(), &outer);
}

// Polishing a control against the skin is most of what creating it costs; a window that
// stays hidden must not pay it, and showing the window must still polish and show every
// control that is not hidden itself, including one added while the window is up.
TEST(Form, ControlsArePolishedWhenTheirWindowIsShown)
{
    TForm f;
    TPanel panel(&f, "panel");
    TButton b(&panel, "b");
    TLabel l(&f, "l");
    TCheckBox hidden(&f, "hidden");
    hidden.Hide();
    const std::vector<TControl *> shown = {&panel, &b, &l};
    for (TControl *c : shown)
        EXPECT_FALSE(c->widget()->testAttribute(Qt::WA_WState_Polished)) << c->Name();
    f.Show();
    for (TControl *c : shown) {
        EXPECT_TRUE(c->widget()->testAttribute(Qt::WA_WState_Polished)) << c->Name();
        EXPECT_TRUE(c->Showing()) << c->Name();
    }
    EXPECT_FALSE(hidden.Visible());
    EXPECT_FALSE(hidden.Showing());
    TEdit late(&panel, "late");
    EXPECT_TRUE(late.Visible());
    EXPECT_TRUE(late.Showing());
}

TEST(Form, ShowModalThroughScriptedDialogs)
{
    ScriptedDialogs sd;
    setDialogs(&sd);
    TForm ask;
    ask.setCaption("Close Message");
    TButton yes(&ask, "Yes");
    yes.setModalResult(mrYes);
    bool yesRan = false;
    yes.OnClick = [&](TObject *) { yesRan = true; };

    sd.modalActions.push_back([&](TForm &) { yes.Click(); });
    EXPECT_EQ(ask.ShowModal(), mrYes);
    EXPECT_TRUE(yesRan);
    EXPECT_FALSE(ask.Visible());

    sd.answers.push_back(mrNo);
    EXPECT_EQ(ask.ShowModal(), mrNo);

    EXPECT_EQ(ask.ShowModal(), mrNone);  // unanswered: the window is just shown
    EXPECT_TRUE(ask.Visible());
    ASSERT_EQ(sd.shown.size(), 3u);
    EXPECT_EQ(sd.shown[0].kind, "ShowModal");
    EXPECT_EQ(sd.shown[0].text, "Close Message");
    setDialogs(nullptr);
}

TEST(Form, WheelGoesToTheWindowWithShiftAndPosition)
{
    TForm f;
    TEdit e(&f, "e");
    f.Show();
    std::vector<std::string> ran;
    f.OnMouseWheelUp = [&](TObject *s, TShiftState sh, int, int, bool &handled) {
        ran.push_back(std::string(s == &f ? "up" : "?") + (sh.has(ssShift) ? " shift" : ""));
        handled = true;
    };
    f.OnMouseWheelDown = [&](TObject *, TShiftState, int, int, bool &) { ran.push_back("down"); };
    qvtest::wheel(e.widget(), 120, Qt::ShiftModifier);
    qvtest::wheel(f.clientWidget(), -120);
    EXPECT_EQ(ran, (std::vector<std::string>{"up shift", "down"}));
}

TEST(Form, ScaleByZoomsChildrenFontsAndClientArea)
{
    TForm f;
    f.setBounds(0, 0, 200, 100);
    TLabel l(&f, "l");
    l.setAutoSize(false);
    l.setBounds(20, 40, 60, 20);
    l.Font().setSize(10);
    f.Font().setSize(10);
    f.ScaleBy(105, 100);
    EXPECT_EQ(l.Left(), 21);
    EXPECT_EQ(l.Top(), 42);
    EXPECT_EQ(l.Width(), 63);
    EXPECT_EQ(l.Font().Size(), 11);
    EXPECT_EQ(f.ClientWidth(), 210);
    EXPECT_EQ(f.ClientHeight(), 105);
    f.ScaleBy(95, 100);
    EXPECT_EQ(f.ClientWidth(), 200);
}

TEST(Form, AlignedChildrenShareTheClientAreaAndFollowResizes)
{
    TForm f;
    TPanel top(&f, "top"), left(&f, "left");
    TMemo text(&f, "text");
    top.setHeight(30);
    left.setWidth(50);
    top.setAlign(alTop);
    left.setAlign(alLeft);
    text.setAlign(alClient);
    f.setBounds(0, 0, 300, 200);
    EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 300, 30));
    EXPECT_EQ(left.BoundsRect(), Rect(0, 30, 50, 200));
    EXPECT_EQ(text.BoundsRect(), Rect(50, 30, 300, 200));
    f.setClientWidth(400);
    EXPECT_EQ(text.BoundsRect(), Rect(50, 30, 400, 200));
    top.Hide();
    EXPECT_EQ(text.BoundsRect(), Rect(50, 0, 400, 200));
}

TEST(Form, ResizeRunsOnResizeOncePerChangeEvenHidden)
{
    TForm f;
    int resizes = 0;
    f.OnResize = [&](TObject *) { ++resizes; };
    f.setBounds(0, 0, 300, 200);
    f.setBounds(0, 0, 300, 200);
    f.setWidth(310);
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(f.ClientWidth(), 310);
    f.Show();
    EXPECT_EQ(resizes, 2);
}

TEST(Controls, FontAndColourChangesAreReadBackAndReachTheWidget)
{
    TForm f;
    TLabel l(&f, "l");
    l.setCaption("Fast");
    EXPECT_EQ(l.Font().Color(), clWindowText);
    l.Font().setColor(clRed);
    l.Font().setStyle({fsBold, fsUnderline});
    EXPECT_EQ(l.Font().Color(), clRed);
    EXPECT_TRUE(l.Font().Style().has(fsBold));
    EXPECT_TRUE(l.widget()->font().bold());
    EXPECT_TRUE(l.widget()->font().underline());
    l.widget()->ensurePolished();  // own colours reach a widget when it is polished
    EXPECT_TRUE(l.widget()->styleSheet().contains("#ff0000"));
    l.setColor(clYellow);
    EXPECT_EQ(l.Color(), clYellow);
    EXPECT_TRUE(l.widget()->styleSheet().contains("#ffff00"));
    // Auto-sized labels follow their caption.
    int w1 = l.Width();
    l.setCaption("Fast and longer");
    EXPECT_GT(l.Width(), w1);
    l.setTag(7);
    EXPECT_EQ(l.Tag(), 7);
    l.setHint("tip");
    EXPECT_EQ(l.Hint(), "tip");

    // A window's colour fills its client area; a panel's its own.
    f.setBounds(0, 0, 100, 100);
    f.setColor(clNavy);
    TPanel p(&f, "p");
    p.setBounds(50, 50, 40, 40);
    p.setBevelOuter(bvNone);
    p.setColor(clMaroon);
    QImage img = grabForm(f);
    EXPECT_EQ(fromQColor(img.pixelColor(5, 95)), clNavy);
    EXPECT_EQ(fromQColor(img.pixelColor(70, 70)), clMaroon);
}

// Controls that follow their window's font show it whatever the order of the changes: set before
// they exist (a window's font is often set in two steps, family then size), or changed after.
// Auto-sized labels measure their caption in the font they show.
TEST(Controls, ChildrenShowTheirWindowsFontAcrossChanges)
{
    // Under a skin, as the program runs: Qt passes fonts down differently then.
    const QString oldSheet = qApp->styleSheet();
    qApp->setStyleSheet("QWidget { color: #202020; }");
    struct Restore {
        QString sheet;
        ~Restore() { qApp->setStyleSheet(sheet); }
    } restore{oldSheet};
    TForm f;
    f.Font().setName("MS Sans Serif");  // family first, then size, as the windows set theirs
    f.Font().setHeight(-19);
    TLabel l(&f, "l");
    l.setCaption("Measured caption");
    TPanel p(&f, "p");
    TLabel inner(&p, "inner");
    inner.setCaption("Inner");
    TEdit e(&f, "e");
    TCheckBox c(&f, "c");
    c.setCaption("Box");
    auto check = [&](int points) {
        for (TControl *ctl : std::initializer_list<TControl *>{&l, &p, &inner, &e, &c}) {
            SCOPED_TRACE(ctl->Name() + " at " + std::to_string(points) + " points");
            EXPECT_EQ(ctl->Font().Size(), points);
            EXPECT_EQ(ctl->widget()->font().pointSize(), points);
            EXPECT_EQ(ctl->widget()->font().family(), "MS Sans Serif");
        }
        for (TLabel *lab : {&l, &inner}) {
            const QFontMetrics fm(lab->widget()->font());
            EXPECT_EQ(lab->Width(), fm.horizontalAdvance(QString::fromStdString(lab->Caption())));
            EXPECT_EQ(lab->Height(), fm.height());
        }
    };
    check(14);
    f.Font().setSize(10);
    check(10);
    f.Font().setSize(14);  // back to a font measured before
    check(14);
    // A control with a font of its own keeps it when the window's changes.
    l.Font().setStyle({fsBold});
    f.Font().setSize(11);
    EXPECT_TRUE(l.widget()->font().bold());
    EXPECT_EQ(l.widget()->font().pointSize(), 14);
    EXPECT_EQ(inner.widget()->font().pointSize(), 11);
}

// A widget's control is found from the widget and from the widgets inside it, and no longer once
// the control and its widget are gone: a widget made later belongs to the control it sits in.
TEST(Controls, WidgetsLeadToTheirControlWhileItExists)
{
    TForm f;
    auto *combo = new TComboBox(&f, "combo");
    combo->setStyle(csDropDown);
    combo->widget()->ensurePolished();  // a box gets its edit field when first polished
    auto *edit = combo->widget()->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(controlOf(edit), combo);
    EXPECT_EQ(controlOf(combo->widget()), combo);
    EXPECT_EQ(controlOf(f.clientWidget()), &f);
    QPointer<QWidget> outer = combo->widget();
    delete combo;
    EXPECT_TRUE(outer.isNull());
    // Widgets deleted by their parent widget, not by their control, leave no owner behind either.
    auto *panel = new TPanel(&f, "panel");
    auto *inner = new TLabel(panel, "inner");
    (void)inner;
    std::vector<QWidget *> made;
    for (int i = 0; i < 50; ++i) {
        auto *w = new QWidget(f.clientWidget());
        EXPECT_EQ(controlOf(w), &f);
        made.push_back(w);
    }
    for (QWidget *w : made)
        delete w;
    delete panel;
    // Freed widgets' places are handed out again, latest first.
    std::vector<QLabel *> later;
    for (int i = 0; i < 50; ++i)
        later.push_back(new QLabel(f.clientWidget()));
    for (QLabel *w : later)
        EXPECT_EQ(controlOf(w), &f);
    for (QLabel *w : later)
        delete w;
}

// Own colours given to controls of a window not yet shown reach them when the window is first
// shown: the last colours set, also for a control moved to another window meanwhile, the same as
// on controls made in a window on screen; none are left behind on a control gone before.
TEST(Controls, OwnColoursSetWhileHiddenShowAsOnScreen)
{
    using Make = std::function<TControl *(TControl *)>;
    const struct {
        const char *name;
        Make make;
    } kinds[] = {
        {"label", [](TControl *p) -> TControl * { return new TLabel(p, "l"); }},
        {"button", [](TControl *p) -> TControl * { return new TButton(p, "b"); }},
        {"check box", [](TControl *p) -> TControl * { return new TCheckBox(p, "c"); }},
        {"edit", [](TControl *p) -> TControl * { return new TEdit(p, "e"); }},
        {"spin edit", [](TControl *p) -> TControl * { return new TSpinEdit(p, "s"); }},
        {"list box", [](TControl *p) -> TControl * { return new TListBox(p, "x"); }},
        {"combo box", [](TControl *p) -> TControl * { return new TComboBox(p, "o"); }},
    };
    auto paint = [](TControl &c, bool moved, TControl *elsewhere) {
        c.setColor(clYellow);
        c.Font().setColor(clRed);
        c.setColor(clAqua);  // the last colour counts
        if (moved)
            c.setParent(elsewhere);
        c.Font().setColor(clBlue);
    };
    for (const auto &k : kinds)
        for (bool moved : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (moved ? ", moved" : ""));
            TForm onScreen, onScreen2, hidden, hidden2;
            onScreen.Show();
            onScreen2.Show();
            std::unique_ptr<TControl> early(k.make(&onScreen)), later(k.make(&hidden));
            {
                std::unique_ptr<TControl> gone(k.make(&hidden));
                gone->setColor(clLime);
            }
            paint(*early, moved, &onScreen2);
            paint(*later, moved, &hidden2);
            if (!moved)  // a control moved into a window is polished there as it is shown with it
                EXPECT_TRUE(later->widget()->styleSheet().isEmpty()) << "no restyling before the window is shown";
            hidden.Show();
            hidden2.Show();
            ASSERT_TRUE(later->widget()->testAttribute(Qt::WA_WState_Polished));
            EXPECT_FALSE(later->widget()->styleSheet().isEmpty());
            auto samePalette = [&] {
                for (auto role : {QPalette::Window, QPalette::Base, QPalette::WindowText, QPalette::Text,
                                  QPalette::Button, QPalette::ButtonText})
                    EXPECT_EQ(later->widget()->palette().color(role), early->widget()->palette().color(role))
                        << role;
            };
            samePalette();
            // Changes after the show go straight to the widget.
            for (TControl *c : {early.get(), later.get()}) {
                c->setColor(clWhite);
                c->Font().setColor(clGreen);
            }
            samePalette();
        }
}
