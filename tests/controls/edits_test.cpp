// Edits, spin edits, up-downs, track bars, memos, list boxes and combo boxes.
#include "Helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(Edit, OnChangeRunsOnEveryChangeFromCodeOrUser)
{
    TForm f;
    TEdit e(&f, "e");
    std::vector<std::string> seen;
    e.OnChange = [&](TObject *) { seen.push_back(e.Text()); };
    e.setText("C");
    e.setText("C");  // same text: no change
    e.setCaption("Am");
    f.Show();
    e.SetFocus();
    qvtest::key(e.widget(), Qt::Key_7, "7");
    EXPECT_EQ(seen, (std::vector<std::string>{"C", "Am", "Am7"}));
    EXPECT_TRUE(e.Modified());
}

TEST(Edit, KeyHandlersRunFirstAndCanSwallowOrChangeTheKey)
{
    TForm f;
    TEdit e(&f, "e");
    f.Show();
    e.SetFocus();
    std::vector<std::string> order;
    e.OnKeyDown = [&](TObject *, uint16_t &key, TShiftState s) {
        order.push_back("down " + std::to_string(key) + (s.has(ssShift) ? "S" : ""));
        if (key == 'X')
            key = 0;
    };
    e.OnKeyPress = [&](TObject *, char &ch) {
        order.push_back(std::string("press ") + ch);
        if (ch == 'a')
            ch = 'b';
    };
    e.OnKeyUp = [&](TObject *, uint16_t &key, TShiftState) { order.push_back("up " + std::to_string(key)); };
    qvtest::key(e.widget(), Qt::Key_A, "a");
    qvtest::key(e.widget(), Qt::Key_X, "x");
    qvtest::key(e.widget(), Qt::Key_Exclam, "!", Qt::ShiftModifier);
    EXPECT_EQ(e.Text(), "b!");
    EXPECT_EQ(order, (std::vector<std::string>{"down 65", "press a", "up 65", "down 88", "up 88", "down 49S",
                                               "press !", "up 49"}));
}

TEST(Edit, ReadOnlySetInKeyDownKeepsTheTypedCharacterOut)
{
    TForm f;
    TEdit e(&f, "e");
    e.setText("C");
    f.Show();
    e.SetFocus();
    std::string pressed;
    e.OnKeyDown = [&](TObject *, uint16_t &, TShiftState) { e.setReadOnly(true); };
    e.OnKeyPress = [&](TObject *, char &c) { pressed += c; };
    qvtest::key(e.widget(), Qt::Key_Q, "q");
    EXPECT_EQ(e.Text(), "C");
    EXPECT_EQ(pressed, "q");  // the window's key modes still see it
}

TEST(Edit, KeyPreviewLetsTheWindowSeeKeysFirst)
{
    TForm f;
    TEdit e(&f, "e");
    f.Show();
    e.SetFocus();
    std::vector<std::string> order;
    f.OnKeyPress = [&](TObject *s, char &c) {
        order.push_back(std::string(s == &f ? "form " : "? ") + c);
        if (c == 'z')
            c = 0;
    };
    e.OnKeyPress = [&](TObject *, char &c) { order.push_back(std::string("edit ") + c); };
    qvtest::key(e.widget(), Qt::Key_Y, "y");
    EXPECT_EQ(order, (std::vector<std::string>{"edit y"}));
    f.setKeyPreview(true);
    qvtest::key(e.widget(), Qt::Key_Y, "y");
    qvtest::key(e.widget(), Qt::Key_Z, "z");
    EXPECT_EQ(order, (std::vector<std::string>{"edit y", "form y", "edit y", "form z"}));
    EXPECT_EQ(e.Text(), "yy");
}

