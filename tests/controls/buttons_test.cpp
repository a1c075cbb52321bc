// Check boxes, radio buttons, radio groups, speed buttons and buttons: which handlers run when.
#include "Helpers.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {
// The group is declared before the radio buttons that take its address as parent, because members
// are constructed in declaration order. r1, r2, r3 and named2 sit in the group, while other and
// named1 sit on the window itself, which lets the tests tell grouping by parent from grouping by
// name.
struct Window : TForm {
    TCheckBox box{this, "box"};
    TGroupBox group{this, "group"};
    TRadioButton r1{&group, "r1"}, r2{&group, "r2"}, r3{&group, "r3"};
    TRadioButton other{this, "other"};
    TRadioButton named1{this, "named1"}, named2{&group, "named2"};
    Window()
    {
        group.setBounds(0, 0, 200, 200);
        r1.setBounds(5, 20, 100, 20);
        r2.setBounds(5, 40, 100, 20);
        r3.setBounds(5, 60, 100, 20);
    }
};
}

TEST(CheckBox, ClickRunsOnChangeOfCheckedFromCodeOnly)
{
    Window w;
    int clicks = 0;
    std::vector<bool> seen;
    w.box.OnClick = [&](TObject *s) {
        ++clicks;
        seen.push_back(static_cast<TCheckBox *>(s)->Checked());
    };
    // Each step gives the value to set and the running click total after it. The box starts
    // unchecked, so the first false changes nothing and the total stays 0; the six steps hold
    // three real changes, hence 3 at the end.
    struct Step {
        bool set;
        int clicksAfter;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
    for (const Step &st : steps) {
        w.box.setChecked(st.set);
        EXPECT_EQ(w.box.Checked(), st.set);
        EXPECT_EQ(clicks, st.clicksAfter);
    }
    // The handler sees the new state.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

TEST(CheckBox, UserClickTogglesThenRunsOnClick)
{
    Window w;
    w.Show();
    int clicks = 0;
    w.box.OnClick = [&](TObject *) { ++clicks; };
    // The first click checks the box and the second unchecks it, so both directions are covered
    // and the count reaches 2 before the call from code makes it 3.
    qvtest::click(w.box.widget(), QPoint(6, 8));
    EXPECT_TRUE(w.box.Checked());
    qvtest::click(w.box.widget(), QPoint(6, 8));
    EXPECT_FALSE(w.box.Checked());
    EXPECT_EQ(clicks, 2);
    w.box.Click();  // as a user's click
    EXPECT_TRUE(w.box.Checked());
    EXPECT_EQ(clicks, 3);
    // Only the left button toggles.
    qvtest::click(w.box.widget(), QPoint(6, 8), Qt::RightButton);
    qvtest::click(w.box.widget(), QPoint(6, 8), Qt::MiddleButton);
    EXPECT_TRUE(w.box.Checked());
    EXPECT_EQ(clicks, 3);
}

TEST(CheckBox, HandlersMayChangeOtherControlsNested)
{
    Window w;
    // Declared after the window, so it is destroyed first, while its parent still exists.
    TCheckBox second(&w, "second");
    std::vector<std::string> order;
    w.box.OnClick = [&](TObject *) {
        order.push_back("box");
        // The inner handler runs inside this call, not queued for later, which is why "second"
        // lands between "box" and "box end".
        second.setChecked(w.box.Checked());
        order.push_back("box end");
    };
    second.OnClick = [&](TObject *) { order.push_back("second"); };
    w.box.setChecked(true);
    EXPECT_EQ(order, (std::vector<std::string>{"box", "second", "box end"}));
    EXPECT_TRUE(second.Checked());
}

TEST(RadioButton, CheckingUnchecksItsGroupWithoutRunningTheirHandlers)
{
    Window w;
    std::vector<std::string> ran;
    // Every button logs its own name, so a handler run by an automatic uncheck would show up as an
    // extra entry: checking r2 unchecks r1, yet r1 appears only once, from its own check.
    for (TRadioButton *r : {&w.r1, &w.r2, &w.r3, &w.other})
        r->OnClick = [&ran](TObject *s) { ran.push_back(static_cast<TRadioButton *>(s)->Name()); };
    w.other.setChecked(true);
    w.r1.setChecked(true);
    w.r2.setChecked(true);
    w.r2.setChecked(true);  // same value: nothing
    EXPECT_EQ(ran, (std::vector<std::string>{"other", "r1", "r2"}));
    EXPECT_FALSE(w.r1.Checked());
    EXPECT_TRUE(w.r2.Checked());
    // A different parent is a different group.
    EXPECT_TRUE(w.other.Checked());

    ran.clear();
    // Unlike a check box, which runs its handler on a change to unchecked as well, a radio button
    // unchecked from code stays quiet and leaves its group with no choice.
    w.r2.setChecked(false);  // just unchecks
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(w.r2.Checked());
}

TEST(RadioButton, UserClicksCheckAndRepeatClicksDoNothing)
{
    Window w;
    w.Show();
    int clicks = 0;
    w.r3.OnClick = [&](TObject *) { ++clicks; };
    w.r1.setChecked(true);
    qvtest::click(w.r3.widget(), QPoint(5, 8));
    EXPECT_TRUE(w.r3.Checked());
    EXPECT_FALSE(w.r1.Checked());
    qvtest::click(w.r3.widget(), QPoint(5, 8));
    EXPECT_TRUE(w.r3.Checked());  // a click never unchecks a radio button
    EXPECT_EQ(clicks, 1);
}

TEST(RadioButton, GroupNameSpansParents)
{
    Window w;
    // The shared name joins two buttons with different parents. It also takes named2 out of the
    // group it shares with r1 by parent, so checking named2 clears named1 and leaves r1 alone.
    w.named1.setGroupName("g");
    w.named2.setGroupName("g");
    w.named1.setChecked(true);
    w.r1.setChecked(true);
    w.named2.setChecked(true);
    EXPECT_FALSE(w.named1.Checked());
    EXPECT_TRUE(w.r1.Checked());  // not in the named group
}

TEST(RadioGroup, ItemIndexRunsOnClickWhenItChanges)
{
    TForm f;
    TRadioGroup g(&f, "g");
    g.setBounds(0, 0, 150, 120);
    g.Items().setText("Main\nAcc\nAcc2");
    std::vector<int> seen;
    g.OnClick = [&](TObject *) { seen.push_back(g.ItemIndex()); };
    // Each step pairs the index set with the index read back. With three items, 7 is brought down
    // to the last index, 2. Clearing with -1 changes the index but runs no handler, so the 2 that
    // follows counts as a new change and the log reads 1, 2, 2, 0.
    struct Step {
        int set;
        int index;
    } steps[] = {{1, 1}, {1, 1}, {2, 2}, {-1, -1}, {7, 2}, {0, 0}};
    for (const Step &s : steps) {
        g.setItemIndex(s.set);
        EXPECT_EQ(g.ItemIndex(), s.index) << s.set;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 0}));

    f.Show();
    seen.clear();
    // The steps above left index 0 chosen, so the first click is a change and the second, on the
    // button already chosen, adds nothing to the log.
    qvtest::click(g.button(1), QPoint(5, 5));
    qvtest::click(g.button(1), QPoint(5, 5));
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_TRUE(static_cast<QAbstractButton *>(g.button(1))->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton *>(g.button(0))->isChecked());

    // Deleting from the end keeps the remaining positions valid. Index 1 was chosen by the clicks,
    // and once only "Main" is left the choice drops to 0.
    g.Items().Delete(2);
    g.Items().Delete(1);
    EXPECT_EQ(g.ItemIndex(), 0);  // the choice follows a shrinking list
}

