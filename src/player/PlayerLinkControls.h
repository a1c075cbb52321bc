#pragma once
// Player 1's links to the keyboard view's on-point patterns ("On-Point Trig=/#", "Kb Trig=",
// "Syncop.", "Shift", "Store Syncop.", both "Kb Lp" and "Lp2") and the harmony-replace option
// boxes with the keyboard/fretboard display links ("Trig/Acc/Lp", the direction arrows, "On List
// click/drag", "Lp", "KB/FB", "Drag Only", "Keybd", "Fretbd", "Undo Store"). The engine reads
// the fields; these controls only set them.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <cstdint>

class Tmidiplayer;

struct PlayerLinkControls {
    // ---- on-point trigger links
    TLabel *reptriglab = nullptr;     // "Kb Trig=" / "Kb Trig#"
    TLabel *repacclab = nullptr;      // "Kb Acc=" / "Kb Acc#"
    TMenuItem *rctrigacc = nullptr;   // "Main R.C. Trigger Acc select"
    TButton *Arpslow = nullptr;       // "Syncop.0", "Syncop." + n
    TButton *arpshift = nullptr;      // "Shift"
    TPopupMenu *storePopup = nullptr; // the store buttons' menu
    TMenuItem *StoreSyncop1 = nullptr;  // "Store Syncop."
    TButton *kblp = nullptr;          // "Kb Lp"
    TLabel *kblplab = nullptr;        // "Off" / "On"
    TCheckBox *lpnew = nullptr;       // "Lp2"
    TPopupMenu *lp2Popup = nullptr;   // "KB Chan", "1" .. "16"
    TButton *kblp2 = nullptr;         // the second "Kb Lp"
    TUpDown *stayupdn2 = nullptr;     // its speed arrows
    bool secdancebool2 = false;
    bool lpnewmenu = false;           // the last "Lp2" release was a right one: the menu opens
    // ---- harmony-replace options and display links
    TCheckBox *LpRep = nullptr;       // "Lp"
    TCheckBox *KB2 = nullptr;         // "KB/FB"
    TCheckBox *dragonly = nullptr;    // "Drag Only"
    TButton *undostore = nullptr;     // "Undo Store"
    bool repclickstay = false;        // "On List click/drag 2": only notes that differ change
    chanset32 mixsetbu = 0;           // the keyboard's mixbset while "Select All" hands a label over
    // ---- option controls
    TButton *plscales = nullptr;      // "Scales"
    TButton *plyr2 = nullptr;         // "Player2..."
    TButton *fltr2 = nullptr;         // the second Lp filter: a backslash or "/"
    TBevel *Bevel8 = nullptr;         // frames the second "Kb Lp" and its filter
    TCheckBox *followmt = nullptr;    // the Acc follows "Main Time"
    TMenuItem *seldelay = nullptr;    // "Main R.C. Delay Count select"
    TMenuItem *seldelayacc = nullptr; // "Acc R.C. Delay Count select"
    // The buttons that open other windows: "Export...", "Assembly...", "Cursor Pl", "Grid".
    TButton *recordbut = nullptr, *session = nullptr, *cursorButt = nullptr, *grid = nullptr;
    // ---- channel selection and moves
    TSpinEdit *chanspin2 = nullptr;   // the second channel 0..16
    int16_t cspin1 = 0, cspin2 = 0;   // the values last taken from the two spins
    TButton *sendbut = nullptr;       // "Move"
    TButton *del = nullptr;           // "Delete Chn"
    TButton *kp1 = nullptr, *kp2 = nullptr;  // "Kp" after each channel merge
    TMenuItem *AppendCopied = nullptr;          // "Append With Copied"
    TMenuItem *ReplaceAllWithCopied1 = nullptr; // "Replace All With Copied"
};

// The controls and state of one player window, made with its controls.
PlayerLinkControls &playerlinks(const Tmidiplayer &m);

