// Dialog and clipboard services, timers, skins, the application object.
#include "Helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QToolTip>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

TEST(Dialogs, ScriptedAnswersAndRecordsAndDefaults)
{
    ScriptedDialogs sd;
    setDialogs(&sd);
    sd.answers = {mrNo};
    EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
    // Empty queue: OK, then Yes, then Cancel, in that preference.
    EXPECT_EQ(MessageDlg("a", mtInformation, mbOKCancel), mrOk);
    EXPECT_EQ(MessageDlg("b", mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("c", mtWarning, TMsgDlgButtons{mbCancel, mbNo}), mrCancel);
    ShowMessage("done");
    EXPECT_EQ(Application.MessageBox("Quit?", "Q", MB_YESNO), IDYES);
    EXPECT_EQ(sd.messages, (std::vector<std::string>{"Save changes?", "a", "b", "c", "done", "Quit?"}));
    EXPECT_EQ(sd.shown[0].type, mtConfirmation);
    EXPECT_EQ(sd.shown[0].buttons, mbYesNoCancel);

    std::string v = "old";
    sd.inputs = {{true, "12"}, {false, "ignored"}};
    EXPECT_TRUE(InputQuery("Cap", "Prompt", v));
    EXPECT_EQ(v, "12");
    EXPECT_FALSE(InputQuery("Cap", "Prompt", v));
    EXPECT_EQ(v, "12");
    EXPECT_EQ(InputBox("Cap", "Prompt", "def"), "def");  // nothing queued: cancelled

    FileDialogSpec spec{"Save Song", "Song files (*.sng)|*.sng", "sng", "", "", 1};
    sd.files = {"/tmp/a", "", "/tmp/b.txt"};
    std::string path;
    EXPECT_TRUE(dialogs().SaveFile(spec, path));
    EXPECT_EQ(path, "/tmp/a.sng");  // the default extension is added
    EXPECT_FALSE(dialogs().OpenFile(spec, path));
    EXPECT_TRUE(dialogs().OpenFile(spec, path));
    EXPECT_EQ(path, "/tmp/b.txt");
    EXPECT_FALSE(dialogs().OpenFile(spec, path));
    EXPECT_EQ(sd.fileSpecs.size(), 4u);
    setDialogs(nullptr);
}

TEST(Dialogs, QueuedMessagesWaitForTheCurrentEventOnTheRealService)
{
    // A dialog service that records what the real one would show, keeping the real queueing.
    struct Recording : Dialogs {
        std::vector<std::string> shown;
        void ShowMessage(const std::string &m) override { shown.push_back(m); }
    } rec;
    setDialogs(&rec);
    dialogs().queueMessage("Midi out error");
    EXPECT_TRUE(rec.shown.empty());  // not inside the tick that queued it
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.shown, (std::vector<std::string>{"Midi out error"}));
    setDialogs(nullptr);

    ScriptedDialogs sd;
    setDialogs(&sd);
    dialogs().queueMessage("later");
    EXPECT_EQ(sd.shown.back().kind, "queueMessage");
    EXPECT_EQ(sd.messages, (std::vector<std::string>{"later"}));
    setDialogs(nullptr);
}

TEST(Clipboard, MemoryClipboardStandsInForTheSystemOne)
{
    MemoryClipboard mem;
    setClipboard(&mem);
    TForm f;
    TEdit e(&f, "e");
    e.setText("Cmaj7");
    e.SelectAll();
    e.CopyToClipboard();
    EXPECT_EQ(clipboard().AsText(), "Cmaj7");
    clipboard().setAsText("Dm");
    e.setText("");
    e.PasteFromClipboard();
    EXPECT_EQ(e.Text(), "Dm");
    setClipboard(nullptr);
}

