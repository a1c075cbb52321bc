#include "common/ProgramFixture.h"

#include "mainwindow/MainInputs.h"
#include "mainwindow/Startup.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <QCoreApplication>

namespace {
ScriptedDialogs *scripted = nullptr;
MemoryClipboard *clip = nullptr;
QSize mainStartSize;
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
    }
    return *scripted;
}

QSize mainWindowStartSize() { return mainStartSize; }

void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void ProgramTest::SetUp()
{
    dlg = &startProgram();
    mem = &memory();
    // Back to the start state of the port and the clock.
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
    midiplayer->Timer1->setEnabled(false);
    midiplayer->midiinchans = 0;
    // No list press left recording or handing chords to the arpeggiators.
    midiplayer->recing = midiplayer->arponn = false;
    Form1->keyfieldHome();  // a generator shown by an earlier test keeps it otherwise
    mem->clearFailures();
    mem->clearSent();
    dlg->clear();
    processEvents();
}

void ProgramTest::TearDown() { processEvents(); }