TEST(SpeedButton, GroupLatchesAndAllowAllUp)
{
    TForm f;
    TSpeedButton a(&f, "a"), b(&f, "b"), plain(&f, "plain");
    a.setGroupIndex(1);
    b.setGroupIndex(1);
    int clicks = 0;
    // One counter serves all three buttons, and a click counts even when the down state stays as
    // it was: one on a, three on b and one on plain make the 5 checked below.
    a.OnClick = b.OnClick = plain.OnClick = [&](TObject *) { ++clicks; };
    a.Click();
    EXPECT_TRUE(a.Down());
    b.Click();
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    b.Click();  // without AllowAllUp a down button stays down
    EXPECT_TRUE(b.Down());
    // From here a click on the down button releases it, so the group may end with no button down.
    b.setAllowAllUp(true);
    b.Click();
    EXPECT_FALSE(b.Down());
    plain.Click();
    EXPECT_FALSE(plain.Down());  // group 0 never latches
    EXPECT_EQ(clicks, 5);
    a.setDown(true);  // from code: no click
    EXPECT_EQ(clicks, 5);
}

TEST(Button, UserClickRunsOnClickAndHandsModalResultToTheWindow)
{
    TForm f;
    TButton ok(&f, "ok");
    ok.setCaption("OK");
    ok.setModalResult(mrOk);
    f.Show();
    int clicks = 0;
    std::vector<std::string> order;
    ok.OnClick = [&](TObject *) {
        ++clicks;
        order.push_back("click");
    };
    // The three handlers write to one list, so the order of press, click and release can be
    // checked as a sequence. The click comes from the release event, but runs before the mouse-up
    // handler.
    ok.OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { order.push_back("down"); };
    ok.OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { order.push_back("up"); };
    qvtest::click(ok.widget());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"down", "click", "up"}));  // click before mouse-up
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(ok.Caption(), "OK");
    EXPECT_EQ(ok.Text(), "OK");

    ok.setEnabled(false);
    qvtest::click(ok.widget());
    EXPECT_EQ(clicks, 1);  // a disabled button takes no clicks
    EXPECT_FALSE(ok.Enabled());
}