namespace onpointlinks {
void build(Tmidiplayer &m);
void trigtrigClick(Tmidiplayer &m);
void xtrigaccClick(Tmidiplayer &m);
void reptriglabMouseUp(Tmidiplayer &m, TMouseButton Button);
void repacclabMouseUp(Tmidiplayer &m, TMouseButton Button);
void rctrigaccClick(Tmidiplayer &m);
void TrigOnlyMouseUp(Tmidiplayer &m);
void arpslowMouseUp(Tmidiplayer &m, TMouseButton Button);
void arpshiftMouseUp(Tmidiplayer &m, TMouseButton Button);
void StoreSyncop1Click(Tmidiplayer &m);
// Whether "Store Syncop." keeps a note-on at time t (false: it is parked beyond the loop).
bool syncopkeeps(const Tmidiplayer &m, int32_t t, int16_t &swg);
void kblpMouseDown(Tmidiplayer &m, TMouseButton Button);
void kblpMouseUp(Tmidiplayer &m, TMouseButton Button, TShiftState Shift);
void kblpoff(Tmidiplayer &m);  // the pattern off, as a middle click on "Kb Lp"
void kblplabClick(Tmidiplayer &m);
void lpnewClick(Tmidiplayer &m);
void lpnewMouseUp(Tmidiplayer &m, TMouseButton Button);
void K111Click(Tmidiplayer &m, int tag);  // 0 = "KB Chan", 1..16 a channel
void stayupdn2ChangingEx(Tmidiplayer &m, TUpDownDirection Direction);
void kblp2MouseDown(Tmidiplayer &m);
void kblp2MouseUp(Tmidiplayer &m, TMouseButton Button);
// Stop: the patterns and the syncopation back to off.
void stopreset(Tmidiplayer &m);
bool lpnew(const Tmidiplayer &m);
}  // namespace onpointlinks

namespace optionctl {
void build(Tmidiplayer &m);
void plscalesClick(Tmidiplayer &m);
void plscalesMouseUp(Tmidiplayer &m, TMouseButton Button);
void seldelayClick(Tmidiplayer &m);
void seldelayaccClick(Tmidiplayer &m);
void SelectFilteredClick(Tmidiplayer &m);
void SelectFilteredMouseUp(Tmidiplayer &m, TMouseButton Button);
void plyr2Click(Tmidiplayer &m);
void zzClick(Tmidiplayer &m);
void fltrMouseUp(Tmidiplayer &m, TMouseButton Button);
void fltr2MouseDown(Tmidiplayer &m);
void fltr2MouseUp(Tmidiplayer &m, TMouseButton Button);
void followmtMouseUp(Tmidiplayer &m);
void triggeraccMouseUp(Tmidiplayer &m, TMouseButton Button);
void trigonly2Click(Tmidiplayer &m);
void recordbutClick(Tmidiplayer &m);
void sessionClick(Tmidiplayer &m);
void cursorButtClick(Tmidiplayer &m);
void gridClick(Tmidiplayer &m);
// The second pattern's controls shown or hidden with "Lp2".
void lp2controls(Tmidiplayer &m, bool shown);
// Stop: the Acc follows the Main time again and its box is unchecked.
void stopreset(Tmidiplayer &m);
}  // namespace optionctl

namespace harmopts {
void build(Tmidiplayer &m);
void trigchangeClick(Tmidiplayer &m);
void mmcrepClick(Tmidiplayer &m, int i);  // "===>" (1), "<===>" (2), "<===" (3)
void RepClickClick(Tmidiplayer &m);
void RepClickMouseUp(Tmidiplayer &m, TMouseButton Button);
void LpRepClick(Tmidiplayer &m);
// "Lp": a replace from the views keeps to the section the player plays or shows.
bool loopRep(const Tmidiplayer &m);
void KB2Click(Tmidiplayer &m);
void keyplayingClick(Tmidiplayer &m);
void keyplayingMouseUp(Tmidiplayer &m, TMouseButton Button);
void fretplayingClick(Tmidiplayer &m);
void fretplayingMouseUp(Tmidiplayer &m, TMouseButton Button);
void undostoreClick(Tmidiplayer &m);
// The span of the notes 31..100 of a set (all notes lowest..highest), empty under two notes.
noteset span31to100(const noteset &s);
}  // namespace harmopts
