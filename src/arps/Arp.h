#pragma once
// The six arpeggiator windows: "Arp1 ", "Arp2 ", "Arp3" and their Alt. windows. They are one
// window kind; each class only names its member of the family.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <vector>

// One note of an arpeggiator's chord.
struct arprectype {
    int16_t arpnotes = 0;  // MIDI note
    int16_t zz = 0;        // pitch class 1..12
    int16_t qq = 0;        // keyboard octave slot 1..6
    int16_t ord = 0;       // play order from 1
    int16_t notestmp = 0;
    bool onn = false;
    bool mute = false;
};

class TArpBase : public TForm {
public:
    TArpBase(const char *name, const char *caption);
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int32_t arparcnt = 0;        // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;  // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};

class TArpForm : public TArpBase {
public:
    TArpForm();
    TCheckBox *Cycleonce = nullptr;  // "Mute"
};
class TArpF3 : public TArpBase {
public:
    TArpF3() : TArpBase("ArpF3", "Arp2 ") {}
};
class TArpF2 : public TArpBase {
public:
    TArpF2() : TArpBase("ArpF2", "Arp3") {}
};
class TArpForm2 : public TArpBase {
public:
    TArpForm2() : TArpBase("ArpForm2", "Arp1 Alt.") {}
};
class TArpF32 : public TArpBase {
public:
    TArpF32() : TArpBase("ArpF32", "Arp2 Alt.") {}
};
class TArpF22 : public TArpBase {
public:
    TArpF22() : TArpBase("ArpF22", "Arp3 Alt.") {}
};

extern TArpForm *ArpForm;
extern TArpF3 *ArpF3;
extern TArpF2 *ArpF2;
extern TArpForm2 *ArpForm2;
extern TArpF32 *ArpF32;
extern TArpF22 *ArpF22;
