#pragma once
// Player 1's computer keyboard (the key tables' three modes, shared with the main window, the
// Grid, the Mix window and the keyboard view) and its list option controls: the section
// divider, "Section-", the snap arrows, the walk direction, the Syncop "=" and "Offset"
// buttons, "Delete Count at Paused", Seq.Play's "Clear", the on-point delay labels, the Main
// rests, "Insert Rest at  Paused", the dice modifiers and the clip length. The controls sit on
// Player 1's window; their state and the few new controls are kept here.
#include "controls/Controls.h"
#include "midi/ListParts.h"
#include "shared/Shared.h"

#include <cstdint>
#include <string>

class Tmidiplayer;

struct PlayerOptionState {
    // The note the held "Play" key sent and its channel: its release ends exactly that note.
    int16_t sentch = 0;
    int32_t StartPos = 0;  // where the help's next search for the same text starts
    std::string txt;       // the context help's search text
    uint16_t numin2 = 1;   // section length of the dice walk, at least 1
    TCheckBox *useflt = nullptr;                       // "Clear Sel"
    TButton *modsyncplr = nullptr;                     // Syncop "=" / "/" / "\"
    TButton *moffset = nullptr;                        // "Offset" / "Offset2"
    TButton *clearsel = nullptr;                       // Seq.Play "Clear"
    TLabel *delaytrig = nullptr, *delayacc = nullptr;  // on-point delay states
    TUpDown *restarUpD = nullptr;                      // shifts the rest places
    TMenuItem *InsertRestAt = nullptr, *DeleteCountAt = nullptr;
    bool entersec = false;  // the pointer last entered the "Filters" area: the wheel shifts the Syncop phase
    bool spinused = false;  // the pointer is over a spin edit: the wheel is the spin's
    bool accnegvar = false, accharmvar = false;  // the dice shift unchecked that Acc filter box
};

namespace playerkeys {
// The notes the "Play" keys hold on the wire, whichever window took the keys (Player 1, the
// Grid, the Mix window): a key's release in any of them ends all of them.
extern ListNotes playkeynotes;
void storekeypress(Tmidiplayer &m, char key);                // "Store to Button"
void playkeypress(Tmidiplayer &m, char key, bool fitalways);  // "Play": fitalways for Player 1's own keys
void playkeyrelease(Tmidiplayer &m);
void chankeypress(Tmidiplayer &m, char key);                 // "Select Channel"
void chankeyrelease(Tmidiplayer &m);
// Every Acc node one tick later (d 1) or earlier (d -1) within the Acc loop; a step below 0
// lands on the loop length (toend) or on its last tick. False on an Acc loop of length 0.
bool accshiftkeys(Tmidiplayer &m, int d, bool toend);
// The window's buttons, boxes and spins take the window's key handlers.
void wire(Tmidiplayer &m);
}  // namespace playerkeys

namespace playeroptions {
void build(Tmidiplayer &m);  // the new controls and the handlers of the existing ones
void samSpinChange(Tmidiplayer &m);
void usefltClick(Tmidiplayer &m);
// A selection made in the Grid, the Mix window or on the keyboard replaces the Kb Lp filter:
// "Kb Lp Filter" unchecked (the selection kept) and, while the Kb Lp pattern runs without
// humanize, the chosen section numbers dropped (their labels plain again).
void dropkblpfilter(Tmidiplayer &m);
void loopLabeMouseUp(Tmidiplayer &m, TMouseButton Button);
void snapupdnChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void snapupdnMouseUp(Tmidiplayer &m, TMouseButton Button);
void uppClick(Tmidiplayer &m);
void modsyncplrClick(Tmidiplayer &m);
void modsyncplrMouseUp(Tmidiplayer &m, TMouseButton Button);
void moffsetMouseUp(Tmidiplayer &m, TMouseButton Button);
void DeleteCountAtClick(Tmidiplayer &m);
void clearseq(Tmidiplayer &m);
void delaytrigClick(Tmidiplayer &m);
void delayaccClick(Tmidiplayer &m);
void JazzSpinChange(Tmidiplayer &m);
void restarUpDChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void InsertRestAtClick(Tmidiplayer &m);
void addmodspinChange(Tmidiplayer &m);
void addmodspin2Change(Tmidiplayer &m);
void cliplengthChange(Tmidiplayer &m);
void taddspin2Change(Tmidiplayer &m);
void miditimevarChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void miditimevarMouseUp(Tmidiplayer &m);
void miditimevar2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void miditimevar2MouseUp(Tmidiplayer &m, TMouseButton Button);
void jazzspin2Change(Tmidiplayer &m);
// Whether a repeat-for mode of the Repeat Count runs (section, Acc or Acc2 repeat).
bool repeatfor(const Tmidiplayer &m);
// The window frame: the wheel (down true) and the label colours after a skin change.
void wheel(Tmidiplayer &m, TShiftState Shift, bool down);
void setlabelcolor(Tmidiplayer &m);
}  // namespace playeroptions
