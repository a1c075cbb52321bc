#pragma once
// For the tests that play one Main loop under many modes of its step: the Grid's column marks,
// and what those modes set that the player fixtures' resets do not put back.
#include "editors/GridModel.h"
#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "player/PlayerUnit.h"

#include <initializer_list>

inline void markcols(std::initializer_list<int> cols)
{
    pianoroll->marks.resize(64);
    for (int c : cols)
        pianoroll->marks.set(c, true);
    pianoroll->marks.rebuild();
}

class MainModesKept {
public:
    void save(Tmidiplayer *mp)
    {
        setmain0 = PianoGraph->setmain->Checked();
        filtered0 = mp->SelectFiltered->Checked();
        triggeracc0 = mp->triggeracc->Checked();
    }
    void restore(Tmidiplayer *mp) const
    {
        SessionForm->shownotes->setChecked(false);
        SessionForm->Hide();
        PianoGraph->setmain->setChecked(setmain0);
        mp->SelectFiltered->setChecked(filtered0);
        mp->triggeracc->setChecked(triggeracc0);
        voiceinfo->f1 = false;
        voiceinfo->mixchns = 0;
        mp->repeatvar.fill(0);
        mp->tadd = 1;
        mp->trigslowplr = 1;
        mp->trigslowrem = 0;
        mp->secfilter = false;
        mp->sectadd = 1;
        mp->loopfromvar = mp->looptovar = mp->snapofset = 0;
        mp->snapupdnv = -10;
        mp->numinloop = 33;
        mp->chanset = ALLBUT10;
        pianoroll->SubLoop->setChecked(false);
        pianoroll->lastltmp = 0;
    }

private:
    bool setmain0 = true, filtered0 = false, triggeracc0 = false;
};