TEST(Timer, IntervalIsClampedAndTheHandlerRuns)
{
    TTimer t;
    int ticks = 0;
    t.OnTimer = [&](TObject *s) {
        EXPECT_EQ(s, &t);
        ++ticks;
    };
    EXPECT_TRUE(t.Enabled());  // on from creation, as the original
    struct Case {
        unsigned set, expect;
    } cases[] = {{22, 22}, {0, 1}, {1, 1}, {1000, 1000}};
    for (const Case &c : cases) {
        t.setInterval(c.set);
        EXPECT_EQ(t.Interval(), c.expect);
    }
    t.setEnabled(false);
    EXPECT_FALSE(t.running());
    t.fire();  // what one tick does
    EXPECT_EQ(ticks, 1);

    // One real short tick.
    t.setInterval(5);
    t.setEnabled(true);
    EXPECT_TRUE(t.running());
    QElapsedTimer clock;
    clock.start();
    while (ticks < 2 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(ticks, 2);
    t.setEnabled(false);
}

TEST(Skins, MissingFileKeepsTheDefaultLookExistingOneApplies)
{
    TsSkinManager sm;
    sm.setSkinDirectory(QV_SOURCE_DIR "/Skins");
    sm.setSkinName("No Such Skin");
    sm.setActive(true);
    EXPECT_TRUE(sm.Active());
    EXPECT_FALSE(sm.SkinLoaded());
    EXPECT_TRUE(skinSheetInForce().isEmpty());

    sm.setSkinName("Fluent Night");
    EXPECT_TRUE(sm.SkinLoaded());
    EXPECT_FALSE(skinSheetInForce().isEmpty());
    // A program-set colour still wins over the skin.
    TForm f;
    TLabel l(&f, "l");
    l.Font().setColor(clRed);
    f.Show();
    EXPECT_EQ(l.widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    sm.setSkinName("DeepPurple");
    EXPECT_TRUE(sm.SkinLoaded());
    sm.setActive(false);
    EXPECT_FALSE(sm.SkinLoaded());
    EXPECT_TRUE(skinSheetInForce().isEmpty());
}

namespace {

// A skin manager over the shipped skins that puts the default look back when done.
struct SkinInForce {
    TsSkinManager sm;
    SkinInForce() { sm.setSkinDirectory(QV_SOURCE_DIR "/Skins"); }
    ~SkinInForce() { sm.setActive(false); }
    void use(const std::string &name)
    {
        sm.setSkinName(name);
        sm.setActive(true);
        ASSERT_TRUE(sm.SkinLoaded()) << name;
    }
};

QColor textColourOf(TControl &c)
{
    c.widget()->ensurePolished();
    return c.widget()->palette().color(QPalette::WindowText);
}

// A small window with what the program's windows are made of, in its own colour and in the
// programs' own font set before the controls are made: an auto-sized caption, a spin edit (its inner edit follows the
// control's font), a check box, a combo box, and a caption inside a group.
struct SampleWindow {
    TForm form;
    std::unique_ptr<TLabel> label;
    std::unique_ptr<TSpinEdit> spin;
    std::unique_ptr<TCheckBox> box;
    std::unique_ptr<TComboBox> combo;
    std::unique_ptr<TGroupBox> group;
    std::unique_ptr<TLabel> inner;
    // `skinFirst`: the window carries the skin before anything is put in it.
    explicit SampleWindow(bool skinFirst)
    {
        if (skinFirst)
            dressWindowOf(form.widget());
        form.setBounds(0, 0, 260, 160);
        form.setColor(cl3DLight);
        form.Font().setName("MS Sans Serif");
        form.Font().setHeight(-11);
        label = std::make_unique<TLabel>(&form, "label");
        label->setCaption("Counter On");
        label->setBounds(8, 8, 60, 16);
        spin = std::make_unique<TSpinEdit>(&form, "spin");
        spin->setBounds(90, 6, 40, 22);
        box = std::make_unique<TCheckBox>(&form, "box");
        box->setCaption("Stay At/Slice");
        box->setBounds(8, 40, 110, 20);
        combo = std::make_unique<TComboBox>(&form, "combo");
        combo->setBounds(130, 40, 100, 21);
        combo->Items().Add("Major");
        combo->setItemIndex(0);
        group = std::make_unique<TGroupBox>(&form, "group");
        group->setCaption("Sections");
        group->setBounds(8, 70, 200, 60);
        inner = std::make_unique<TLabel>(group.get(), "inner");
        inner->setCaption("Step Pause");
        inner->setBounds(10, 24, 80, 16);
    }
};

}  // namespace

// The skin sits on each window: one made while it was in force takes it when shown, one shown
// and hidden again follows every later change, one first shown after a change shows the new one.
TEST(Skins, EveryWindowShownOrNotEndsInTheSkinInForce)
{
    const QColor air(0x10, 0x14, 0x18), night(0xe6, 0xe6, 0xe6);
    SkinInForce skin;
    skin.use("Air");
    TForm seen, later;
    TLabel seenLabel(&seen, "seenLabel"), laterLabel(&later, "laterLabel");
    seen.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(textColourOf(seenLabel), air);
    seen.Hide();

    skin.use("Fluent Night");
    EXPECT_EQ(textColourOf(seenLabel), night) << "a hidden window keeps an old skin";
    later.Show();
    EXPECT_EQ(textColourOf(laterLabel), night) << "a window first shown after a change";
    seen.Show();
    EXPECT_EQ(textColourOf(seenLabel), night);

    skin.sm.setActive(false);
    const QColor plain = QApplication::palette().color(QPalette::WindowText);
    EXPECT_EQ(textColourOf(seenLabel), plain);
    EXPECT_EQ(textColourOf(laterLabel), plain);
}

// A window's own colour and a control's own colour still win over the skin on the window.
TEST(Skins, OwnColoursWinOverTheSkinOnTheirWindow)
{
    SkinInForce skin;
    skin.use("Air");
    TForm f;
    f.setColor(clRed);
    TLabel l(&f, "l");
    l.Font().setColor(clBlue);
    f.Show();
    QCoreApplication::processEvents();
    f.widget()->ensurePolished();
    EXPECT_EQ(f.widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(textColourOf(l), QColor(0, 0, 255));
    // The colour set again after the skin changed keeps winning; the skin stays on the window.
    skin.use("Fluent Night");
    f.setColor(clLime);
    EXPECT_EQ(f.widget()->palette().color(QPalette::Window), QColor(0, 255, 0));
    TLabel plain(&f, "plain");
    plain.widget()->show();
    EXPECT_EQ(textColourOf(plain), QColor(0xe6, 0xe6, 0xe6));
}

// A window made while the skin is in force but skinned only when first shown looks exactly like
// one that carried the skin from the start: same fonts and sizes, same pixels.
TEST(Skins, AWindowSkinnedWhenShownLooksLikeOneMadeUnderTheSkin)
{
    for (const char *name : {"Air", "Fluent Night"}) {
        SCOPED_TRACE(name);
        SkinInForce skin;
        skin.use(name);
        SampleWindow under(true), later(false);
        QCoreApplication::processEvents();  // Qt polishes new widgets here, shown or not
        under.form.Show();
        later.form.Show();
        QCoreApplication::processEvents();
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();  // no text cursor in either
        const QImage want = under.form.widget()->grab().toImage();
        const QImage got = later.form.widget()->grab().toImage();
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "the window differs from one made under the skin";
        for (auto [g, w] : {std::pair<TControl *, TControl *>{later.label.get(), under.label.get()},
                            {later.inner.get(), under.inner.get()}}) {
            EXPECT_EQ(g->widget()->font().toString().toStdString(), w->widget()->font().toString().toStdString()) << g->Name();
            EXPECT_EQ(g->widget()->size(), w->widget()->size()) << g->Name();
        }
        auto *edit = later.spin->widget()->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->font().toString().toStdString(),
                  under.spin->widget()->findChild<QLineEdit *>()->font().toString().toStdString());
    }
}

// A spin edit's text is drawn in the control's font, as an edit's is, with or without a skin.
TEST(Skins, SpinEditsShowTheirTextInTheControlsFont)
{
    for (const char *name : {"", "Air", "Fluent Night"})
        for (bool own : {false, true}) {
            SCOPED_TRACE(std::string(name) + (own ? ", own font" : ""));
            SkinInForce skin;
            if (*name)
                skin.use(name);
            TForm f;
            f.Font().setName("MS Sans Serif");
            f.Font().setHeight(-11);
            TSpinEdit spin(&f, "spin");
            TEdit edit(&f, "edit");
            edit.setTop(30);
            if (own)
                for (TControl *c : std::initializer_list<TControl *>{&spin, &edit}) {
                    c->Font().setSize(14);
                    c->Font().setStyle({fsBold});
                }
            f.Show();
            QCoreApplication::processEvents();
            auto *inner = spin.widget()->findChild<QLineEdit *>();
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->font().toString().toStdString(), edit.widget()->font().toString().toStdString());
            EXPECT_EQ(inner->font().pointSize(), own ? 14 : 8);
        }
}

// A hidden window measured (a caption fitted to its control) is measured in its skin.
TEST(Skins, AHiddenWindowIsMeasuredInItsSkin)
{
    SkinInForce skin;
    skin.use("Air");
    SampleWindow shown(false), hidden(false);
    shown.form.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(hidden.box->CaptionFitWidth(), shown.box->CaptionFitWidth());
    EXPECT_FALSE(hidden.form.Showing());
}

// A skin put in force stepwise (the clock runs) reaches the windows on screen a few blocks per
// step; a window seen before and hidden takes it when it is shown or measured again, not in a step (its
// restyle would hold the clock as long as one on screen). A paint or a new control meanwhile does
// not pull a window ahead of its turn; every window ends in the new skin.
TEST(Skins, StepwiseChangeRestylesAFewBlocksPerStep)
{
    const QColor air(0x10, 0x14, 0x18), night(0xe6, 0xe6, 0xe6);
    SkinInForce skin;
    skin.use("Air");
    TForm a, b, c, hidden;
    std::vector<TForm *> shown = {&a, &b, &c};
    std::vector<std::unique_ptr<TLabel>> labels;
    for (TForm *f : {&a, &b, &c, &hidden}) {
        labels.push_back(std::make_unique<TLabel>(f, "l"));
        f->Show();
    }
    hidden.Hide();
    QCoreApplication::processEvents();
    auto dressed = [&](TForm *f) { return carriesSkinInForce(f->widget()); };
    auto count = [&](const std::vector<TForm *> &fs) {
        return int(std::count_if(fs.begin(), fs.end(), [&](TForm *f) { return dressed(f); }));
    };
    const std::vector<TForm *> all = {&a, &b, &c, &hidden};

    skin.sm.setStepwise(true);
    skin.use("Fluent Night");
    EXPECT_EQ(count(all), 0);
    EXPECT_EQ(windowsAwaitingRestyle(), 3);
    a.widget()->repaint();
    TLabel added(&b, "added");
    added.widget()->show();
    added.widget()->ensurePolished();
    EXPECT_EQ(count(all), 0) << "a paint or a new control pulled its window ahead";

    // A step restyles blocks of the waiting windows and draws them, within its budget: at the
    // least budget one block, here one window (a label each; the new label took it already).
    const long long budget = setRestyleBudget(0);
    int steps = 0;
    while (count(shown) < 3 && steps < 100) {
        const int before = count(shown);
        ASSERT_TRUE(restyleStep());
        ++steps;
        EXPECT_EQ(count(shown) - before, 1) << "step " << steps;
    }
    setRestyleBudget(budget);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(windowsAwaitingRestyle(), 0);
    EXPECT_FALSE(restyleStep());
    EXPECT_FALSE(dressed(&hidden)) << "a hidden window restyled in a step";
    EXPECT_TRUE(takesSkinWhenShown(hidden.widget()));
    hidden.Show();
    EXPECT_TRUE(dressed(&hidden)) << "shown again in the old skin";
    for (auto &l : labels)
        EXPECT_EQ(textColourOf(*l), night);
    EXPECT_EQ(textColourOf(added), night);

    // Left to the event loop, the steps run by themselves.
    hidden.Hide();
    skin.use("Air");
    EXPECT_EQ(count(all), 0);
    for (int i = 0; i < 1000 && windowsAwaitingRestyle() > 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(count(shown), 3);
    EXPECT_EQ(textColourOf(*labels[0]), air);
    EXPECT_FALSE(restyleStep());
    hidden.Show();
    EXPECT_EQ(textColourOf(*labels[3]), air);
    hidden.Hide();

    // Not stepwise: every window at once, as before.
    skin.sm.setStepwise(false);
    skin.use("Fluent Night");
    EXPECT_EQ(count(all), 4);
    EXPECT_EQ(windowsAwaitingRestyle(), 0);
}

namespace {
// A hidden window of five blocks: four labels, then a group of `checkBoxes` check boxes.
struct LabelsThenGroup {
    explicit LabelsThenGroup(int checkBoxes)
    {
        for (int i = 0; i < 4; ++i)
            labels.push_back(std::make_unique<TLabel>(&form, "label" + std::to_string(i)));
        group = std::make_unique<TGroupBox>(&form, "group");
        for (int i = 0; i < checkBoxes; ++i)
            boxes.push_back(std::make_unique<TCheckBox>(group.get(), "box" + std::to_string(i)));
    }
    TForm form;
    std::vector<std::unique_ptr<TLabel>> labels;
    std::unique_ptr<TGroupBox> group;
    std::vector<std::unique_ptr<TCheckBox>> boxes;
};
}  // namespace

// The work start-up leaves for later gives a window never shown the skin a block at a time (a
// whole window in one step holds the clock's tick for as long as restyling all its controls),
// and while a clock runs it leaves a window whose next block is large to the clock's stop.
TEST(Skins, IdleWorkSkinsAHiddenWindowABlockPerStepAndWaitsForTheClockOnALargeBlock)
{
    SkinInForce skin;
    skin.use("Air");
    LabelsThenGroup window(60);  // its group: the last block, too large to restyle between two ticks
    TForm &hidden = window.form;
    const auto &labels = window.labels;
    const auto &boxes = window.boxes;
    std::vector<std::string> steps;
    watchDeferredSteps([&](const char *what, const QWidget *w, long long) {
        if (w == hidden.widget())
            steps.emplace_back(what);
    });
    bool clockRuns = false;
    holdHiddenRestyleWhile([&] { return clockRuns; });
    auto idle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (deferredWorkLeft() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    finishDeferredWhenIdle();
    idle(5000);
    ASSERT_FALSE(deferredWorkLeft());
    EXPECT_TRUE(carriesSkinInForce(hidden.widget()));
    EXPECT_TRUE(hidden.widget()->testAttribute(Qt::WA_WState_Polished));
    // Its ground and own look, a block per label and the group, then its own record.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "skin"), 7);

    clockRuns = true;
    steps.clear();
    skin.use("Fluent Night");
    idle(300);
    EXPECT_TRUE(deferredWorkLeft());
    EXPECT_FALSE(carriesSkinInForce(hidden.widget())) << "the large block restyled while the clock ran";
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "skin"), 5) << "the ground and the small blocks go on";
    EXPECT_EQ(textColourOf(*labels[0]), QColor(0xe6, 0xe6, 0xe6));
    clockRuns = false;
    idle(5000);
    EXPECT_FALSE(deferredWorkLeft());
    EXPECT_TRUE(carriesSkinInForce(hidden.widget())) << "the clock stopped, the window still waits";
    for (auto &l : labels)
        EXPECT_EQ(textColourOf(*l), QColor(0xe6, 0xe6, 0xe6));
    EXPECT_EQ(textColourOf(*boxes[0]), QColor(0xe6, 0xe6, 0xe6));
    holdHiddenRestyleWhile(nullptr);
    watchDeferredSteps(nullptr);
}

// A skin change that shows a window never shown, while a clock runs, makes it ready in steps
// first (its blocks take the skin one at a time, its controls are polished a few at a time) and
// then shows it, its blocks drawn a few per step; dressed, polished and drawn whole in one step
// it would hold the clock's tick for as long as all that takes. A window closed meanwhile stays
// closed.
TEST(Skins, AWindowNeverShownThatAChangeShowsIsMadeReadyInStepsFirst)
{
    SkinInForce skin;
    skin.use("Air");
    skin.sm.setStepwise(true);
    TForm fresh, closed;
    std::vector<std::unique_ptr<TLabel>> labels;
    std::vector<std::unique_ptr<TGroupBox>> groups;
    std::vector<std::unique_ptr<TCheckBox>> boxes;
    for (TForm *f : {&fresh, &closed}) {
        for (int i = 0; i < 4; ++i)
            labels.push_back(std::make_unique<TLabel>(f, "label" + std::to_string(i)));
        groups.push_back(std::make_unique<TGroupBox>(f, "group"));
        for (int i = 0; i < 30; ++i)
            boxes.push_back(std::make_unique<TCheckBox>(groups.back().get(), "box" + std::to_string(i)));
    }
    const long long budget = setRestyleBudget(0);
    struct Case {
        TForm *form;
        bool closeMidway;
    };
    for (const Case &c : {Case{&fresh, false}, Case{&closed, true}}) {
        SCOPED_TRACE(c.closeMidway ? "closed midway" : "shown");
        TForm *f = c.form;
        skin.use(c.closeMidway ? "Air" : "Fluent Night");
        skinChangeLater([f] { f->Show(); });
        ASSERT_FALSE(f->widget()->testAttribute(Qt::WA_WState_Polished));
        int steps = 0;
        while (!f->widget()->isVisible() && restyleStep() && steps < 1000) {
            ++steps;
            if (c.closeMidway && steps == 2)
                f->Close();
        }
        if (c.closeMidway) {
            EXPECT_FALSE(f->widget()->isVisible()) << "closed during the change, shown again by it";
            EXPECT_EQ(skinChangeUnderWay(), 0);
            continue;
        }
        EXPECT_TRUE(f->widget()->isVisible());
        // Its ground, four labels and the group one per step, and its controls polished one per
        // step, before it shows.
        EXPECT_GT(steps, 30) << "the window was made ready in one step";
        while (restyleStep() && steps < 2000)
            ++steps;
        for (QWidget *b : f->widget()->findChildren<QWidget *>())
            EXPECT_TRUE(b->updatesEnabled()) << "a block left undrawn";
        EXPECT_EQ(textColourOf(*labels[0]), QColor(0xe6, 0xe6, 0xe6));
        EXPECT_EQ(textColourOf(*boxes[0]), QColor(0xe6, 0xe6, 0xe6));
    }
    setRestyleBudget(budget);
    closed.Show();
    EXPECT_EQ(textColourOf(*labels[4]), QColor(0x10, 0x14, 0x18));
}

namespace {
// The start-up's leftover work, run to its end: it skins and polishes the windows never shown.
void finishDeferredWork()
{
    finishDeferredWhenIdle();
    QElapsedTimer t;
    t.start();
    while (deferredWorkLeft() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
}  // namespace

// A window the start-up's leftover work polished in the old skin, which a change then shows while
// a clock runs, takes the new skin in steps too before it shows: its show handler measuring its
// controls would otherwise restyle every block of it in the one step that shows it.
TEST(Skins, AWindowPolishedHiddenThatAChangeShowsTakesTheSkinInStepsFirst)
{
    SkinInForce skin;
    skin.use("Air");
    LabelsThenGroup window(30);
    TForm &f = window.form;
    const auto &labels = window.labels;
    const auto &boxes = window.boxes;
    finishDeferredWork();
    ASSERT_TRUE(f.widget()->testAttribute(Qt::WA_WState_Polished));
    ASSERT_TRUE(carriesSkinInForce(f.widget()));

    bool skinnedAtShow = false;
    f.OnShow = [&](TObject *) { skinnedAtShow = carriesSkinInForce(f.widget()); };
    skin.sm.setStepwise(true);
    skin.use("Fluent Night");
    const long long budget = setRestyleBudget(0);
    skinChangeLater([&f] { f.Show(); });
    int steps = 0;
    while (!f.widget()->isVisible() && restyleStep() && steps < 1000)
        ++steps;
    while (restyleStep() && steps < 2000)
        ++steps;
    setRestyleBudget(budget);
    EXPECT_TRUE(f.widget()->isVisible());
    EXPECT_TRUE(skinnedAtShow) << "shown in the old skin: its show restyles it whole";
    EXPECT_EQ(textColourOf(*labels[0]), QColor(0xe6, 0xe6, 0xe6));
    EXPECT_EQ(textColourOf(*boxes[0]), QColor(0xe6, 0xe6, 0xe6));
    f.Hide();
}

// A window a stepwise change shows after making it ready in steps (never shown, or polished
// hidden in the old skin) is drawn a few blocks per step once shown; when the change is done,
// every block of it is drawn, also when a piece of the change comes after the show: a step says
// there is no more only when no window holds a block undrawn. Stepped by hand and by the event
// loop (as while a clock runs).
TEST(Skins, AWindowAChangeMakesReadyAndShowsHasEveryBlockDrawnWhenTheChangeIsDone)
{
    const struct {
        bool polishedBefore, byEventLoop;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.polishedBefore ? "polished hidden" : "never shown") +
                     (c.byEventLoop ? ", by the event loop" : ", by hand"));
        SkinInForce skin;
        skin.use("Air");
        LabelsThenGroup window(30);
        TForm &f = window.form;
        if (c.polishedBefore)
            finishDeferredWork();
        ASSERT_EQ(f.widget()->testAttribute(Qt::WA_WState_Polished), c.polishedBefore);
        skin.sm.setStepwise(true);
        skin.use("Fluent Night");
        const long long budget = setRestyleBudget(0);
        bool lastPiece = false;
        skinChangeLater([&f] { f.Show(); });
        skinChangeLater([&lastPiece] { lastPiece = true; });  // as the label colour after the windows
        int steps = 0;
        if (c.byEventLoop) {
            for (; (windowsAwaitingRestyle() > 0 || skinChangeUnderWay()) && steps < 5000; ++steps)
                QCoreApplication::processEvents();
        } else {
            for (; windowsAwaitingRestyle() > 0 && steps < 5000; ++steps)
                if (!restyleStep()) {
                    ADD_FAILURE() << "step " << steps << " said no more with work left";
                    break;
                }
        }
        setRestyleBudget(budget);
        skin.sm.setStepwise(false);
        EXPECT_TRUE(lastPiece);
        EXPECT_TRUE(f.widget()->isVisible());
        const QList<QWidget *> all = f.widget()->findChildren<QWidget *>();
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](QWidget *w) { return !w->updatesEnabled(); }), 0)
            << "widgets of the shown window left undrawn";
        EXPECT_EQ(textColourOf(*window.boxes[0]), QColor(0xe6, 0xe6, 0xe6));
        f.Hide();
    }
}

