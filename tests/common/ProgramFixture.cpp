#include "common/ProgramFixture.h"

#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/Shared.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

#include <vector>

namespace {
ScriptedDialogs *scripted = nullptr;
MemoryClipboard *clip = nullptr;
QSize mainStartSize;

// The program-wide values as start-up leaves them: the page and its parse, the chord library and
// the note names, the list lengths and play switches. Every test starts from them again, so what
// one test typed, parsed or loaded cannot reach the next. The list pointers are not among them: a
// window's reset may free the list start-up pointed at (the fixtures set the lists they play).
#define QV_SHARED_FIELDS(X)                                                                      \
    X(mainloop) X(acc2loop) X(chanon) X(storeplay) X(playpause)     \
    X(p2active) X(p2play) X(selfilter) X(posbar) X(posbeat) X(postick) X(arp1run) X(arp2run)      \
    X(arp3run) X(arp1altrun) X(arp2altrun) X(arp3altrun) X(curpage) X(chordpages) X(curpagenum) \
    X(pageclip) X(inputrecs) X(inputnum) X(inscale) X(havenotes) X(nothavenotes) X(extscale)    \
    X(havegiven) X(nothavegiven) X(parseerr) X(parseindx) X(fileroot) X(chordlib) X(libnum)     \
    X(libnum2) X(sharpnames) X(flatnames) X(degnames) X(romannames) X(useflats) X(listflats)    \
    X(letmode) X(romanon) X(genlist) X(nhlist1) X(nhlist2) X(nhlist3) X(genlistnum)              \
    X(lastlistnum) X(exclast) X(inclast) X(numelimon) X(copytext) X(graphset) X(posclip)        \
    X(graphclick) X(graphplay) X(kbfbon) X(kb1on) X(tmpcnt)

struct SharedState {
#define QV_DECL(f) std::remove_reference_t<decltype(::f)> f;
    QV_SHARED_FIELDS(QV_DECL)
#undef QV_DECL
};
std::unique_ptr<SharedState> startShared;
// The players' list selectors: a list window in front sets the range of their "Transpose" spins
// (and closing one hands them another), and a list pick moves them; a slice sets the range of
// Player 1's section spins. A test would leave either to the next. They go back without their
// change handlers (which would replace the loop's notes or divide the loop anew).
struct SpinRange {
    TSpinEdit *spin;
    int min, max, value;
};
std::vector<SpinRange> startRanges;
// The keyboard's triggers (Trig, Acc and the two Lp ones): their patterns, allowed notes and walk
// positions move with every note they fire and every pattern a test sets.
struct StartModels {
    kbtrig::TrigFields trT, trA, trL, trL2;
    // The Mix window's rows: a channel choice paints them, and the grid reads its yellow ones.
    mix::Model mix;
    // The keyboard's list choice (Main, Acc or Acc2): the edits and the undo work on that list.
    TRadioButton *list;
};
std::unique_ptr<StartModels> startModels;
// The windows shown right after start-up; any other window a test showed is hidden again, since
// a window in front changes what the players' commands act on.
QSet<QWidget *> startShown;

void takeSharedState()
{
    startShared = std::make_unique<SharedState>();
#define QV_TAKE(f) startShared->f = ::f;
    QV_SHARED_FIELDS(QV_TAKE)
#undef QV_TAKE
}

void takeModels()
{
    const TPianoGraph &kb = *PianoGraph;
    TRadioButton *list = nullptr;
    for (TRadioButton *r : {kb.setmain, kb.setacc, kb.setacc2})
        if (r->Checked())
            list = r;
    startModels = std::make_unique<StartModels>(StartModels{kb.trT, kb.trA, kb.trL, kb.trL2, voiceinfo->m, list});
}

void takeSpinRanges()
{
    for (TSpinEdit *sp : {midiplayer->replacegroup->TransSpin, zmidiplayer->TransSpin, midiplayer->atloopSpin,
                          midiplayer->samSpin})
        startRanges.push_back({sp, sp->MinValue(), sp->MaxValue(), sp->Value()});
}

void restoreSharedState()
{
    TPianoGraph &kb = *PianoGraph;
    kb.trT = startModels->trT;
    kb.trA = startModels->trA;
    kb.trL = startModels->trL;
    kb.trL2 = startModels->trL2;
    voiceinfo->m = startModels->mix;
    if (startModels->list && !startModels->list->Checked())
        startModels->list->setChecked(true);
    for (const SpinRange &r : startRanges) {
        r.spin->setMinValue(r.min);
        r.spin->setMaxValue(r.max);
        if (r.spin->Value() != r.value) {
            const TNotifyEvent change = r.spin->OnChange;
            r.spin->OnChange = nullptr;
            r.spin->setValue(r.value);
            r.spin->OnChange = change;
        }
    }
#define QV_PUT(f) ::f = startShared->f;
    QV_SHARED_FIELDS(QV_PUT)
#undef QV_PUT
}
#undef QV_SHARED_FIELDS
}  // namespace