// A key held down: the window system's auto-repeat sends a release before each repeated press.
// The key-down and key-press handlers see every repeat (as a held key repeats them), the key-up
// handlers only the one real release, whether the control or its window (key preview) takes it.
TEST(KeyEvents, HeldKeyRepeatsDownButComesUpOnce)
{
    struct Case {
        const char *what;
        bool preview;
        bool button;
    } cases[] = {{"edit", false, false}, {"edit, window previews", true, false}, {"button", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TForm f;
        TEdit e(&f, "e");
        TButton b(&f, "b");
        TControl &ctl = c.button ? static_cast<TControl &>(b) : e;
        f.setKeyPreview(c.preview);
        f.Show();
        ctl.SetFocus();
        std::vector<std::string> log;
        auto wire = [&log](TControl &t, const std::string &who) {
            t.OnKeyDown = [&log, who](TObject *, uint16_t &k, TShiftState) { log.push_back(who + " down " + std::to_string(k)); };
            t.OnKeyPress = [&log, who](TObject *, char &ch) { log.push_back(who + " press " + ch); };
            t.OnKeyUp = [&log, who](TObject *, uint16_t &k, TShiftState) { log.push_back(who + " up " + std::to_string(k)); };
        };
        wire(ctl, "ctl");
        if (c.preview)
            wire(f, "form");
        QWidget *to = ctl.widget()->focusWidget() ? ctl.widget()->focusWidget() : ctl.widget();
        auto send = [to](QEvent::Type t, bool repeat) {
            QKeyEvent k(t, Qt::Key_A, Qt::NoModifier, "a", repeat);
            QApplication::sendEvent(to, &k);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < 3; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        std::vector<std::string> once = {"ctl down 65", "ctl press a"};
        if (c.preview)
            once = {"form down 65", "ctl down 65", "form press a", "ctl press a"};
        std::vector<std::string> want;
        for (int i = 0; i < 4; ++i)
            want.insert(want.end(), once.begin(), once.end());
        if (c.preview)
            want.push_back("form up 65");
        want.push_back("ctl up 65");
        EXPECT_EQ(log, want);
    }
}

TEST(SpinEdit, EveryValueStaysInsideMinValueToMaxValueWhoeverSetsIt)
{
    TForm f;
    TSpinEdit s(&f, "spin");
    TEdit other(&f, "other");
    s.setMinValue(0);
    s.setMaxValue(16);
    // Typed text stays as typed; it reads as a number inside the range.
    struct Case {
        const char *text;
        int value;
    } cases[] = {{"5", 5}, {"", 0}, {"abc", 0}, {"-3", 0}, {"99", 16}, {"7x", 0}, {"16", 16}};
    for (const Case &c : cases) {
        s.setText(c.text);
        EXPECT_EQ(s.Value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(s.Text(), c.text);
    }
    // Code cannot set a value outside the range either.
    struct Set {
        int lo, hi, v;
        const char *text;
    } sets[] = {{0, 16, 40, "16"}, {0, 16, -1, "0"}, {1, 50, 0, "1"}, {1, 50, 50, "50"}, {-5, 5, -7, "-5"},
                {0, 0, 400, "400"}, {0, 0, -400, "-400"}};  // equal limits: no limits
    for (const Set &c : sets) {
        s.setMinValue(c.lo);
        s.setMaxValue(c.hi);
        s.setValue(c.v);
        EXPECT_EQ(s.Text(), c.text) << c.lo << ".." << c.hi << " set " << c.v;
        EXPECT_EQ(s.Value(), std::stoi(c.text));
    }
    // A typed value out of range is rewritten when the focus leaves; one in range is kept.
    s.setMinValue(1);
    s.setMaxValue(50);
    f.Show();
    struct Typed {
        const char *text, *after;
    } typed[] = {{"0", "1"}, {"75", "50"}, {"12", "12"}, {"abc", "1"}};
    for (const Typed &c : typed) {
        s.SetFocus();
        QApplication::processEvents();
        s.setText(c.text);
        other.SetFocus();
        QApplication::processEvents();
        EXPECT_EQ(s.Text(), c.after) << c.text;
    }
}

TEST(SpinEdit, StepsClampAndEveryChangeRunsOnChange)
{
    TForm f;
    TSpinEdit s(&f, "spin");
    s.setMinValue(1);
    s.setMaxValue(4);
    s.setIncrement(2);
    int changes = 0;
    s.OnChange = [&](TObject *) { ++changes; };
    s.setValue(1);  // "0" -> "1"
    s.UpClick();    // 3
    s.UpClick();    // 4 (clamped)
    s.UpClick();    // still 4: no change
    EXPECT_EQ(s.Value(), 4);
    EXPECT_EQ(changes, 3);
    s.setText("50");
    s.DownClick();  // from a typed value outside the range the step starts at its clamped value
    EXPECT_EQ(s.Value(), 2);
    s.setMinValue(0);
    s.setMaxValue(0);  // equal limits: no limits
    s.setValue(50);
    s.UpClick();
    EXPECT_EQ(s.Value(), 52);

    // Arrow buttons and arrow keys step too; only digits and signs get typed in.
    f.Show();
    s.SetFocus();
    auto *w = static_cast<QWidget *>(s.widget());
    QList<QToolButton *> arrows = w->findChildren<QToolButton *>();
    ASSERT_EQ(arrows.size(), 2);
    qvtest::click(arrows[1]);  // down
    EXPECT_EQ(s.Value(), 50);
    QLineEdit *edit = w->findChild<QLineEdit *>();
    qvtest::key(edit, Qt::Key_Up);
    EXPECT_EQ(s.Value(), 52);
    edit->setCursorPosition(2);
    qvtest::key(edit, Qt::Key_Q, "q");
    qvtest::key(edit, Qt::Key_1, "1");
    EXPECT_EQ(s.Text(), "521");
}

TEST(UpDown, UserStepsAskOnChangingAndShowInTheAssociate)
{
    TForm f;
    TEdit shown(&f, "shown");
    TUpDown ud(&f, "ud");
    ud.setMin(0);
    ud.setMax(2);
    ud.setAssociate(&shown);
    ud.setPosition(5);  // clamped, no handlers
    EXPECT_EQ(ud.Position(), 2);
    EXPECT_EQ(shown.Text(), "2");
    std::vector<std::string> ran;
    bool allow = true;
    ud.OnChanging = [&](TObject *, bool &a) { ran.push_back("changing"); a = allow; };
    ud.OnChangingEx = [&](TObject *, bool &, int nv, TUpDownDirection d) {
        ran.push_back("ex " + std::to_string(nv) + (d == updUp ? " up" : " down"));
    };
    ud.OnClick = [&](TObject *, TUDBtnType b) { ran.push_back(b == btNext ? "next" : "prev"); };
    ud.press(btPrev);
    allow = false;
    ud.press(btPrev);
    EXPECT_EQ(ud.Position(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"changing", "ex 1 down", "prev", "changing"}));
    allow = true;
    ud.setWrap(true);
    ud.press(btPrev);
    ud.press(btPrev);
    EXPECT_EQ(ud.Position(), 2);  // wrapped from 0
    ud.setMax(5000);
    ud.setPosition(1234);
    EXPECT_EQ(shown.Text(), "1,234");
}

// A real press on an arrow: the mouse-down handler, then the step and OnClick at once (a handler
// may act while the arrow is held), again while it is held, and the mouse-up handler at the release
// with nothing more; the mouse handlers get the control's coordinates.
TEST(UpDown, AnArrowStepsAtThePressAndWhileHeldBetweenMouseDownAndUp)
{
    struct Case {
        const char *name;
        TUDOrientation orientation;
        bool next;
        const char *click;
        int after;  // the position after the press (from 5)
    };
    const Case cases[] = {
        {"vertical, up arrow", udVertical, true, "next", 6},
        {"vertical, down arrow", udVertical, false, "prev", 4},
        {"horizontal, left arrow", udHorizontal, false, "prev", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm f;
        TUpDown ud(&f, "ud");
        ud.setOrientation(c.orientation);
        ud.setBounds(10, 10, c.orientation == udVertical ? 17 : 65, c.orientation == udVertical ? 40 : 17);
        ud.setMin(0);
        ud.setMax(10);
        ud.setPosition(5);
        std::vector<std::string> ran;
        ud.OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int x, int y) {
            ran.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        };
        ud.OnClick = [&](TObject *, TUDBtnType b) { ran.push_back(b == btNext ? "next" : "prev"); };
        ud.OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ran.push_back("up"); };
        f.Show();
        auto *w = static_cast<QWidget *>(ud.widget());
        QToolButton *arrow = nullptr;
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if ((b->arrowType() == Qt::UpArrow || b->arrowType() == Qt::RightArrow) == c.next)
                arrow = b;
        ASSERT_NE(arrow, nullptr);
        const QPoint at = arrow->rect().center();
        const QPoint inControl = arrow->mapTo(w, at);
        const std::string down = "down " + std::to_string(inControl.x()) + "," + std::to_string(inControl.y());

        // The repeat delay shortened: a hold is waited for with a bound only.
        arrow->setAutoRepeatDelay(1);
        arrow->setAutoRepeatInterval(1);
        qvtest::mouse(arrow, QEvent::MouseButtonPress, at);
        EXPECT_EQ(ran, (std::vector<std::string>{down, c.click}));
        EXPECT_EQ(ud.Position(), c.after);

        // Held: the arrow repeats.
        QElapsedTimer t;
        t.start();
        while (ran.size() < 3 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        qvtest::mouse(arrow, QEvent::MouseButtonRelease, at);
        ASSERT_GE(ran.size(), 4u);
        EXPECT_EQ(ran[2], c.click) << "a repeat while held";
        EXPECT_EQ(ran.back(), "up");
        EXPECT_EQ(std::count(ran.begin(), ran.end(), std::string("up")), 1);
        const size_t steps = size_t(std::count(ran.begin(), ran.end(), std::string(c.click)));
        EXPECT_EQ(ran.size(), steps + 2) << "nothing but steps between the mouse-down and the mouse-up: " << testing::PrintToString(ran);

        // A right press does not step.
        const int pos = ud.Position();
        ran.clear();
        qvtest::click(arrow, at, Qt::RightButton);
        EXPECT_EQ(ud.Position(), pos);
        EXPECT_EQ(std::count(ran.begin(), ran.end(), std::string(c.click)), 0);
    }
}

TEST(TrackBar, PositionStaysInRangeAndEveryChangeRunsOnChange)
{
    TForm f;
    TTrackBar t(&f, "t");
    int changes = 0;
    t.OnChange = [&](TObject *) { ++changes; };
    t.setMax(20);
    t.setPosition(5);
    t.setPosition(5);
    t.setPosition(50);
    EXPECT_EQ(t.Position(), 20);
    t.setMax(10);  // shrinking the range moves the position
    EXPECT_EQ(t.Position(), 10);
    EXPECT_EQ(changes, 3);
}

TEST(Memo, LinesFollowTheTextBothWays)
{
    TForm f;
    TMemo m(&f, "m");
    int changes = 0;
    m.OnChange = [&](TObject *) { ++changes; };
    m.Lines().Add("first");
    m.Lines().Add("second");
    m.Lines().Add("third");
    EXPECT_EQ(m.Text(), "first\nsecond\nthird");
    m.Lines().setStrings(1, "2nd");
    EXPECT_EQ(m.Text(), "first\n2nd\nthird");
    auto *ed = static_cast<QPlainTextEdit *>(m.widget());
    ed->setPlainText("a\nb");  // as the user's typing
    EXPECT_EQ(m.Lines().Count(), 2);
    EXPECT_EQ(m.Lines()[1], "b");
    EXPECT_EQ(changes, 5);
    m.setText("x\ny\nz");
    EXPECT_EQ(m.FindText("Y", 0, -1), 2);
    EXPECT_EQ(m.FindText("y", 3, -1), -1);
    m.Lines().Clear();
    EXPECT_EQ(m.Text(), "");
}

TEST(ListBox, ItemIndexFromCodeRunsNothingUserSelectionClicks)
{
    TForm f;
    TListBox lb(&f, "lb");
    lb.setBounds(0, 0, 120, 200);
    for (const char *s : {"C", "Dm", "Em", "F"})
        lb.Items().Add(s);
    int clicks = 0;
    lb.OnClick = [&](TObject *) { ++clicks; };
    EXPECT_EQ(lb.ItemIndex(), -1);
    lb.setItemIndex(2);
    EXPECT_EQ(lb.ItemIndex(), 2);
    EXPECT_EQ(lb.Text(), "Em");
    EXPECT_TRUE(lb.Selected(2));
    lb.setItemIndex(9);
    EXPECT_EQ(lb.ItemIndex(), -1);
    EXPECT_EQ(clicks, 0);

    f.Show();
    auto *view = static_cast<QListView *>(lb.widget());
    QRect r1 = view->visualRect(view->model()->index(1, 0));
    int downs = 0;
    lb.OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int x, int y) {
        ++downs;
        EXPECT_EQ(lb.ItemAtPos(x, y), 1);
        EXPECT_EQ(lb.ItemIndex(), 1);  // the list has selected before the handler runs
    };
    qvtest::click(view->viewport(), r1.center());
    EXPECT_EQ(lb.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    lb.SetFocus();
    qvtest::key(view, Qt::Key_Down);
    EXPECT_EQ(lb.ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);

    EXPECT_EQ(lb.ItemAtPos(5, 190), -1);  // below the last item
    lb.Items().Clear();
    EXPECT_EQ(lb.ItemIndex(), -1);
    EXPECT_EQ(lb.Count(), 0);
}

TEST(ListBox, OwnerDrawGetsTheCanvasForEachItem)
{
    TForm f;
    TListBox lb(&f, "lb");
    lb.setBounds(0, 0, 100, 100);
    lb.setStyle(lbOwnerDrawFixed);
    lb.setItemHeight(20);
    lb.Items().setText("a\nb\nc");
    std::vector<int> drawn;
    lb.OnDrawItem = [&](TControl *, int index, TRect r, TCanvas &c) {
        drawn.push_back(index);
        EXPECT_EQ(r.Height(), 20);
        c.Brush().setColor(clRed);
        c.FillRect(r);
    };
    QImage img = grabForm(f);
    EXPECT_EQ(drawn.size() >= 3, true);
    QPoint p = lb.widget()->mapTo(f.widget(), QPoint(30, 30));
    EXPECT_EQ(img.pixelColor(p), QColor(255, 0, 0));
}

TEST(ComboBox, UserChoiceRunsClickThenSelectCodeRunsNothing)
{
    TForm f;
    TComboBox cb(&f, "cb");
    cb.Items().setText("Default\nPort 1\nPort 2");
    std::vector<std::string> ran;
    cb.OnClick = [&](TObject *) { ran.push_back("click " + cb.Text()); };
    cb.OnChange = [&](TObject *) { ran.push_back("change " + cb.Text()); };
    cb.setItemIndex(1);
    cb.setText("Port 2");
    EXPECT_EQ(cb.ItemIndex(), 2);
    EXPECT_TRUE(ran.empty());

    auto *w = static_cast<QComboBox *>(cb.widget());
    // What a choice from the list does: the box shows it, then says so.
    w->setCurrentIndex(0);
    emit w->activated(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"click Default", "change Default"}));
    ran.clear();
    cb.OnSelect = [&](TObject *) { ran.push_back("select"); };
    w->setCurrentIndex(1);
    emit w->activated(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"click Port 1", "select"}));

    // Typing something not in the list: OnChange, and no item chosen. A box gets its edit field
    // when its window is first shown.
    ran.clear();
    f.Show();
    cb.setItemIndex(0);
    w->lineEdit()->setText("Other");
    emit w->lineEdit()->textEdited("Other");
    EXPECT_EQ(ran, (std::vector<std::string>{"change Other"}));
    EXPECT_EQ(cb.ItemIndex(), -1);

    cb.setStyle(csDropDownList);
    cb.setText("Port 1");
    EXPECT_EQ(cb.ItemIndex(), 1);
    cb.setText("missing");
    EXPECT_EQ(cb.ItemIndex(), -1);
}