// Return that no handler takes runs the window's default button, in any window (not only in a
// modal dialog); controls that take Return themselves keep it.
TEST(Button, ReturnRunsTheWindowsDefaultButton)
{
    TForm f;
    TPanel panel(&f, "panel");
    TEdit edit(&panel, "edit");
    TMemo memo(&f, "memo");
    TButton other(&f, "other");
    TButton ok(&panel, "ok");
    edit.setBounds(0, 0, 80, 22);
    memo.setBounds(0, 30, 80, 60);
    other.setBounds(0, 100, 80, 25);
    ok.setBounds(0, 130, 80, 25);
    ok.setDefault(true);
    std::vector<std::string> ran;
    ok.OnClick = [&](TObject *) { ran.push_back("ok"); };
    other.OnClick = [&](TObject *) { ran.push_back("other"); };
    f.Show();
    // Focuses the control as a user would, lets the queued events run, then sends Return to the
    // inner widget that holds the focus, if there is one, since a control may be built from
    // several widgets. Otherwise the control's own widget gets the key.
    auto ret = [&](TControl &c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        c.SetFocus();
        QApplication::processEvents();
        qvtest::key(c.widget()->focusWidget() ? c.widget()->focusWidget() : c.widget(), Qt::Key_Return, "\r", mods);
    };
    // Each case changes one condition in setup, sends Return in press and lists the buttons
    // expected to run; an empty list means that none may.
    struct Case {
        const char *what;
        std::function<void()> setup, press;
        std::vector<std::string> want;
    } cases[] = {
        {"edit", [] {}, [&] { ret(edit); }, {"ok"}},
        {"edit, Shift held", [] {}, [&] { ret(edit, Qt::ShiftModifier); }, {}},
        {"memo keeps it", [] {}, [&] { ret(memo); }, {}},
        {"a focused button keeps it", [] {}, [&] { ret(other); }, {}},
        {"the window's key handler takes it",
         [&] {
             // Key preview lets the window's handler see the key before the focused edit does.
             // Setting the key to 0 marks it as taken, so the default button does not run.
             f.setKeyPreview(true);
             f.OnKeyDown = [](TObject *, uint16_t &k, TShiftState) {
                 if (k == VK_RETURN)
                     k = 0;
             };
         },
         [&] { ret(edit); }, {}},
        {"disabled default", [&] { ok.setEnabled(false); }, [&] { ret(edit); }, {}},
        {"no default", [&] { ok.setDefault(false); }, [&] { ret(edit); }, {}},
    };
    for (const Case &c : cases) {
        ran.clear();
        // All that a setup may change is put back before each case; otherwise the key handler or
        // the disabled button of one case would decide the result of the next.
        f.setKeyPreview(false);
        f.OnKeyDown = nullptr;
        ok.setEnabled(true);
        ok.setDefault(true);
        c.setup();
        c.press();
        EXPECT_EQ(ran, c.want) << c.what;
    }
    // Return was sent with "\r" as its text, so this also checks that no case let that character
    // into the edit.
    EXPECT_EQ(edit.Text(), "");
}
