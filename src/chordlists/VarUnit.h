#pragma once
// The Variance window and its reduced copy, the Var2 window (the third negative-harmony list).
#include "chordlists/RelWindow.h"

class Tvar2form : public TRelForm {
public:
    Tvar2form();
    TListBox *varsublist2() const { return list; }
};
extern FormSlot<Tvar2form> var2form;

class TVarianceform : public TRelForm {
public:
    TVarianceform();
    TListBox *varsublist() const { return list; }
    // Variance N, Variance Modulate N, "Var. of" and the two lists of the shown chord.
    void findext(int vnum, bool inpt);
    void modfindext(int vnum);
    void findvarrun();
    void findlabext(int vnum);
    void modfindlabext(int vnum);
    void histUpDownClick(bool next) { histClick(next); }
};
extern FormSlot<TVarianceform> Varianceform;
