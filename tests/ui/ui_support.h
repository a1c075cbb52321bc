#pragma once
// What the look tests walk: the skins and the windows. Add a skin to `skins()` or a window to
// `windows()` and every look test covers it.
#include "common/ProgramFixture.h"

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
#include "mainwindow/MainInputs.h"
#include "mainwindow/Scaleby.h"
#include "mainwindow/SmallForms.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "songfile/SavingUnit.h"

#include "controls/Skins.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace ui {

// The skins every look test runs under; the first is the program's start skin.
inline const std::vector<std::string> &skins()
{
    static const std::vector<std::string> s{"Fluent Night", "Air", "DeepPurple", "Emerald", "Material Dark"};
    return s;
}

// Every skin sheet in Skins/, for the tests that must hold in all of them.
std::vector<std::string> allSkins();

struct Window {
    const char *name;
    TForm *form;
};

// Windows whose controls are still placed by work in progress elsewhere: the layout test names
// them instead of failing. Take a window off this list once its issue places its controls.
inline const std::vector<std::string> &layoutOwed()
{
    static const std::vector<std::string> owed{};
    return owed;
}

// Every window the program makes, in start-up order.
inline std::vector<Window> windows()
{
    return {
        {"TForm1", Form1},           {"TArpForm2", ArpForm2},         {"TArpF22", ArpF22},
        {"TArpF32", ArpF32},         {"Tsyncarpsalt", syncarpsalt},   {"TForm6", Form6},
        {"Tvar2form", var2form},     {"TGenerate", Generate},         {"Textsubchords", extsubchords},
        {"TKeyPickForm", KeyPickForm}, {"Tmidiplayer", midiplayer},   {"Tzmidiplayer", zmidiplayer},
        {"TPianoGraph", PianoGraph}, {"TAboutBox", AboutBox},         {"TLayoutForm", LayoutForm},
        {"TSaveForm", SaveForm},     {"Tnamechordtype", namechordtype}, {"Tmiditextform", miditextform},
        {"TInputinfo", Inputinfo},   {"TVarianceform", Varianceform}, {"TInstrumentform", Instrumentform},
        {"TArp1Chan", Arp1Chan},     {"Tvoiceinfo", voiceinfo},       {"TTextForm", TextForm},
        {"Tsyncarps", syncarps},     {"Tmmoves", mmoves},             {"TArpForm", ArpForm},
        {"TArpF2", ArpF2},           {"TArpF3", ArpF3},               {"TWebForm", WebForm},
        {"THelpForm", HelpForm},     {"TSavingForm", SavingForm},     {"TMidiinfoForm4", MidiinfoForm4},
        {"TForm4", Form4},           {"TForm5", Form5},               {"TSessionForm", SessionForm},
        {"Tpianoroll", pianoroll},   {"TGuitarGraph", GuitarGraph},
    };
}

// A test name made of the skin name's letters and digits.
inline std::string skinTestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string n;
    for (char ch : info.param)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            n += ch;
    return n;
}

// Puts the named skin from the source tree's Skins/ in force; false when it did not load.
bool useSkin(const std::string &name);

// Every sheet and, last, "No Skin" (the plain look).
std::vector<std::string> allSkinsAndNone();
// useSkin, or the plain look for "No Skin".
bool useSkinOrNone(const std::string &name);

}  // namespace ui
