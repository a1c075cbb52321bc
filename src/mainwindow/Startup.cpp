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

namespace {
std::vector<std::string> order;

template <typename T>
void create(T *&instance, const char *className)
{
    instance = new T();
    order.emplace_back(className);
    instance->FormCreate();
}
}  // namespace

const std::vector<std::string> &creationOrder() { return order; }

void createAllWindows()
{
    if (Form1)
        return;  // once per process
    Application.setTitle("Quorvanta Cadentor");
    Application.setHelpFile("");
    create(Form1, "TForm1");
    create(ArpForm2, "TArpForm2");
    create(ArpF22, "TArpF22");
    create(ArpF32, "TArpF32");
    create(syncarpsalt, "Tsyncarpsalt");
    create(Form6, "TForm6");
    create(var2form, "Tvar2form");
    create(Generate, "TGenerate");
    create(extsubchords, "Textsubchords");
    create(KeyPickForm, "TKeyPickForm");
    create(midiplayer, "Tmidiplayer");
    create(zmidiplayer, "Tzmidiplayer");
    create(PianoGraph, "TPianoGraph");
    create(AboutBox, "TAboutBox");
    create(LayoutForm, "TLayoutForm");
    create(SaveForm, "TSaveForm");
    create(namechordtype, "Tnamechordtype");
    create(miditextform, "Tmiditextform");
    create(Inputinfo, "TInputinfo");
    create(Varianceform, "TVarianceform");
    create(Instrumentform, "TInstrumentform");
    create(Arp1Chan, "TArp1Chan");
    create(voiceinfo, "Tvoiceinfo");
    create(TextForm, "TTextForm");
    create(syncarps, "Tsyncarps");
    create(mmoves, "Tmmoves");
    create(ArpForm, "TArpForm");
    create(ArpF2, "TArpF2");
    create(ArpF3, "TArpF3");
    create(WebForm, "TWebForm");
    create(HelpForm, "THelpForm");
    create(SavingForm, "TSavingForm");
    create(MidiinfoForm4, "TMidiinfoForm4");
    create(Form4, "TForm4");
    create(Form5, "TForm5");
    create(SessionForm, "TSessionForm");
    create(pianoroll, "Tpianoroll");
    create(GuitarGraph, "TGuitarGraph");
    Application.setMainForm(Form1);
    // While the clock plays, a new skin reaches the hidden windows seen by the idle work only once
    // it stops or they are shown.
    holdHiddenRestyleWhile([] { return midiplayer && midiplayer->Timer1->Enabled(); });
    // Every new widget asks to be polished against the skin at the next event loop; for the
    // windows that start hidden that is most of the start-up, for nothing seen. Showing a
    // window polishes it with all its controls, so the requests can go.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
}

void shutdownProgram()
{
    if (!Form1)
        return;
    midiplayer->Timer1->setEnabled(false);
    Form1->shutdownPorts();
}

int runProgram()
{
    createAllWindows();
    Form1->Show();
    finishDeferredWhenIdle();
    const int rc = QApplication::exec();
    shutdownProgram();
    return rc;
}
