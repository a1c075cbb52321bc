#pragma once
// The Extensions window: extensions and sub-chords of a chord, with its own history, and the
// first negative-harmony list.
#include "chordlists/RelWindow.h"

class Textsubchords : public TRelForm {
public:
    Textsubchords();
    TListBox *extsublist() const { return list; }
    void findext();
    void modfindext();
    void findlabext();
    void modfindlabext();
    void write_set(pcset set, int row);
    void LargeCFClick(TObject *Sender);
    void exhistUpDownClick(bool next) { histClick(next); }
    void clearhClick(TObject *Sender);
};
extern FormSlot<Textsubchords> extsubchords;