namespace {
// Every widget of a window on screen, in the order they were made (a hidden drop-down is laid
// out and restyled anew when it opens).
std::vector<QWidget *> widgetsOf(TForm &f)
{
    std::vector<QWidget *> all{f.widget()};
    for (QWidget *w : f.widget()->findChildren<QWidget *>())
        if (w->isVisible())
            all.push_back(w);
    return all;
}
}  // namespace

// A skin spread over a window on screen block by block, at the least budget one block per step,
// leaves the window as one shown fresh in that skin: the same sheets, palettes, fonts and pixels.
// Between two skins, from the default look and back to it.
TEST(Skins, AWindowRestyledBlockByBlockLooksLikeOneShownFreshInTheSkin)
{
    const struct {
        const char *from, *to;
    } cases[] = {{"Fluent Night", "Air"}, {"", "Fluent Night"}, {"Air", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        SkinInForce skin;
        if (*c.from)
            skin.use(c.from);
        SampleWindow changed(false);
        changed.form.Show();
        QCoreApplication::processEvents();
        changed.label->Font().setColor(clRed);  // an own look on a block
        changed.inner->Font().setColor(clBlue); // and on a control inside one

        skin.sm.setStepwise(true);
        const long long budget = setRestyleBudget(0);
        if (*c.to)
            skin.use(c.to);
        else
            skin.sm.setActive(false);
        QWidget *client = changed.label->widget()->parentWidget();
        auto sheets = [&] {
            std::vector<QString> v;
            for (QObject *o : client->children())
                if (o->isWidgetType())
                    v.push_back(static_cast<QWidget *>(o)->styleSheet());
            return v;
        };
        int steps = 0;
        for (std::vector<QString> before = sheets(); windowsAwaitingRestyle() > 0 && steps < 100; ++steps) {
            ASSERT_TRUE(restyleStep());
            const std::vector<QString> after = sheets();
            int restyled = 0;
            for (size_t i = 0; i < after.size(); ++i)
                restyled += after[i] != before[i];
            EXPECT_LE(restyled, 1) << "blocks restyled in step " << steps;
            before = after;
        }
        setRestyleBudget(budget);
        skin.sm.setStepwise(false);
        EXPECT_GE(steps, 5) << "the window took the skin in fewer steps than it has blocks";
        EXPECT_EQ(windowsAwaitingRestyle(), 0);

        SampleWindow fresh(false);
        fresh.label->Font().setColor(clRed);
        fresh.inner->Font().setColor(clBlue);
        fresh.form.Show();
        QCoreApplication::processEvents();
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        const std::vector<QWidget *> got = widgetsOf(changed.form), want = widgetsOf(fresh.form);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(std::string(got[i]->metaObject()->className()) + " " + got[i]->objectName().toStdString());
            static const QRegularExpression id(QStringLiteral("qvid=\"\\d+\""));
            EXPECT_EQ(QString(got[i]->styleSheet()).replace(id, "qvid").toStdString(),
                      QString(want[i]->styleSheet()).replace(id, "qvid").toStdString());
            EXPECT_TRUE(got[i]->palette() == want[i]->palette());
            EXPECT_EQ(got[i]->font().toString().toStdString(), want[i]->font().toString().toStdString());
            EXPECT_EQ(got[i]->geometry(), want[i]->geometry());
        }
        const QImage a = changed.form.widget()->grab().toImage(), b = fresh.form.widget()->grab().toImage();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "the window differs from one shown fresh in the skin";
        EXPECT_EQ(textColourOf(*changed.label), QColor(255, 0, 0)) << "an own colour lost to the skin";
        EXPECT_EQ(textColourOf(*changed.inner), QColor(0, 0, 255));
    }
}

