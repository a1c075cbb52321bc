// Every window of the program opened as a user opens it, on a real X server: what the screen shows
// in the window's place is what Qt renders for the window, under the dark start skin and after a
// change to a light one. The screen is read back from the root window twice: through Qt, and
// through `xwd -root`, the X server's own tool a tester uses (it reads each window that has a
// colormap of its own separately, and shows a window wrongly when that goes astray). Needs an X display named by
// QV_TEST_DISPLAY (scripts/test starts a private Xvfb); skipped without one.
#include "OnDisplay.h"

#include "chordlists/RelWindow.h"
#include "controls/Dialogs.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/mmoveunit.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/Arp1Chan.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Scaleby.h"
#include "mainwindow/SmallForms.h"
#include "midi/layout.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "songfile/SavingUnit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QKeyEvent>
#include <QComboBox>
#include <QAbstractItemView>
#include <QRegion>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The order in which the program's windows were last shown: a window shown later lies above.
class ShowOrder : public QObject {
public:
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }
    int of(const QWidget *w) const { return order_.value(w, 0); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            order_[static_cast<QWidget *>(o)] = ++next_;
        return false;
    }

private:
    QHash<const QWidget *, int> order_;
    int next_ = 0;
};

struct Opener {
    const char *what;                // what the user does
    std::function<void()> open;
    // The window is modal: the check runs while it is up (what open() arranges), not after.
    bool modal = false;
};

