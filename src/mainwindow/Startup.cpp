#include "mainwindow/Startup.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "chordlists/Extensions.h"
#include "controls/Skins.h"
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
#include "mainwindow/MainInputs.h"
#include "mainwindow/Scaleby.h"
#include "mainwindow/SmallForms.h"
#include "midi/layout.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "songfile/SavingUnit.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {
std::vector<std::string> order;

struct Window {
    const void *slot;
    std::function<void()> make;
};

// A window's making: the global points at it before its creation handler runs, as handlers of
// the window itself read it through the global.
template <typename T>
Window window(FormSlot<T> &slot, const char *className)
{
    return {&slot, [&slot, className] {
                slot = new T();
                order.emplace_back(className);
                slot.made()->FormCreate();
            }};
}

const std::vector<Window> &windows()
{
    static const std::vector<Window> all = {
        window(Form1, "TForm1"),
        window(ArpForm2, "TArpForm2"),
        window(ArpF22, "TArpF22"),
        window(ArpF32, "TArpF32"),
        window(syncarpsalt, "Tsyncarpsalt"),
        window(Form6, "TForm6"),
        window(var2form, "Tvar2form"),
        window(Generate, "TGenerate"),
        window(extsubchords, "Textsubchords"),
        window(KeyPickForm, "TKeyPickForm"),
        window(midiplayer, "Tmidiplayer"),
        window(zmidiplayer, "Tzmidiplayer"),
        window(PianoGraph, "TPianoGraph"),
        window(AboutBox, "TAboutBox"),
        window(LayoutForm, "TLayoutForm"),
        window(SaveForm, "TSaveForm"),
        window(namechordtype, "Tnamechordtype"),
        window(miditextform, "Tmiditextform"),
        window(Inputinfo, "TInputinfo"),
        window(Varianceform, "TVarianceform"),
        window(Instrumentform, "TInstrumentform"),
        window(Arp1Chan, "TArp1Chan"),
        window(voiceinfo, "Tvoiceinfo"),
        window(TextForm, "TTextForm"),
        window(syncarps, "Tsyncarps"),
        window(mmoves, "Tmmoves"),
        window(ArpForm, "TArpForm"),
        window(ArpF2, "TArpF2"),
        window(ArpF3, "TArpF3"),
        window(WebForm, "TWebForm"),
        window(HelpForm, "THelpForm"),
        window(SavingForm, "TSavingForm"),
        window(MidiinfoForm4, "TMidiinfoForm4"),
        window(Form4, "TForm4"),
        window(Form5, "TForm5"),
        window(SessionForm, "TSessionForm"),
        window(pianoroll, "Tpianoroll"),
        window(GuitarGraph, "TGuitarGraph"),
    };
    return all;
}

size_t made = 0;            // windows made so far, in their order
bool making = false;        // a window's constructor or creation handler runs
bool finishAsked = false;   // from within a making: the rest follow right after it
bool idleWorkAfter = false; // the deferred start-up work starts once all are made
std::function<void(const char *)> makingWatch;

void allMade();
void mainWindowExposed();

// Whatever a musician does, and the program's end, comes after every window is made: what it
// does may read or change any window, and a later window's creation handler must not undo it.
class FirstActs : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::FileOpen:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Quit:
            finishMakingWindows();
            break;
        case QEvent::MetaCall:
            // A call queued to no window: the MIDI input, the MIDI system's news, a message.
            if (!o->isWidgetType())
                finishMakingWindows();
            break;
        case QEvent::Expose:
            if (Form1.made() && o == Form1.made()->widget()->windowHandle() &&
                Form1.made()->widget()->windowHandle()->isExposed())
                mainWindowExposed();
            break;
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }
};
FirstActs *firstActs = nullptr;
QTimer *idleMaker = nullptr;
bool idleAsked = false;       // the windows left are made while idle
bool exposeWaitOver = false;  // they no longer wait for the main window to be on screen
constexpr int kMostExposeWaitMs = 1000;

void mainWindowExposed()
{
    exposeWaitOver = true;
    if (idleAsked && (!idleMaker || !idleMaker->isActive()))
        makeWindowsWhenIdle();
}

