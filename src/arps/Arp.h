#pragma once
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

class TArpForm2 : public TForm {
public:
    TArpForm2();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int32_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpForm2 *ArpForm2;

class TArpF22 : public TForm {
public:
    TArpF22();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int16_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpF22 *ArpF22;

class TArpF32 : public TForm {
public:
    TArpF32();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int16_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpF32 *ArpF32;

class TArpForm : public TForm {
public:
    TArpForm();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    TCheckBox *Cycleonce = nullptr;  // "Mute"
    int32_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpForm *ArpForm;

class TArpF2 : public TForm {
public:
    TArpF2();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int16_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpF2 *ArpF2;

class TArpF3 : public TForm {
public:
    TArpF3();
    void FormCreate();
    // The chord the lists and the keyboard hand over.
    TCheckBox *ArpOn = nullptr;  // "List" (hidden): the window takes chords from the lists
    int16_t arparcnt = 0;          // note records in use, 0..12
    std::vector<arprectype> arprec, arprectemp;
    arprectype arptemp;
    pcset setloaded = 0;         // pitch classes of the chord loaded
    // Rebuilds the playing order from arprec and starts the note window.
    void arpplay();
};
extern TArpF3 *ArpF3;