// A tool tip over a control takes the skin of the control's window.
TEST(Skins, ToolTipsShowTheSkin)
{
    SkinInForce skin;
    skin.use("Fluent Night");
    TForm f;
    TButton b(&f, "b");
    b.setCaption("Play");
    f.Show();
    QCoreApplication::processEvents();
    QToolTip::showText(b.widget()->mapToGlobal(QPoint(2, 2)), "Plays the list", b.widget());
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    const QImage img = tip->grab().toImage();
    QToolTip::hideText();
    // The skin's tool tip colours: a dark ground with light text, not the default pale one.
    EXPECT_EQ(img.pixelColor(img.width() / 2, 1), QColor(0x2d, 0x2d, 0x33)) << "ground";
}

TEST(Skins, EveryShippedSkinParsesAsAStyleSheet)
{
    QDir dir(QV_SOURCE_DIR "/Skins");
    QStringList files = dir.entryList({"*.qss"});
    EXPECT_GE(files.size(), 4);
    EXPECT_TRUE(files.contains("Fluent Night.qss"));
    EXPECT_TRUE(files.contains("DeepPurple.qss"));
    for (const QString &f : files) {
        QFile in(dir.filePath(f));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        EXPECT_EQ(text.count('{'), text.count('}')) << f.toStdString();
    }
}