void makeNext()
{
    const size_t i = made;
    making = true;
    windows()[i].make();
    making = false;
    made = i + 1;
    if (made == windows().size())
        formslots::waiting = false;
    if (makingWatch)
        makingWatch(order.back().c_str());
    if (made == windows().size())
        allMade();
}

void makeThrough(size_t last)
{
    if (making)
        return;
    while (made <= last && made < windows().size())
        makeNext();
    if (finishAsked) {
        finishAsked = false;
        makeThrough(windows().size() - 1);
    }
}

void makeSlot(const void *slot)
{
    if (making)
        return;  // a window not yet made reads as none to the handlers of those before it
    for (size_t i = made; i < windows().size(); ++i)
        if (windows()[i].slot == slot) {
            makeThrough(i);
            return;
        }
}

// What start-up does once every window exists.
void allMade()
{
    if (idleMaker)
        idleMaker->stop();
    if (firstActs) {
        qApp->removeEventFilter(firstActs);
        firstActs->deleteLater();
        firstActs = nullptr;
    }
    // Every new widget asks to be polished against the skin at the next event loop; for the
    // windows that start hidden that is most of the start-up, for nothing seen. Showing a
    // window polishes it with all its controls, so the requests can go.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    // The main window shown first set the hints of the windows there were then.
    if (Form1.made()->Visible())
        Form1.made()->applyHints();
    if (idleWorkAfter)
        finishDeferredWhenIdle();
}
}  // namespace

const std::vector<std::string> &creationOrder() { return order; }

void createMainWindow()
{
    if (made)
        return;  // once per process
    Application.setTitle("Quorvanta Cadentor");
    Application.setHelpFile("");
    formslots::setMaker(&makeSlot, [] {
        if (!making)
            finishMakingWindows();
    });
    formslots::waiting = true;
    firstActs = new FirstActs();
    qApp->installEventFilter(firstActs);
    makeNext();
    Application.setMainForm(Form1);
    // While the clock plays, a new skin reaches the hidden windows seen by the idle work only once
    // it stops or they are shown.
    holdHiddenRestyleWhile([] { return midiplayer.made() && midiplayer.made()->Timer1->Enabled(); });
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
}

void createAllWindows()
{
    createMainWindow();
    finishMakingWindows();
}

void makeWindowsWhenIdle()
{
    idleAsked = true;
    if (made == windows().size())
        return;
    // The main window is drawn first: the making starts once it is on screen (or, should the
    // display never say so, a little later).
    const QWidget *main = Form1.made()->widget();
    if (main->isVisible() && !(main->windowHandle() && main->windowHandle()->isExposed()) && !exposeWaitOver) {
        QTimer::singleShot(kMostExposeWaitMs, qApp, [] {
            exposeWaitOver = true;
            mainWindowExposed();
        });
        return;
    }
    if (!idleMaker) {
        idleMaker = new QTimer(qApp);
        idleMaker->setInterval(0);
        QObject::connect(idleMaker, &QTimer::timeout, [] {
            if (!making && made < windows().size()) {
                makeThrough(made);  // the next one (and the rest, if an act came meanwhile)
                QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
            }
        });
    }
    idleMaker->start();
}

void finishMakingWindows()
{
    if (making) {
        finishAsked = true;
        return;
    }
    if (made > 0)
        makeThrough(windows().size() - 1);
}

bool windowsLeftToMake() { return made > 0 && made < windows().size(); }

void watchWindowMaking(std::function<void(const char *className)> watch) { makingWatch = std::move(watch); }

void shutdownProgram()
{
    if (!Form1.made())
        return;
    finishMakingWindows();
    midiplayer->Timer1->setEnabled(false);
    Form1->shutdownPorts();
}

void startProgramWindows()
{
    createMainWindow();
    // The deferred start-up work (skin and polish of the hidden windows) follows the making.
    idleWorkAfter = true;
    Form1->Show();
    if (windowsLeftToMake())
        makeWindowsWhenIdle();
    else
        finishDeferredWhenIdle();
}

int runProgram()
{
    startProgramWindows();
    const int rc = QApplication::exec();
    shutdownProgram();
    return rc;
}
