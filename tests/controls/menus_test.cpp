// Menu items: ticks from code run nothing, radio groups, Click(), ownership and the menu bar.
#include "Helpers.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {
// Checks menu items against a form with one top-level menu whose six children include a separator
// and two radio groups. Items attach to the parent given at construction, so the members are
// declared parent first and their order is the order in the menu. The tests drive items from code,
// through Click() and through the underlying Qt action, then compare ticks, handler runs and tree
// contents. Later tests cover who frees an item, the room the bar takes and how a popup menu finds
// its control.
struct Window : TForm {
    TMainMenu menu{this, "menu"};
    TMenuItem display{menu.Items(), "Display"};
    TMenuItem play{&display, "P1"}, select{&display, "S1"}, store{&display, "S2"};
    TMenuItem line{&display, "N1"};
    TMenuItem other{&display, "other"};  // radio item of another group
    TMenuItem plain{&display, "plain"};
    Window()
    {
        display.setCaption("&Display");
        play.setCaption("Play");
        select.setCaption("Select Channel");
        store.setCaption("Store to &Button");
        // A caption of a single dash turns the item into a separator, which still counts as a
        // child of its parent.
        line.setCaption("-");
        other.setCaption("Other");
        plain.setCaption("Plain");
        for (TMenuItem *m : {&play, &select, &store}) {
            m->setRadioItem(true);
            m->setGroupIndex(1);
        }
        other.setRadioItem(true);
        other.setGroupIndex(2);
    }
    // Gives the ticks in the order play, select, store, other, so one comparison covers group 1
    // and the lone item of group 2.
    std::vector<bool> ticks() { return {play.Checked(), select.Checked(), store.Checked(), other.Checked()}; }
};
}