TEST(Application, TitleAndFolder)
{
    Application.setTitle("Quorvanta Cadentor");
    EXPECT_EQ(Application.Title(), "Quorvanta Cadentor");
    Application.setHelpFile("");
    EXPECT_EQ(Application.HelpFile(), "");
    std::string dir = Application.ExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(Application.ExeName().rfind(dir, 0), 0u);
}

// An auto-sized label in a window not yet on screen works out its size only when it is needed,
// and whatever was done to it meanwhile ends in the size and place a label on screen takes at
// once: read by code, shown with its window, or grabbed while hidden.
TEST(Controls, HiddenAutoSizedLabelsEndWhereLabelsOnScreenDo)
{
    using Step = std::function<void(TLabel &, TsSkinManager &)>;
    const Step caption = [](TLabel &l, TsSkinManager &) { l.setCaption("Velocity"); };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"caption", {caption}},
        {"caption changed, two lines",
         {caption, [](TLabel &l, TsSkinManager &) { l.setCaption("Gate &Time\nand a longer second line"); }}},
        {"font changed after the caption",
         {caption, [](TLabel &l, TsSkinManager &) { l.Font().setSize(14); },
          [](TLabel &l, TsSkinManager &) { l.Font().setStyle({fsBold}); }}},
        {"right-justified and centred",
         {[](TLabel &l, TsSkinManager &) { l.setAlignment(taRightJustify); }, caption,
          [](TLabel &l, TsSkinManager &) { l.setAlignment(taCenter); },
          [](TLabel &l, TsSkinManager &) { l.setCaption("I"); }}},
        {"auto size off keeps the size last measured",
         {caption, [](TLabel &l, TsSkinManager &) { l.setAutoSize(false); },
          [](TLabel &l, TsSkinManager &) { l.setCaption("A much longer caption than before"); },
          [](TLabel &l, TsSkinManager &) { l.Font().setSize(20); }}},
        {"auto size off then on",
         {[](TLabel &l, TsSkinManager &) { l.setAutoSize(false); }, caption,
          [](TLabel &l, TsSkinManager &) { l.setAutoSize(true); }}},
        {"moved while pending",
         {caption, [](TLabel &l, TsSkinManager &) { l.setLeft(40); },
          [](TLabel &l, TsSkinManager &) { l.setTop(25); },
          [](TLabel &l, TsSkinManager &) { l.setCaption("Octave"); },
          [](TLabel &l, TsSkinManager &) { l.setLeft(7); }}},
        {"bounds given win over the caption's size until the next caption",
         {caption, [](TLabel &l, TsSkinManager &) { l.setBounds(3, 4, 90, 30); }}},
        {"bounds given then a new caption",
         {caption, [](TLabel &l, TsSkinManager &) { l.setBounds(3, 4, 90, 30); },
          [](TLabel &l, TsSkinManager &) { l.setCaption("Ch"); }}},
        {"width set after the caption", {caption, [](TLabel &l, TsSkinManager &) { l.setWidth(120); }}},
        {"word wrap", {caption, [](TLabel &l, TsSkinManager &) { l.setWidth(30); },
                       [](TLabel &l, TsSkinManager &) { l.setWordWrap(true); }}},
        {"empty caption", {caption, [](TLabel &l, TsSkinManager &) { l.setCaption(""); }}},
        {"skin switched while hidden",
         {caption, [](TLabel &, TsSkinManager &sm) { sm.setSkinName("Air"); sm.setActive(true); },
          [](TLabel &l, TsSkinManager &) { l.setCaption("Transpose"); },
          [](TLabel &, TsSkinManager &sm) { sm.setSkinName("Fluent Night"); }}},
    };
    enum How { Read, Shown, Grabbed };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TsSkinManager sm(nullptr, "sm");
        sm.setSkinDirectory(QV_SOURCE_DIR "/Skins");
        // The reference sits in a window on screen, where a label measures at once.
        TForm onScreen;
        onScreen.setBounds(0, 0, 300, 120);
        onScreen.Show();
        TLabel want(&onScreen, "want");
        want.setBounds(10, 10, 32, 13);
        TForm hidden[3];
        std::unique_ptr<TLabel> got[3];
        for (int h = Read; h <= Grabbed; ++h) {
            hidden[h].setBounds(0, 0, 300, 120);
            got[h] = std::make_unique<TLabel>(&hidden[h], "got");
            got[h]->setBounds(10, 10, 32, 13);
        }
        for (const Step &s : c.steps) {
            s(want, sm);
            for (auto &g : got)
                s(*g, sm);
        }
        const QRect wantRect = want.widget()->geometry();
        const TRect b = got[Read]->BoundsRect();
        EXPECT_EQ(QRect(b.Left, b.Top, b.Width(), b.Height()), wantRect) << "read by code";
        EXPECT_EQ(got[Read]->ClientWidth(), want.ClientWidth());
        EXPECT_EQ(got[Read]->ClientHeight(), want.ClientHeight());
        hidden[Shown].Show();
        EXPECT_EQ(got[Shown]->widget()->geometry(), wantRect) << "shown with its window";
        hidden[Grabbed].widget()->grab();
        EXPECT_EQ(got[Grabbed]->widget()->geometry(), wantRect) << "grabbed while hidden";
        sm.setActive(false);
    }
}

// The measure waits: a label in a window not on screen keeps the size it was made with until
// its size is read, and a move alone does not measure it.
TEST(Controls, HiddenLabelsMeasureOnlyWhenTheirSizeIsNeeded)
{
    TForm f;
    TLabel l(&f, "l");
    const QSize made = l.widget()->size();
    l.setCaption("A caption long enough to change the width");
    l.Font().setSize(16);
    l.setLeft(50);
    l.setTop(20);
    EXPECT_EQ(l.widget()->size(), made);
    EXPECT_EQ(l.widget()->pos(), QPoint(50, 20));
    EXPECT_EQ(l.Left(), 50);
    const int w = l.Width();
    EXPECT_GT(w, made.width());
    EXPECT_EQ(l.widget()->size(), QSize(w, l.Height()));
    EXPECT_EQ(l.widget()->pos(), QPoint(50, 20));

    // One made in a window already polished but not on screen waits too, and takes its size
    // when the window is shown.
    f.widget()->grab();
    TLabel late(&f, "late");
    late.setCaption(l.Caption());
    late.Font().setSize(16);
    EXPECT_EQ(late.widget()->size(), made);
    f.Show();
    EXPECT_EQ(late.widget()->size(), l.widget()->size());
}
