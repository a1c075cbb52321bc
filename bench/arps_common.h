#pragma once
// The six arpeggiators running twelve-note chords, each stepping on every tick: what the
// arpeggiator benchmarks and the every-stage tick benchmark start from.
#include "player_common.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"

namespace playerbench {

// Twelve notes from `base`, `step` semitones apart, under order pattern `pattern`.
inline void loadTwelve(TArpBase *w, int base, int pattern = 1, int step = 2)
{
    w->pattern(pattern)->setChecked(true);
    w->arparcnt = 0;
    w->arprec.clear();
    for (int i = 0; i < 12; ++i) {
        arprectype r;
        r.arpnotes = static_cast<int16_t>(base + i * step);
        r.zz = static_cast<int16_t>(noteClass(r.arpnotes));
        r.qq = 1;
        w->arprec.push_back(r);
        ++w->arparcnt;
    }
    w->arprectemp.resize(w->arprec.size());
    w->sortloaded();
    w->arpplay();
    w->arptempoval = 1;
}

inline void startSixWindows()
{
    startProgram();
    ArpForm->Show();
    for (int i = 1; i <= 6; ++i)
        loadTwelve(arpwindow(i), 36 + 3 * i);
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = true;
    midiplayer->Timer1->setEnabled(false);
}

}  // namespace playerbench
