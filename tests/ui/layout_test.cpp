// Every visible control of every window at its start size: its caption fits, and it covers no
// sibling. Runs under each skin of ui::skins().
#include "ui/ui_support.h"

#include "player/PlayerLinkControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

std::string plain(const QString &text)
{
    QString t = text;
    t.replace("&&", "\x01");
    t.remove('&');
    t.replace("\x01", "&");
    return t.toStdString();
}

std::string describe(const TControl *c)
{
    std::ostringstream o;
    o << (c->Name().empty() ? std::string("(unnamed)") : c->Name());
    const std::string cap = c->Caption();
    if (!cap.empty())
        o << " \"" << cap << "\"";
    const QRect g = c->widget()->geometry();
    o << " at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    return o.str();
}

// The width a control's caption needs, or -1 when the control shows no caption of its own.
int captionNeed(const QWidget *w)
{
    if (auto *b = qobject_cast<const QCheckBox *>(w))
        return b->text().isEmpty() ? -1 : b->sizeHint().width();
    if (auto *b = qobject_cast<const QRadioButton *>(w))
        return b->text().isEmpty() ? -1 : b->sizeHint().width();
    if (auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty())
            return -1;
        // The text must fit the room the skin leaves inside the frame and padding.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QFontMetrics fm(b->font());
        return fm.horizontalAdvance(QString::fromStdString(plain(b->text()))) + b->width() - inside.width();
    }
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return -1;
        const QFontMetrics fm(b->font());
        return fm.horizontalAdvance(QString::fromStdString(plain(b->text()))) + 6;
    }
    if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        // A box showing a text of the program's (not typed by the user at start).
        if (e->text().isEmpty())
            return -1;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? 1 : 0;
        const QRect inside = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QFontMetrics fm(e->font());
        return fm.horizontalAdvance(e->text()) + e->width() - inside.width() + 4;
    }
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return -1;
        const QFontMetrics fm(l->font());
        int widest = 0;
        for (const QString &line : l->text().split('\n'))
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(plain(line))));
        return widest + l->contentsMargins().left() + l->contentsMargins().right();
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return -1;
        const QFontMetrics fm(g->font());
        // The skins put the title 6 pixels in, with 3 pixels either side.
        return fm.horizontalAdvance(QString::fromStdString(plain(g->title()))) + 12;
    }
    return -1;
}

// The room a control takes on screen. A transparent label paints no background, so it covers
// only the ink of its text: the arpeggiators' contour labels stand closer than their boxes.
QRect covered(const TControl *c)
{
    const QRect g = c->widget()->geometry();
    auto *t = dynamic_cast<const TLabel *>(c);
    auto *l = qobject_cast<const QLabel *>(c->widget());
    if (!t || !l || !t->Transparent() || l->text().isEmpty() || l->wordWrap())
        return g;
    const QFontMetrics fm(l->font());
    const QString text = QString::fromStdString(plain(l->text()));
    const QRect ink = fm.tightBoundingRect(text);
    const int room = g.width() - l->contentsMargins().left() - l->contentsMargins().right();
    int x = g.x() + l->contentsMargins().left();
    if (l->alignment() & Qt::AlignHCenter)
        x += (room - fm.horizontalAdvance(text)) / 2;
    else if (l->alignment() & Qt::AlignRight)
        x += room - fm.horizontalAdvance(text);
    return QRect(x + ink.x(), g.y(), ink.width(), g.height());
}

bool shown(const TControl *c, const QWidget *top)
{
    const QWidget *w = c->widget();
    return w && w->isVisibleTo(top) && w->width() > 0 && w->height() > 0;
}

void walk(const TControl &parent, const QWidget *top, std::vector<std::string> &faults)
{
    std::vector<const TControl *> kids;
    for (const TControl *c : parent.Controls())
        if (shown(c, top))
            kids.push_back(c);
    for (const TControl *c : kids) {
        const int need = captionNeed(c->widget());
        if (need > c->widget()->width())
            faults.push_back("clipped: " + describe(c) + ", needs " + std::to_string(need));
        walk(*c, top, faults);
    }
    for (size_t i = 0; i < kids.size(); ++i)
        for (size_t j = i + 1; j < kids.size(); ++j)
            if (covered(kids[i]).intersects(covered(kids[j])))
                faults.push_back("overlap: " + describe(kids[i]) + " and " + describe(kids[j]));
}