// The whole screen as `xwd -root` reads it; a null image when the tool fails. The dump is a
// header of 32-bit big-endian fields, the window name, a colour table and the rows of pixels.
QImage xwdScreen()
{
    QProcess xwd;
    xwd.start("xwd", {"-root", "-silent"});
    if (!xwd.waitForFinished(10000) || xwd.exitStatus() != QProcess::NormalExit || xwd.exitCode() != 0)
        return {};
    const QByteArray d = xwd.readAllStandardOutput();
    auto be32 = [&d](qsizetype at) {
        const auto *p = reinterpret_cast<const uchar *>(d.constData() + at);
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    };
    if (d.size() < 100)
        return {};
    enum { HeaderSize, Version, Format, Depth, Width, Height, XOffset, ByteOrder, BitmapUnit, BitOrder, Pad,
           BitsPerPixel, BytesPerLine, VisualClass, RedMask, GreenMask, BlueMask, BitsPerRgb, MapEntries, NColors };
    auto field = [&be32](int i) { return be32(qsizetype(i) * 4); };
    const quint32 w = field(Width), h = field(Height), bpp = field(BitsPerPixel), bpl = field(BytesPerLine);
    const qsizetype pixels = qsizetype(field(HeaderSize)) + qsizetype(field(NColors)) * 12;
    if (field(Version) != 7 || field(Format) != 2 || (bpp != 24 && bpp != 32) || d.size() < pixels + qsizetype(bpl) * h)
        return {};
    const quint32 masks[3] = {field(RedMask), field(GreenMask), field(BlueMask)};
    const bool lsbFirst = field(ByteOrder) == 0;
    QImage img(int(w), int(h), QImage::Format_RGB32);
    // The common layout (8-bit channels, least significant byte first) is Qt's own: rows copied.
    if (bpp == 32 && lsbFirst && masks[0] == 0xff0000 && masks[1] == 0xff00 && masks[2] == 0xff) {
        for (quint32 y = 0; y < h; ++y)
            std::memcpy(img.scanLine(int(y)), d.constData() + pixels + qsizetype(bpl) * y, size_t(w) * 4);
        return img;
    }
    for (quint32 y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const uchar *>(d.constData() + pixels + qsizetype(bpl) * y);
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
        for (quint32 x = 0; x < w; ++x) {
            const uchar *p = row + x * (bpp / 8);
            quint32 v = 0;
            for (quint32 b = 0; b < bpp / 8; ++b)
                v |= quint32(p[b]) << (lsbFirst ? 8 * b : 8 * (bpp / 8 - 1 - b));
            int c[3];
            for (int k = 0; k < 3; ++k) {
                const quint32 m = masks[k];
                const int shift = m ? __builtin_ctz(m) : 0;
                const quint32 top = m >> shift;
                c[k] = top ? int((v & m) >> shift) * 255 / int(top) : 0;
            }
            out[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return img;
}

// A user's choice of a list's item: the list dropped down, the item picked with the keys.
void choose(TComboBox *box, int steps)
{
    auto *c = static_cast<QComboBox *>(box->widget());
    c->showPopup();
    QWidget *list = c->view();
    for (int i = 0; i < steps; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(list, &down);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
}

// A user's click on a control: pressed and released over its middle.
void click(TControl *c, Qt::MouseButton b = Qt::LeftButton)
{
    QWidget *w = c->widget();
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TMenuItem *viewItem(const char *caption)
{
    for (TMenuItem *m : Form1->viewItems)
        if (m->Caption() == caption)
            return m;
    return nullptr;
}

// Every window, each through what a user does to open it (a window opened only by another
// window's command is reached through that command).
std::vector<std::pair<TForm *, Opener>> openers()
{
    Tmidiplayer &p1 = *midiplayer;
    auto viewMenu = [](const char *caption) {
        return [caption] {
            TMenuItem *m = viewItem(caption);
            ASSERT_NE(m, nullptr) << caption;
            m->Click();
        };
    };
    auto player1 = [] { Form1->Player1Button->Click(); };
    auto keyboard = [] { Form1->KeyboardButton->Click(); };
    std::vector<std::pair<TForm *, Opener>> all = {
        {midiplayer, {"main window: Player 1", player1}},
        {voiceinfo, {"main window: Player 1 (opens Mix too)", player1}},
        {zmidiplayer, {"Player 1: Player2...", [&p1] { Form1->Player1Button->Click(); playerlinks(p1).plyr2->Click(); }}},
        {PianoGraph, {"main window: Keyboard", keyboard}},
        {ArpForm, {"keyboard: Arp1", [] { Form1->KeyboardButton->Click(); click(PianoGraph->arp1play); }}},
        {ArpF3, {"keyboard: Arp2", [] { Form1->KeyboardButton->Click(); click(PianoGraph->arp2play); }}},
        {ArpF2, {"keyboard: Arp3", [] { Form1->KeyboardButton->Click(); click(PianoGraph->playarp2); }}},
        {ArpForm2, {"keyboard: right click on Arp1", [] { Form1->KeyboardButton->Click(); click(PianoGraph->arp1play, Qt::RightButton); }}},
        {ArpF32, {"keyboard: right click on Arp2", [] { Form1->KeyboardButton->Click(); click(PianoGraph->arp2play, Qt::RightButton); }}},
        {ArpF22, {"keyboard: right click on Arp3", [] { Form1->KeyboardButton->Click(); click(PianoGraph->playarp2, Qt::RightButton); }}},
        {GuitarGraph, {"main window: Fretboard", [] { Form1->FretboardButton->Click(); }}},
        {KeyPickForm, {"main window: Scales", [] { Form1->Key->Click(); }}},
        {Generate, {"main window: Run List", [] { Form1->run2->Click(); }}},
        {SessionForm, {"main window: Assembly", [] { Form1->AssemblyButton->Click(); }}},
        {Form4, {"View: Acc Slice", viewMenu("Acc Slice")}},
        {Instrumentform, {"View: General Midi", viewMenu("General Midi")}},
        {miditextform, {"View: Export Record", [] { Form1->Record1->Click(); }}},
        {TextForm, {"Text: View Text Win", [] { Form1->ViewTextWin1->Click(); }}},
        {HelpForm, {"Help: Contents", [] { Form1->Contents1->Click(); }}},
        {AboutBox, {"Help: About", [] { Form1->About1->Click(); }}},
        {pianoroll, {"Player 1: Grid", [&p1] { Form1->Player1Button->Click(); playerlinks(p1).grid->Click(); }}},
        {mmoves, {"Player 1: Cursor Pl", [&p1] { Form1->Player1Button->Click(); playerlinks(p1).cursorButt->Click(); }}},
        {Inputinfo, {"main window: a letter typed in a note field", [] {
             char k = 'x';
             Form1->notefieldKeyPress(Form1->Edit[1], k);
         }}},
    };
    // Windows other windows open.
    all.push_back({extsubchords, {"keyboard menu: Extensions", [] { Form1->KeyboardButton->Click(); PianoGraph->Extensions1->Click(); }}});
    all.push_back({Varianceform, {"keyboard menu: Variance 1", [] { Form1->KeyboardButton->Click(); PianoGraph->N11->Click(); }}});
    all.push_back({var2form, {"Variance: N.H.", [] {
                       Form1->KeyboardButton->Click();
                       PianoGraph->N11->Click();
                       click(Varianceform->nhButton);
                   }}});
    all.push_back({MidiinfoForm4, {"Player 1: Midi In Plyr with no input channel chosen", [&p1] {
                       Form1->Player1Button->Click();
                       if (p1.miplyr->Checked())  // left checked before: the user's click unchecks it first
                           click(p1.miplyr);
                       click(p1.miplyr);
                   }}});
    all.push_back({Form5, {"Acc Slice: its slice button", [] {
                       TMenuItem *m = viewItem("Acc Slice");
                       ASSERT_NE(m, nullptr);
                       m->Click();
                       click(Form4->sButton1);
                   }}});
    all.push_back({Arp1Chan, {"Run List: a tonic chosen", [] {
                       Form1->run2->Click();
                       choose(Generate->tonic2, 2);
                   }}});
    // The closing question: checked while it waits for its answer, then answered "No".
    all.push_back({SaveForm, {"main window closed", [] { Form1->Close(); }, true}});
    // Shown only while a song file is written (File > Save): shown as the command shows it.
    all.push_back({SavingForm, {"shown by File > Save while it writes", [] { showRestored(SavingForm); }}});
    // No command of the program shows these: shown as code would.
    for (TForm *f : {static_cast<TForm *>(syncarpsalt), static_cast<TForm *>(Form6),
                     static_cast<TForm *>(LayoutForm), static_cast<TForm *>(namechordtype),
                     static_cast<TForm *>(syncarps), static_cast<TForm *>(WebForm)})
        all.push_back({f, {"shown from code (no command opens it)", [f] { showRestored(f); }}});
    return all;
}

// The top-level widgets of the program's windows.
const QSet<const QWidget *> &programWindows()
{
    static QSet<const QWidget *> all;
    if (all.isEmpty()) {
        all.insert(Form1->widget());
        for (const auto &[form, opener] : openers())
            all.insert(form->widget());
    }
    return all;
}

// The share of the window's visible part (not under a window shown after it) where the screen
// (a picture of the whole root window) shows what Qt renders for the window.
double shownAsRendered(const QWidget *w, const ShowOrder &order, const QImage &screen)
{
    QRegion visible(0, 0, w->width(), w->height());
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    for (const QWidget *o : QApplication::topLevelWidgets())
        if (o != w && o->isVisible() && order.of(o) > order.of(w))
            visible -= o->frameGeometry().translated(-at);
    if (visible.isEmpty())
        return 1.0;
    const QImage rendered = const_cast<QWidget *>(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    long all = 0, same = 0;
    for (const QRect &r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPoint on = at + QPoint(x, y);
                if (!screen.rect().contains(on) || x >= rendered.width() || y >= rendered.height())
                    continue;
                ++all;
                const QRgb a = screen.pixel(on), b = rendered.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
                    std::abs(qBlue(a) - qBlue(b)) <= 16)
                    ++same;
            }
    return all ? double(same) / double(all) : 1.0;
}

// Waits (a bound, not a measure) until every window shown shows as rendered, read through Qt
// and through xwd; the windows that never did, with their shares and the reader that saw it.
std::string unpainted(const ShowOrder &order)
{
    constexpr double enough = 0.9;
    return onceShown([&order] {
        std::string faults;
        const QImage screens[2] = {
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32),
            xwdScreen()};
        const char *reader[2] = {"screen", "xwd"};
        for (int i = 0; i < 2; ++i)
            if (screens[i].isNull())
                faults += std::string(" no picture from ") + reader[i];
        // Drawing a window for the comparison can polish it, and a polish can delete a top-level
        // helper widget of the skins (an unshown palette probe): the list is walked guarded.
        std::vector<QPointer<QWidget>> tops;
        for (QWidget *w : QApplication::topLevelWidgets())
            tops.emplace_back(w);
        for (const QPointer<QWidget> &w : tops) {
            if (!w || !w->isVisible() || !programWindows().contains(w))
                continue;
            for (int i = 0; i < 2; ++i) {
                if (screens[i].isNull())
                    continue;
                const double share = shownAsRendered(w, order, screens[i]);
                if (share < enough)
                    faults += " \"" + w->windowTitle().toStdString() + "\" " + std::to_string(int(share * 100)) +
                              "% (" + reader[i] + ")";
            }
        }
        return faults;
    });
}

class OnScreen : public OnDisplayTest {
protected:
    void useSkin(const char *caption)
    {
        const int i = skinIndex(caption);
        ASSERT_GE(i, 0) << caption;
        Form1->skinMenu[size_t(i)]->Click();
        ASSERT_TRUE(Form1->sSkinManager1->SkinLoaded()) << caption;
    }
    // Opens each window as a user does, with only the main window on screen before.
    void everyWindowPaints(const char *skin)
    {
        for (const auto &[form, opener] : openers()) {
            SCOPED_TRACE(std::string(skin) + ", " + opener.what);
            backToStartState();
            processEvents();
            if (opener.modal) {
                bool asked = false;
                std::string faults;
                TForm *modal = form;
                dlg->modalActions.push_back([&, modal](TForm &f) {
                    asked = &f == modal && f.Showing();
                    faults = unpainted(order);
                    f.setModalResult(mrNo);
                });
                opener.open();
                EXPECT_TRUE(asked);
                EXPECT_EQ(faults, "");
                continue;
            }
            opener.open();
            ASSERT_TRUE(form->Showing());
            EXPECT_EQ(unpainted(order), "");
        }
        backToStartState();
    }
    ShowOrder order;
};

TEST_F(OnScreen, EveryWindowPaintsInTheDarkStartSkinAndAfterAChangeToALightOne)
{
    useSkin("Fluent Night");
    Form1->Show();
    EXPECT_EQ(unpainted(order), "") << "main window";
    everyWindowPaints("Fluent Night");
    // The skin change shows Player 1, Mix and the keyboard itself.
    useSkin("Air");
    EXPECT_EQ(unpainted(order), "") << "after the change to Air";
    everyWindowPaints("Air");
}

}  // namespace
