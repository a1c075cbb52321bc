/*
 * Gives other code plain functions for reaching into the player, session, fretboard, keyboard,
 * arpeggiator, generator and list windows, so that callers need not include those windows'
 * headers. Each call acts directly on the global window objects, and no state is held here.
 */
#include "mainwindow/ShellLinks.h"

#include "arps/Arp.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "editors/Session.h"
#include "fretboard/Guitgraph.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "player/PlayerOptions.h"
#include "player/PlayerUnit.h"

namespace shelllink {
void setDotimer(bool on) { midiplayer->dotimer = on; }
void stopstoreplayClick() { midiplayer->stopstoreplayClick(nullptr); }
void setlabelcolor() { playeroptions::setlabelcolor(*midiplayer); }
int32_t arpseqtim() { return midiplayer->arpseqtim; }
// Returns a reference, so the caller can write the player's own field through it.
int32_t &lastarpseqtim() { return midiplayer->lastarpseqtim; }
void setPlayerStartPos(int32_t pos) { midiplayer->ploptions.StartPos = pos; }
void initbut() { SessionForm->initbut(); }
void setFretdis(int16_t v) { GuitarGraph->fretdis = static_cast<uint16_t>(v); }
void setStplay(int string, bool on)
{
    // Other string numbers are ignored, which keeps the index within 1..6.
    if (string >= 1 && string <= 6)
        GuitarGraph->stplay[string] = on;
}
void fretLoaddriv() { GuitarGraph->loaddriv(0); }
void resetArp1Order()
{
    ArpForm->moved = false;
    // Entries 1 to 12 each get their own index; entry 0 is not touched.
    for (int i = 1; i <= 12; ++i)
        ArpForm->sortar[i] = static_cast<uint8_t>(i);
}
void untickStrum()
{
    Generate->Strum->setChecked(false);
    Generate->contstrumcb->setChecked(false);
}

void setTargetChannel(int target, int chan)
{
    switch (target) {
    case 1: PianoGraph->pianochan = static_cast<uint8_t>(chan); break;
    case 2: GuitarGraph->guitarchan = static_cast<int16_t>(chan); break;
    case 3: ArpForm->arpgchn = chan; break;
    case 4: ArpF3->arpgchn = chan; break;
    case 5: ArpF2->arpgchn = chan; break;
    case 6: Generate->outputchan = chan; break;
    default: break;
    }
}

std::vector<std::string> listLines(bool ext)
{
    // Both casts go to the shared base, so the conditional has one type.
    const TRelForm *w = ext ? static_cast<TRelForm *>(extsubchords) : static_cast<TRelForm *>(Varianceform);
    std::vector<std::string> out;
    // The smaller count keeps the index inside the list when extsubnums is larger.
    const int n = std::min(w->rl.extsubnums, w->list->Items().Count());
    for (int i = 0; i < n; ++i)
        out.push_back(w->list->Items().Strings(i));
    return out;
}
}  // namespace shelllink
