#pragma once
// Window tests: the whole program is started once per test process (windows live until exit,
// as in the program), on the memory MIDI backend with scripted dialogs and a memory clipboard.
// Each test starts from the same port and clock state.
#include "controls/Controls.h"
#include "mididevice/MemoryBackend.h"

#include <gtest/gtest.h>

#include <QSize>

#include <memory>

// Starts the program once; returns the scripted dialogs it runs with.
ScriptedDialogs &startProgram();
// The same on a backend of the test's choice (the first start in the process decides).
ScriptedDialogs &startProgramOn(std::unique_ptr<MidiBackend> backend);
MemoryBackend &memory();
// The main window's size right after start-up.
QSize mainWindowStartSize();
// Hides the windows a test showed and puts the program-wide values back as start-up left them.
void backToStartState();
// Runs the queued calls of the GUI thread (what the event loop would run next).
void processEvents();

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedDialogs *dlg = nullptr;
    MemoryBackend *mem = nullptr;
};