TEST(Menu, CheckedFromCodeRunsNothingAndRadioItemsUntickTheirGroup)
{
    Window w;
    int clicks = 0;
    for (TMenuItem *m : {&w.play, &w.select, &w.store, &w.other})
        m->OnClick = [&](TObject *) { ++clicks; };
    w.other.setChecked(true);
    // Ticking store leaves other ticked, because a tick clears only items with the same group
    // index.
    w.store.setChecked(true);
    EXPECT_EQ(w.ticks(), (std::vector<bool>{false, false, true, true}));
    w.play.setChecked(true);
    EXPECT_EQ(w.ticks(), (std::vector<bool>{true, false, false, true}));
    // A radio item can be unticked from code, and no other item of the group is ticked in its
    // place, so a group may have no tick at all.
    w.play.setChecked(false);
    EXPECT_EQ(w.ticks(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(clicks, 0);
}

TEST(Menu, ClickLeavesRadioTicksToTheHandlerUnlessAutoCheck)
{
    Window w;
    w.store.setChecked(true);
    // A handler that fails before ticking leaves the tick where it was.
    w.select.OnClick = [](TObject *) {};
    w.select.Click();
    EXPECT_EQ(w.ticks(), (std::vector<bool>{false, false, true, false}));
    // The tick now comes from the handler itself, and setting it unticks store through the group
    // rule.
    w.select.OnClick = [&](TObject *) { w.select.setChecked(true); };
    w.select.Click();
    EXPECT_EQ(w.ticks(), (std::vector<bool>{false, true, false, false}));
    // An AutoCheck radio item is ticked, its group unticked, before its handler runs.
    bool tickedInHandler = false;
    w.play.setAutoCheck(true);
    // The result is taken inside the handler, since checking after Click() could not tell whether
    // the tick came before or after it.
    w.play.OnClick = [&](TObject *) { tickedInHandler = w.play.Checked() && !w.select.Checked(); };
    w.play.Click();
    EXPECT_TRUE(tickedInHandler);
    EXPECT_EQ(w.ticks(), (std::vector<bool>{true, false, false, false}));
    w.play.Click();  // clicking a ticked radio item keeps it ticked
    EXPECT_TRUE(w.play.Checked());

    int plainClicks = 0;
    w.plain.OnClick = [&](TObject *) { ++plainClicks; };
    w.plain.Click();
    EXPECT_FALSE(w.plain.Checked());  // neither radio nor AutoCheck: no tick
    // On an item that is not a radio item, AutoCheck toggles: the next click ticks it and the one
    // after unticks it.
    w.plain.setAutoCheck(true);
    w.plain.Click();
    EXPECT_TRUE(w.plain.Checked());
    w.plain.Click();
    EXPECT_FALSE(w.plain.Checked());
    EXPECT_EQ(plainClicks, 3);
}

TEST(Menu, TriggeringTheActionActsAsAUserClick)
{
    Window w;
    int clicks = 0;
    w.play.OnClick = [&](TObject *) {
        ++clicks;
        w.play.setChecked(true);
    };
    w.play.action()->trigger();
    EXPECT_TRUE(w.play.Checked());
    EXPECT_EQ(clicks, 1);
    w.play.action()->trigger();  // Qt would untick a checkable action; a radio item stays ticked
    EXPECT_TRUE(w.play.Checked());
    // The item and its Qt action each report a tick, so both are checked in case the trigger
    // flipped only one.
    EXPECT_TRUE(w.play.action()->isChecked());

    w.play.setEnabled(false);
    // A disabled item ignores the trigger, so the count stays at the two earlier runs.
    w.play.action()->trigger();
    EXPECT_EQ(clicks, 2);
}

TEST(Menu, TreeNavigationAndFind)
{
    Window w;
    EXPECT_EQ(w.menu.Items()->Count(), 1);
    EXPECT_EQ(w.display.Count(), 6);
    EXPECT_EQ(w.display[2], &w.store);
    EXPECT_EQ(w.display.IndexOf(&w.select), 1);
    EXPECT_EQ(w.store.Parent(), &w.display);
    // Find ignores case and the & marker, so this matches "Store to &Button".
    EXPECT_EQ(w.display.Find("store to button"), &w.store);
    EXPECT_EQ(w.display.Find("nothing"), nullptr);
    EXPECT_EQ(w.display.Items(99), nullptr);
    EXPECT_TRUE(w.line.IsLine());
    EXPECT_TRUE(w.line.action()->isSeparator());
    // The bar shows the top items, the submenu its children in order.
    ASSERT_EQ(w.menu.bar()->actions().size(), 1);
    QList<QAction *> acts = w.display.menu()->actions();
    ASSERT_EQ(acts.size(), 6);
    EXPECT_EQ(acts[0]->text(), "Play");
    EXPECT_EQ(acts[2]->text(), "Store to &Button");
    EXPECT_EQ(w.Menu(), &w.menu);
}

TEST(Menu, ItemsMadeByTheMenuAreFreedByClearAndMembersAreOnlyDetached)
{
    Window w;
    TMenuItem ports(&w.display, "ports");
    TMenuItem keep(&ports, "keep");
    for (int i = 0; i < 3; ++i)
        ports.AddNew("Port " + std::to_string(i));
    // AddNew has already appended the item, so Insert moves it to the front instead of adding it
    // twice: keep, three ports and this one make five.
    ports.Insert(0, ports.AddNew("first"));
    EXPECT_EQ(ports.Count(), 5);
    EXPECT_EQ(ports[0]->Caption(), "first");
    EXPECT_EQ(ports.menu()->actions().first()->text(), "first");
    // The four items from AddNew are freed here. keep is a local variable that its own scope
    // destroys, so Clear must only detach it.
    ports.Clear();
    EXPECT_EQ(ports.Count(), 0);
    EXPECT_EQ(keep.Parent(), nullptr);  // still alive, just out of the menu
    EXPECT_TRUE(ports.menu()->actions().isEmpty());
    {
        TMenuItem temp(&ports, "temp");
        EXPECT_EQ(ports.Count(), 1);
    }
    EXPECT_EQ(ports.Count(), 0);  // a destroyed item leaves its parent
}

TEST(Menu, MenuBarTakesRoomAboveTheClientArea)
{
    TForm plain;
    plain.setBounds(0, 0, 300, 200);
    EXPECT_EQ(plain.ClientHeight(), 200);
    Window w;
    w.setBounds(0, 0, 300, 200);
    // The bar's height depends on the platform style and font, so the test sets limits instead of
    // an exact value.
    EXPECT_LT(w.ClientHeight(), 200);
    EXPECT_GT(w.ClientHeight(), 150);
    // The height asked for is that of the client area without the bar, so it reads back as exactly
    // 150.
    w.setClientHeight(150);
    EXPECT_EQ(w.ClientHeight(), 150);
    EXPECT_EQ(w.ClientWidth(), 300);
}

TEST(Menu, PopupMenuGoesToTheRightClickedControl)
{
    TForm f;
    TPanel panel(&f, "panel");
    TLabel label(&panel, "label");
    label.setCaption("right click me");
    TPopupMenu pop(&f, "pop");
    panel.setPopupMenu(&pop);
    int popups = 0;
    pop.OnPopup = [&](TObject *) { ++popups; };
    f.Show();
    // The label has no popup menu of its own, so the request has to climb to the panel.
    // PopupComponent still names the label that was clicked.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), label.widget()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label.widget(), &e);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(pop.PopupComponent(), &label);  // found through the parent
    // Closes the menu opened by the first event, so that it is not still up when the second one is
    // sent.
    pop.Items()->menu()->close();

    // With automatic popup off, the same event no longer runs OnPopup and the count stays at 1.
    pop.setAutoPopup(false);
    QApplication::sendEvent(label.widget(), &e);
    EXPECT_EQ(popups, 1);
}