MemoryBackend &memory()
{
    if (!memoryBackend())
        setMidiBackend(std::make_unique<MemoryBackend>());
    return *memoryBackend();
}

ScriptedDialogs &startProgram() { return startProgramOn(nullptr); }

ScriptedDialogs &startProgramOn(std::unique_ptr<MidiBackend> backend)
{
    if (!scripted) {
        if (backend)
            setMidiBackend(std::move(backend));
        else
            memory();
        scripted = new ScriptedDialogs();
        setDialogs(scripted);
        clip = new MemoryClipboard();
        setClipboard(clip);
        createAllWindows();
        mainStartSize = QSize(Form1->Width(), Form1->Height());
        takeSharedState();
        takeSpinRanges();
        takeModels();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                startShown.insert(w);
    }
    return *scripted;
}

QSize mainWindowStartSize() { return mainStartSize; }

void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void backToStartState()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !startShown.contains(w))
            w->hide();
    // A window a test showed keeps its focused control after it is hidden; the next popup takes
    // the focus from it, and an editable box losing the focus takes the item matching its text
    // ("OFF" turns into "Off") in a later test. Start-up leaves no focus there: the focus goes
    // without the box (or its edit line) hearing of it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QWidget *f = w->focusWidget();
        if (!f || startShown.contains(w))
            continue;
        QList<QObject *> quiet = f->findChildren<QObject *>();
        quiet.append(f);
        QList<bool> was;
        for (QObject *o : quiet)
            was.append(o->blockSignals(true));
        f->clearFocus();
        for (qsizetype i = 0; i < quiet.size(); ++i)
            quiet[i]->blockSignals(was[i]);
    }
    restoreSharedState();
}

namespace {
// Back to the start state of the windows, the shared values, the port and the clock.
void resetProgram(ScriptedDialogs &dlg, MemoryBackend &mem)
{
    backToStartState();
    LayoutForm->closePort();
    LayoutForm->mididev = 0;
    LayoutForm->mididevin = -1;
    LayoutForm->mdevin = false;
    try {
        Form1->MidiInput1->Stop();
        Form1->MidiInput1->Close();
    } catch (const std::runtime_error &) {
    }
    if (Form1->Defain->Checked())
        Form1->DefainClick(nullptr);
    // The menus as start-up leaves them: the mapper ticked, no input chosen, nothing to follow.
    Form1->Default->setChecked(true);
    for (TMenuItem *m : Form1->midiInItems)
        m->setChecked(false);
    Form1->Defain->setEnabled(false);
    midiplayer->Timer1->setEnabled(false);
    midiplayer->midiinchans = 0;
    // No list press left recording or handing chords to the arpeggiators.
    midiplayer->recing = midiplayer->arponn = false;
    Form1->keyfieldHome();  // a generator shown by an earlier test keeps it otherwise
    // No key range drag-selected on the keyboard: a range would bound the next test's Move Vc.
    PianoGraph->kbselused = PianoGraph->numssetbool = false;
    mem.clearFailures();
    mem.clearSent();
    dlg.clear();
    processEvents();
}
}  // namespace

void ProgramTest::SetUp()
{
    dlg = &startProgram();
    mem = &memory();
    resetProgram(*dlg, *mem);
}

// A plain test after this one finds the program as start-up left it too.
void ProgramTest::TearDown()
{
    processEvents();
    resetProgram(*dlg, *mem);
}