// The faults of one window shown at its start size under the skin in force.
std::vector<std::string> layoutFaults(const ui::Window &win)
{
    const bool wasVisible = win.form->Visible();
    win.form->Show();
    processEvents();
    std::vector<std::string> faults;
    walk(*win.form, win.form->widget(), faults);
    if (!wasVisible)
        win.form->Hide();
    return faults;
}

std::string joined(const std::vector<std::string> &faults)
{
    std::string all;
    for (const std::string &f : faults)
        all += "\n  " + f;
    return all;
}

class Layout : public ProgramTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Layout, EveryCaptionFitsAndNoControlCoversASibling)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    for (const ui::Window &win : ui::windows()) {
        ASSERT_NE(win.form, nullptr) << win.name;
        const auto &owed = ui::layoutOwed();
        if (std::find(owed.begin(), owed.end(), win.name) != owed.end()) {
            std::printf("layout of %s not checked: its controls are not placed yet\n", win.name);
            continue;
        }
        const std::vector<std::string> faults = layoutFaults(win);
        EXPECT_TRUE(faults.empty()) << win.name << " under \"" << GetParam() << "\":" << joined(faults);
    }
}

// The tick mark (box or circle) of every check box and radio button, those of radio groups too,
// shows whole: inside the button, and the button inside what holds it.
std::vector<std::string> cutMarks(const ui::Window &win)
{
    const bool wasVisible = win.form->Visible();
    win.form->Show();
    processEvents();
    std::vector<std::string> faults;
    QWidget *top = win.form->widget();
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        const bool radio = qobject_cast<QRadioButton *>(b);
        if ((!radio && !qobject_cast<QCheckBox *>(b)) || !b->isVisibleTo(top))
            continue;
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect mark =
            b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
        const QRect room = b->parentWidget()->rect();
        if (!b->rect().contains(mark) || !room.contains(b->geometry()))
            faults.push_back(plain(b->text()) + " (" + b->objectName().toStdString() + " in " + b->parentWidget()->objectName().toStdString() +
                             "): mark " + std::to_string(mark.height()) + " high in a button of " +
                             std::to_string(b->height()) + " at y " + std::to_string(b->y()) + " of " +
                             std::to_string(room.height()));
    }
    if (!wasVisible)
        win.form->Hide();
    return faults;
}

TEST_P(Layout, EveryTickMarkShowsWhole)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    for (const ui::Window &win : ui::windows()) {
        const std::vector<std::string> faults = cutMarks(win);
        EXPECT_TRUE(faults.empty()) << win.name << " under \"" << GetParam() << "\":" << joined(faults);
    }
}

// Player 1 with its hidden section controls shown: "Lp2" checked (the second pattern's frame joins
// the section group), slicing running (slice lengths, snap and walk arrows) and both on-point
// repeat rows ("Kb Trig=", "Kb Acc=" with their spins) on.
TEST_P(Layout, PlayerSlicingWithLp2AndRepeatsKeepsItsControlsApart)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    Tmidiplayer &m = *midiplayer;
    const uint16_t oldloop = mainloop, oldnuminloop = m.numinloop;
    const int oldsam = m.samSpin->Value(), oldmax = m.atloopSpin->MaxValue();
    mainloop = 192;
    m.numinloop = 48;
    m.samSpin->setValue(8);
    m.atloopSpin->setMaxValue(8);
    m.atloopSpin->setValue(3);
    m.StayAtLp->setChecked(true);
    m.StayAtLpMouseUp(m.StayAtLp, mbRight, {}, 0, 0);
    playerlinks(m).lpnew->setChecked(true);
    m.trigtrig->Click();
    m.xtrigacc->Click();
    const TControl *mustshow[] = {playerlinks(m).Bevel8, m.snapupdn, m.snaplab, m.zz,  m.lengths[5],
                                  m.reptrigspin,         m.repaccspin, playerlinks(m).reptriglab,
                                  playerlinks(m).repacclab};
    for (const TControl *c : mustshow)
        EXPECT_TRUE(c->Visible()) << c->Name();
    const std::vector<std::string> faults = layoutFaults({"Tmidiplayer", midiplayer});

    m.trigtrig->Click();
    m.xtrigacc->Click();
    playerlinks(m).lpnew->setChecked(false);
    m.StayAtLp->setChecked(false);
    m.samSpin->setValue(oldsam);
    m.atloopSpin->setMaxValue(oldmax);
    m.numinloop = oldnuminloop;
    mainloop = oldloop;
    EXPECT_FALSE(m.snapupdn->Visible());
    EXPECT_TRUE(faults.empty()) << "Tmidiplayer slicing, with Lp2 and Kb Trig=/Kb Acc= under \"" << GetParam()
                                << "\":" << joined(faults);
}

