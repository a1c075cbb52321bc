#pragma once
// Player 2: a second, smaller slot player that takes over the one clock while `p2active` is set.
// It plays the shared Main list with its own slots 1-16 and the banks 21-36, 41-56, 61-76.
#include "controls/Controls.h"
#include "midi/PartNotes.h"
#include "player/PlayerReplace.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

class TForm1;

// Slot tags: 1..16 primary, 18..33 bank 21-36, 41..56 bank 41-56, 58..73 bank 61-76.
namespace p2slot {
inline bool valid(int tag) { return (tag >= 1 && tag <= 16) || (tag >= 18 && tag <= 33) || (tag >= 41 && tag <= 56) || (tag >= 58 && tag <= 73); }
// The number shown for a tag: bank 21-36 and 61-76 show tag + 3.
inline int shown(int tag) { return ((tag >= 18 && tag <= 33) || (tag >= 58 && tag <= 73)) ? tag + 3 : tag; }
// The bottom row (bank 21-36 / 61-76) names its slot on Label14 and Label15.
inline bool bottomRow(int tag) { return (tag >= 18 && tag <= 33) || (tag >= 58 && tag <= 73); }
}  // namespace p2slot

// One store slot: its list head, append cursor and filled flag. All 73 tags share one table
// (only the valid tags are ever used), so every store, play and take is one routine.
struct p2slotrec {
    midifpointer st = nullptr;  // list head; null before the first store
    midifpointer c = nullptr;   // the list's end node after a store
    bool saved = false;         // the slot holds a list
};