TEST(Edit, FocusMovesRunOnExitThenOnEnter)
{
    TForm f;
    TEdit a(&f, "a"), b(&f, "b");
    TSpinEdit s(&f, "s");
    b.setTop(30);
    s.setTop(60);
    std::vector<std::string> ran;
    for (TControl *c : std::vector<TControl *>{&a, &b, &s}) {
        c->OnEnter = [&ran, c](TObject *) { ran.push_back("enter " + c->Name()); };
        c->OnExit = [&ran, c](TObject *) { ran.push_back("exit " + c->Name()); };
    }
    f.Show();
    f.widget()->activateWindow();
    for (int i = 0; i < 20 && !f.Active(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(f.Active());
    a.SetFocus();
    b.SetFocus();
    s.SetFocus();  // the spin edit's inner edit takes the focus: one enter
    a.SetFocus();
    EXPECT_EQ(ran, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter s", "exit s", "enter a"}));
    EXPECT_TRUE(a.Focused());
    EXPECT_FALSE(s.Focused());
}

TEST(ComboBox, OpeningTheListRunsOnDropDownFirstAndClosingRunsOnCloseUp)
{
    TForm f;
    f.Show();
    TComboBox cb(&f, "cb");
    cb.Items().Add("Off");
    std::vector<std::string> seen;
    cb.OnDropDown = [&](TObject *) {
        seen.push_back("drop " + std::to_string(cb.Items().Count()));
        // The handler may still rename the items the list will show.
        cb.Items().Clear();
        for (const char *t : {"Off", "C", "B"})
            cb.Items().Add(t);
    };
    cb.OnCloseUp = [&](TObject *) { seen.push_back("close"); };
    cb.setDroppedDown(true);
    EXPECT_EQ(static_cast<QComboBox *>(cb.widget())->count(), 3);
    cb.setDroppedDown(false);
    // The user's click on the arrow opens the list the same way.
    static_cast<QComboBox *>(cb.widget())->showPopup();
    static_cast<QComboBox *>(cb.widget())->hidePopup();
    EXPECT_EQ(seen, (std::vector<std::string>{"drop 1", "close", "drop 3", "close"}));
}

// A box in a window not yet shown gets its edit field when the window is first shown. Until then
// the text code gives it must read back, and then show, exactly as on a box that had its edit
// field from the start, however the item list changes meanwhile (an edit field takes the current
// item's text again on some changes and not on others).
TEST(ComboBox, ABoxInAHiddenWindowReadsAndShowsAsOneOnScreen)
{
    using Op = std::function<void(TComboBox &)>;
    auto add = [](std::initializer_list<const char *> items) {
        // The list's array lives only as long as the call: the step keeps a copy.
        return Op([items = std::vector<const char *>(items)](TComboBox &b) {
            for (const char *s : items)
                b.Items().Add(s);
        });
    };
    auto text = [](const char *s) { return Op([s](TComboBox &b) { b.setText(s); }); };
    auto index = [](int i) { return Op([i](TComboBox &b) { b.setItemIndex(i); }); };
    auto del = [](int i) { return Op([i](TComboBox &b) { b.Items().Delete(i); }); };
    auto rename = [](int i, const char *s) { return Op([i, s](TComboBox &b) { b.Items().setStrings(i, s); }); };
    const Op clear = [](TComboBox &b) { b.Clear(); };
    const Op reset = [](TComboBox &b) { b.Items().setText("Am\nBb"); };
    const Op sorted = [](TComboBox &b) { b.setSorted(true); };
    const Op shortBox = [](TComboBox &b) { b.setMaxLength(3); };
    const Op listOnly = [](TComboBox &b) { b.setStyle(csDropDownList); };
    const Op insertTop = [](TComboBox &b) { b.Items().Insert(0, "Ab"); };
    const Op coloured = [](TComboBox &b) {
        b.setColor(clYellow);
        b.Font().setColor(clRed);
        b.Font().setSize(11);
    };
    const struct {
        const char *name;
        std::vector<Op> ops;
    } cases[] = {
        {"text, then the first items", {text("Dm7"), add({"C", "D"})}},
        {"text, then more items", {add({"C", "D"}), text("Dm7"), add({"E"}), insertTop}},
        {"an item's text picks it", {add({"C", "D", "E"}), text("D")}},
        {"an item's text in another case", {add({"C", "D", "E"}), text("d")}},
        {"the current item deleted", {add({"C", "D", "E"}), text("D"), del(1)}},
        {"an item above the current deleted", {add({"C", "D", "E"}), index(2), text("X"), del(0)}},
        {"an item below the current deleted", {add({"C", "D", "E"}), index(0), text("X"), del(2)}},
        {"the last item deleted", {add({"C"}), text("X"), del(0)}},
        {"the current item renamed", {add({"C", "D"}), index(1), text("X"), rename(1, "Q")}},
        {"another item renamed", {add({"C", "D"}), index(1), text("X"), rename(0, "Q")}},
        {"cleared", {add({"C", "D"}), text("X"), clear, text("Y")}},
        {"cleared, then items", {add({"C"}), text("X"), clear, add({"F", "G"})}},
        {"no item chosen", {add({"C", "D"}), text("X"), index(-1), add({"E"})}},
        {"the list replaced", {add({"C"}), text("X"), reset}},
        {"sorted", {add({"E", "C", "D"}), text("D"), sorted}},
        {"sorted, own text", {add({"E", "C"}), text("X"), sorted}},
        {"a length limit", {add({"C"}), text("Longer"), shortBox, text("Longest")}},
        {"made a list only", {add({"C", "D"}), text("X"), listOnly, text("D")}},
        {"own colours and font", {add({"C", "D"}), coloured, text("X")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TForm onScreen, hidden;
        onScreen.Show();
        TComboBox shown(&onScreen, "shown"), waiting(&hidden, "waiting");
        for (const Op &op : c.ops) {
            op(shown);
            op(waiting);
            EXPECT_EQ(waiting.Text(), shown.Text());
            EXPECT_EQ(waiting.ItemIndex(), shown.ItemIndex());
        }
        auto *later = static_cast<QComboBox *>(waiting.widget());
        EXPECT_EQ(later->lineEdit(), nullptr) << "no edit field while the window waits";
        EXPECT_EQ(later->findChild<QAbstractItemView *>(), nullptr) << "nor a drop-down list";
        hidden.Show();
        auto *early = static_cast<QComboBox *>(shown.widget());
        ASSERT_EQ(later->isEditable(), early->isEditable());
        if (early->isEditable())
            EXPECT_EQ(later->lineEdit()->text(), early->lineEdit()->text());
        EXPECT_EQ(later->currentIndex(), early->currentIndex());
        EXPECT_EQ(waiting.Text(), shown.Text());
        EXPECT_EQ(waiting.ItemIndex(), shown.ItemIndex());
        EXPECT_EQ(later->font(), early->font());
        for (auto role : {QPalette::Base, QPalette::Text})
            EXPECT_EQ(later->palette().color(role), early->palette().color(role));
    }
}

// Once its window is shown a box made while it was hidden behaves as any other: typing completes
// from the list ignoring case and runs OnChange, arrow keys choose items and run OnClick and
// OnSelect, code runs nothing, and the list drops down with OnDropDown.
TEST(ComboBox, ABoxMadeInAHiddenWindowTypesAndChoosesAsOneOnScreen)
{
    TForm onScreen, hidden;
    onScreen.Show();
    TComboBox shown(&onScreen, "shown"), waiting(&hidden, "waiting");
    std::vector<std::string> seen[2];
    int i = 0;
    for (TComboBox *b : {&shown, &waiting}) {
        auto &log = seen[i++];
        b->Items().setText("Cmaj7\nDm7\nDm9\nG7");
        b->setText("Dm9");
        b->OnChange = [&log, b](TObject *) { log.push_back("change " + b->Text()); };
        b->OnClick = [&log, b](TObject *) { log.push_back("click " + b->Text()); };
        b->OnSelect = [&log, b](TObject *) { log.push_back("select " + std::to_string(b->ItemIndex())); };
        b->OnDropDown = [&log](TObject *) { log.push_back("drop"); };
        b->setText("dm");  // from code: nothing runs
    }
    hidden.Show();
    for (TComboBox *b : {&shown, &waiting}) {
        QWidget *edit = static_cast<QComboBox *>(b->widget())->lineEdit();
        ASSERT_NE(edit, nullptr);
        b->SetFocus();
        b->setText("");
        qvtest::key(edit, Qt::Key_G, "g");
        qvtest::key(edit, Qt::Key_Backspace);
        qvtest::key(edit, Qt::Key_D, "D");
        qvtest::key(edit, Qt::Key_M, "M");
        qvtest::key(b->widget(), Qt::Key_Down);
        qvtest::key(b->widget(), Qt::Key_Up);
        b->setDroppedDown(true);
        b->setDroppedDown(false);
    }
    EXPECT_FALSE(seen[0].empty());
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(waiting.Text(), shown.Text());
    EXPECT_EQ(waiting.ItemIndex(), shown.ItemIndex());
}