// Player 2 telling that a store made no real-time take: the word fits beside the song buttons.
TEST_P(Layout, Player2SaysWhyAStoreMadeNoTake)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    zmidiplayer->takestatus->setCaption("No real-time take while a loop plays");
    const std::vector<std::string> faults = layoutFaults({"Tzmidiplayer", zmidiplayer});
    zmidiplayer->takestatus->setCaption("");
    EXPECT_TRUE(faults.empty()) << "Tzmidiplayer with its take word under \"" << GetParam() << "\":" << joined(faults);
}

// Player 1's take telling that it waits for the outside clock: the word fits beside "Clip Mode".
TEST_P(Layout, PlayerSaysItsTakeWaitsForTheClock)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    midiplayer->takewait->setVisible(true);
    const std::vector<std::string> faults = layoutFaults({"Tmidiplayer", midiplayer});
    midiplayer->takewait->setVisible(false);
    EXPECT_TRUE(faults.empty()) << "Tmidiplayer with its take's wait under \"" << GetParam() << "\":" << joined(faults);
}

// The generator borrowing the main window's input scale list after a chord Run, with its result
// labels filled, and the main window once the list is back.
TEST_P(Layout, InputScaleListDockedInTheGeneratorAndBackKeepsControlsApart)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    Form1->keyfield->Items().Add(" C  D  E  F  G  A  B -C  Major");
    Form1->keyfield->setItemIndex(0);
    Generate->dockKeyfield();
    for (int i = 1; i <= 16; ++i)
        Generate->resultLabel[i]->setCaption("[---------]");
    const std::vector<std::string> docked = layoutFaults({"TGenerate", Generate});
    EXPECT_EQ(Form1->keyfield->Parent(), Generate);
    Generate->Close();
    const std::vector<std::string> back = layoutFaults({"TForm1", Form1});
    EXPECT_EQ(Form1->keyfield->Parent(), Form1);
    for (int i = 1; i <= 16; ++i)
        Generate->resultLabel[i]->setCaption("");
    Form1->keyfield->Items().Clear();
    EXPECT_TRUE(docked.empty()) << "generator with the scale list under \"" << GetParam() << "\":" << joined(docked);
    EXPECT_TRUE(back.empty()) << "main window with the scale list back under \"" << GetParam() << "\":" << joined(back);
}

// The small windows of the main window's commands under every sheet and with no skin at all.
class SmallWindowsLayout : public ProgramTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SmallWindowsLayout, EveryCaptionFitsAndNoControlCoversASibling)
{
    ASSERT_TRUE(ui::useSkinOrNone(GetParam()));
    const ui::Window small[] = {{"TInstrumentform", Instrumentform}, {"THelpForm", HelpForm},
                                {"TTextForm", TextForm},             {"TInputinfo", Inputinfo},
                                {"TAboutBox", AboutBox},             {"TSaveForm", SaveForm},
                                {"TForm6", Form6}};
    for (const ui::Window &win : small) {
        const std::vector<std::string> faults = layoutFaults(win);
        EXPECT_TRUE(faults.empty()) << win.name << " under \"" << GetParam() << "\":" << joined(faults);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSkinsAndNone, SmallWindowsLayout, ::testing::ValuesIn(ui::allSkinsAndNone()),
                         ui::skinTestName);

INSTANTIATE_TEST_SUITE_P(AllSkinsAndNone, Layout, ::testing::ValuesIn(ui::allSkinsAndNone()), ui::skinTestName);

}  // namespace