class Tzmidiplayer : public TForm {
public:
    Tzmidiplayer();
    ~Tzmidiplayer() override;
    void FormCreate();
    void FormClose(TObject *Sender);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormKeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void FormKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);

    // ---- position and loop state
    int32_t mtimercnt = 0, lastsftim = 0, ttmp2 = 0;
    int16_t mtimercntbu = 0;
    PickFields pick;  // the note a keyboard or fretboard click picked to replace, and its replacement
    // Its "Replace Channel Harmony" group is hidden: the scale fit reads the design values here
    // and writes the transpose label's text and the mode-step flag.
    ReplaceCtl replace;
    uint16_t numinloop = 37, lastl = 1, loopfromvar = 0, looptovar = 0;
    int16_t time2max = 0;
    ArrayR<uint16_t, 1, 73> loopnums{};
    int32_t mtimercnt2 = 0, offmtimercnt = 0;
    int16_t nnumlps = 0;

    // ---- clock state
    int32_t arpseqtim = 0, mainsftim = 0;
    int32_t f1md = 0, f2md = 0, f3mod = 0;
    bool repeatbool = false, repeatfadebool = false, ChanRepeatbool = false;
    uint8_t repeatv = 10;
    uint16_t repeatcnt = 0;
    bool realing = false;
    int32_t secondloop = 0;  // "Arp1" cycles counted during an arpeggiator-synchronised store
    uint16_t divsn = 192, bpm = 4, fvar = 24, sngdivsn = 192, sngbpm = 4, sngfvar = 24;
    int16_t tadd = 1, ww = 0, wwtmp = 0, ww10 = 0;
    int16_t laststartspin = 0, durlast = 0;

    // ---- channels and display
    chanset32 chanset = ALLBUT10, chansused = 0, chansused2 = 0;
    chanset32 chans2used = 0, chans2used2 = 0;  // Acc channels, as the Mix window keeps them
    bool play10 = true, allchn = true;
    int16_t chanplay = 0, vcn = 0;
    pcset accumset = 0;
    chanset32 tstchans = 0;
    bool stpmove = false;
    ArrayR<uint8_t, 1, 12> nar{};
    int16_t translast = 0;
    bool chglb = true, startstore = false, storeflag = false, storeflaggo = false;
    bool firstmv = true, nfirstmv = true, frststrch = false;
    int16_t notesftlast = 0, timesftlast = 0;

    // ---- slots
    ArrayR<p2slotrec, 1, 73> slotrecs{};
    int16_t buttnon = 0;
    uint16_t lstore = 0;
    int16_t storepat = 0;
    int32_t loopnumarp = -1;
    bool gostore = false, arpoverwrite = false;
    // Work lists made at creation.
    midifpointer mmf1coffs = nullptr, stnmf1st = nullptr, mfsustst = nullptr, mfsust2st = nullptr,
                 mfcopst = nullptr, mfcop2st = nullptr, smfcopst = nullptr, smfcop2st = nullptr,
                 stmfcop2st = nullptr;
    uint16_t sloopnumbu = 0, loopnumbu = 0;
    // Player 1's copy list as Player 2's own copy (never the same nodes), with its loop length
    // and channels.
    int32_t coploopnum = 0;
    chanset32 chanscopied = 0;
    void takep1copy(midifpointer p1copy, int32_t loop, chanset32 chans);

    // ---- Store Real Time
    TObject *linearstorebut = nullptr;
    bool linearbool = false;
    uint32_t mtime = 1;
    int32_t curtime = 1;
    ArrayR<ArrayR<bool, 0, 120>, 1, 16> offmatch{};

    // ---- controls
    TLabel *Label17 = nullptr;  // "Player 2"
    TLabel *Label3 = nullptr, *Label4 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    ArrayR<TButton *, 1, 33> storebut{};  // top row 1..16, bottom row 18..33 (Store18..Store33)
    ArrayR<TButton *, 1, 33> playbut{};   // playstored1..16, Bp18..Bp33
    TButton *Store1 = nullptr, *Store18 = nullptr;
    TButton *stopstoreplay = nullptr;  // "Stop"
    TButton *StopStoring = nullptr;    // "StopSRT"
    TButton *undostore = nullptr;      // "Store Undo"
    TCheckBox *LinearStore = nullptr;  // "Store Real Time"
    TLabel *takestatus = nullptr;      // why a store made no real-time take
    TUpDown *row1 = nullptr, *rrow2 = nullptr;
    TButton *lasTsButton = nullptr;
    // Hidden: fixed settings and the live ones that other windows set.
    TCheckBox *StayAtLp = nullptr;     // "Stay At Lp" (live)
    TSpinEdit *playchanSpin = nullptr; // 0..16 (live)
    TSpinEdit *ChanSpin2 = nullptr;    // 0..16
    TSpinEdit *samSpin = nullptr;      // 1..32, 4
    TSpinEdit *TransSpin = nullptr;    // -12..12
    TSpinEdit *taddSpin = nullptr;     // 1
    TSpinEdit *startSpin = nullptr;
    TCheckBox *time2 = nullptr, *resetplay = nullptr, *listspin = nullptr, *combchans = nullptr;
    TCheckBox *keyplaying = nullptr;   // "Keybd "
    TCheckBox *RepClick = nullptr;     // "Chan Replace on Click"
    TCheckBox *ChanRepeat = nullptr;   // "Chan Repeat"
    TCheckBox *fretplaying = nullptr;  // "Fretbd ": the fretboard plays into the loop
    TButton *Button1 = nullptr;        // "Instr"
    TSpinEdit *timeintSpin = nullptr;  // 0..80, the song file's tempo setting
    int16_t lasttSpin = 46;            // the spin's last value
    uint16_t interv = 22;              // Player 1's timer interval this spin set last
    bool seq1732 = false;              // cleared by the recording's "Start / Reset"
    void timeintSpinChange(TObject *Sender);
    // Entry points the chord windows call before writing chords into channels; Player 2
    // needs no mode step and no note-off list for them.
    void modego2() {}
    void createoffs() {}
    TLabel *Playing = nullptr;
    TButton *Playfile = nullptr;       // "Play" of the file player
    TLabel *thrubut = nullptr, *andbut = nullptr, *mcrep1 = nullptr, *mcrep2 = nullptr, *mcrep3 = nullptr;
    Array1<TLabel *, 32> llabs{};
    Array1<TLabel *, 12> clabs{};

    // ---- the tick and the stored-loop step
    void Timer2Timer(TObject *Sender);
    void StopClick(TObject *Sender);
    void playstored();
    uint32_t stepsrun = 0;  // stored-loop steps run (what a test of the hand-over counts)

    // ---- store slots
    void storeClick(TObject *Sender);  // every store button, primary and bank
    void store1732Click(TObject *Sender);
    void store41(TObject *Sender);
    void store61(TObject *Sender);
    void Storecom(int16_t clk);
    void playstoredClick(TObject *Sender);  // every primary play button
    void playstored1732Click(TObject *Sender);
    void playstored41(TObject *Sender);
    void playstored61(TObject *Sender);
    void playstored1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void stopstoreplayClick(TObject *Sender);
    void stopstoreplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---- What Player 2 sounds, and the one way a change ends it
    // Every strike and release of the loop goes through here. The shared sounding sets
    // (`chanon`) are not a copy of it: they also mark the notes the loop plays on a MIDI-in
    // channel (struck by the keyboard, not by the loop), and Player 1's sweep and the Mix
    // window end Player 2's notes through them.
    PartNotes notes;
    // A release from the loop's own list: the note ends and its sounding mark goes.
    void loopoff(int note, int chan);
    // Ends every note the loop holds, or those `due(chan, note)` names, recording the releases
    // while a take records. Every change of what Player 2 plays goes through here.
    void endnotes()
    {
        endnotes([](int, int) { return true; });
    }
    template <class Due>
    void endnotes(Due due)
    {
        notes.endwhere(due, [this](int c, int n) { endednote(c, n); });
    }
    void endednote(int chan, int note);
    // Ends the held notes whose release the list lost since the last step (see the tick).
    void endunreleased(const ArrayR<noteset, 1, 16> &offs, const ArrayR<noteset, 1, 16> &struck);
    // The list as the last step found it: its releases and what tells an edit.
    struct heardlist {
        ArrayR<noteset, 1, 16> offs{};
        uint64_t gen = 0, pitchgen = 0;
        midifpointer head = nullptr;
        int32_t loop = 0;
    } heard;
    void StayAtLpClick(TObject *Sender);
    // The store body on slot `tag` once its prologue ran (takes, copies).
    void storebody(int tag, TObject *Sender);
    void copymain(int tag);
    void playslot(int tag, bool bank);
    // Makes a built list the slot's list; the old one goes unless it still plays.
    void installslot(int n, midifpointer head, midifpointer end, int32_t loop, midifpointer old);
    // The "P" caption moves to the play button pressed.
    void markplayed(TButton *b);
    // A play press takes the clock: sounding notes released, Player 1 stopped.
    void handover(TObject *Sender);
    void row1ChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void rrow2ChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);

    // ---- Store Real Time and takes
    void startlinear(TObject *Sender);
    void StopStoringClick(TObject *Sender);
    void takecopy(int tag);
    // The take of the recording into slot `storepat`, through the dispatch by tag.
    void storearptake();
    void storearp(int tag);  // storearp (1) .. storearp16, and the bank takes
    void storearp1732();
    void storearp41();
    void storearp61();
    void LinearStoreClick(TObject *Sender);

    // ---- play channel, keyboard drawing, snapshots
    void playchanSpinChange(TObject *Sender);
    void ChanSpin2Change(TObject *Sender);
    void piangraph();
    // The label piangraph writes on box `box` of pitch class `pc`.
    std::string keylabel(int pc, int box);
    void Cop2chan();
    void Cop2chanstore();
    void undostoreClick(TObject *Sender);

    // Frees the old list of a slot unless something live still points at it.
    void releaseslot(midifpointer old);
    // Makes `head` the Main list and frees the kept lists nothing points at any more.
    void setmain(midifpointer head);
    midifpointer startmain = nullptr;    // the empty Main list made at creation
    std::vector<midifpointer> retired;  // replaced slot lists still playing as the Main list

    // Player 2's single chosen channel; pitch bend skips it while Player 2 owns the tick.
    int16_t mtspv = 0;

    // ---- song-file buttons and the store key map
    TButton *OpenButts = nullptr;  // "Open sng"
    TButton *savep = nullptr;      // "Save"
    TButton *saveasp = nullptr;    // "Save As"
    void savepClick(TObject *Sender);
    void saveaspClick(TObject *Sender);
    void OpenButtsClick(TObject *Sender);
    // The song-file buttons act while Player 2 owns the clock or no stored loop plays or pauses.
    bool filebuttonsfree() const;
    void filecommand(void (TForm1::*command)(TObject *), TObject *Sender, bool buttonsonly);
    // Keys on "Store Undo" and "StopSRT": characters store into their slot, Escape, Space and
    // End end a real-time store.
    void undoButKeyPress(TObject *Sender, char &Key);
    void undoButKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);

private:
    void buildControls();
    void pagerow(bool top, bool down);
    void buildFileButtons();
};
extern FormSlot<Tzmidiplayer> zmidiplayer;
