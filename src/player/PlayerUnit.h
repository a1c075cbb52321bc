#pragma once
// Player 1: the clock tick and the stored-loop players.
#include "controls/Controls.h"
#include "midi/PartNotes.h"
#include "player/ClockHold.h"
#include "player/PlayerAccFields.h"
#include "player/PlayerChanNote.h"
#include "player/PlayerClock.h"
#include "player/PlayerKbFields.h"
#include "player/PlayerOptions.h"
#include "player/PlayerSections.h"
#include "player/ReverseVelocity.h"
#include "shared/Shared.h"

namespace grid {
struct Chop;
}

#include <algorithm>
#include <array>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kbtrig {
enum Kind : int;
}

class TMidiinfoForm4;
class RcUnit;
struct PlayerLinkControls;
class TReplaceGroup;

// A note-off queue: channel x 1000 + note per slot, 0 = free.
template <int N>
using offqueue = ArrayR<int16_t, 1, N>;

class Tmidiplayer : public TForm, public PlayerSectionFields, public PlayerAccFields, public PlayerKbFields {
public:
    Tmidiplayer();
    ~Tmidiplayer() override;
    void FormCreate();

    // The one clock of the program (22 ms), off until something plays. It keeps an absolute
    // schedule, so a late tick does not shift the ones after it.
    TPlayerClock *Timer1 = nullptr;
    FileDialogSpec Openmiditext;  // the import dialog
    void Timer1Timer(TObject *Sender);
    // Takes the queued MIDI input events while MIDI clock is followed.
    void Timer1midiinput();
    // Starts the clock again after it was held, unless MIDI clock drives the ticks.
    void resumeClock();

    // ---- clock counters and divisors
    int16_t mainsfv = 2, mainsfvtmp = 2, accsfv = 2, acc2sfv = 2;
    int32_t mainsftim = 1, accsftim = 1, acc2sftim = 1, arpseqtim = 0, arpseqtim2 = 1,
            arpseqtimrs = 0, acc1fltr = 0, repaddtim = 0, strumv = 0;
    int16_t maincnst = 0;
    int16_t durv2 = 4, durv3 = 4, durlast = 4;
    // Starts at 1 or more: stage 17 divides by it before anything set it.
    int16_t gdurv3 = 4;
    int16_t secdance = 0, sect = 0, sectadd = 1, sect2 = 0, sectadd2 = 1, asect = 0;
    int16_t interv = 22, lasttSpin = 55;
    uint16_t ctime = 0, lastctime = 0;
    // The clock a MIDI-in take counts ctime on (the outside clock's messages, or the player's
    // steps) and the clocks to a step it counted with: a switch of the clock during the take
    // carries what was played before it into the new count.
    bool takeonclock = false;
    int16_t takeper = 1;
    uint8_t lastData1 = 0;
    int32_t timerinc = 0;
    uint16_t divsn = 192, sngdivsn = 192, fvar = 24, sngfvar = 24, bpm = 4, sngbpm = 4;
    int32_t fvardiv2 = 12;

    // ---- Main loop step
    uint16_t mtimercnt = 0;  // Main play position
    int32_t lastsftim = 0, ttmp2 = 0;
    int16_t tadd = 1, tadd2 = 1;
    int16_t ww10 = 0, ww = 0, wwtmp = 0, ww1 = 0;
    bool wwbool = true, ww1bool = true;
    int32_t mtimercnt2 = 0, mtimercnt3 = 0, mtimercntguit = 0;
    int32_t taddcnt = 0;
    bool stayin = false, goz = false, allgoo = false, ply = false, ply4 = false, dooff = false,
         timein = false, nomute = true, nosilence = true, noteson = false, Pushrepeat = false,
         onptrepeat = true, Pushplay = false, playd = false, playdacc = false, playdbool = false,
         playdaccbool = false, rtclked = false, msustain = false, stayslice = false,
         useslicelnth = false, repeatfadebool = false, mainpause = false, accpause = false,
         acc2pause = false, seqplay = false, seqovrride = false, jazzarp = true,
         jazzstrum = true, dooarps = false, accpunch = true, followmtvar = true,
         lastbright = false, lastbrightacc = false;
    int16_t accntnum = 0, restarindx = 0, spslow = 1, spslowtmp = 1, mtspv = 0;
    uint8_t velocityfade = 100;
    chanset32 chanset = ALLBUT10, chanset2 = 0, chansused = 126, chansused2 = 0, chans2used = 0;
    // Channels whose notes come from MIDI input; nothing else plays on them.
    chanset32 midiinchans = 0;
    // Phase flags of the six arpeggiator windows and their invert flags.
    int32_t f1md = 0, f2md = 0, f3mod = 0, tf1md = 0, tf2md = 0, tf3mod = 0;
    bool f1md1 = false, f2md1 = false, f3mod1 = false, tf1md1 = false, tf2md1 = false,
         tf3mod1 = false;
    uint16_t fmdv = 0;

    // ---- note-off queues and their flush scratch fields
    offqueue<90> mainofs{}, accofs{}, lpofs{}, trigofs{}, guitofs{}, sliceofs{}, slice1ofs{},
        slice2ofs{};
    offqueue<60> repaccofs{};
    uint8_t mainoffchn = 0, guitoffchn = 0;
    int16_t mainoffnum = 0, guitoffnum = 0;
    int32_t chopwait = 0;  // ticks since the Grid chop's last flush of `mainofs`

    // ---- transport, Repeat Count and recording flags read by the tick
    bool repeatbool = false;  // Repeat Count runs for the Main list
    bool repeatbooldub = false, repeatbooldub2 = false, repeatboolacc = false,
         repeatboolacc2 = false, dub2 = false, repeatforsection = false, repeatforacc = false,
         repeatforacc2 = false, reptrigplyr = false, reptrigplyrboth = false,
         accreptrigplyr = false, accreptrigplyrboth = false, trigplyrdub = false,
         atplyr = false, atplyr2 = false, realing = false, storeplayb = false,
         srtplayer2 = false, startmidiin = false, storeflag = false, playbool = false,
         dotimer = false, togdice = true, pulsefilter = false, srpt2 = false;
    // Set by the generator's "Player Interrupt": a held relation-list press pauses the clock.
    bool interrupt = false;
    int16_t midvar = 0, tvar = 0, addvar = 0;
    int32_t miditimevarpos = 0, miditimevarpos2 = 0;
    uint8_t fastcnt = 0;
    ArrayR<uint8_t, 0, 50> repeatuptoar{};
    ArrayR<uint8_t, 1, 16> repeatvar{}, timesftV2{}, qrepeatvar{};

    // ---- MIDI input
    bool midiinon = true, midiintrig = false, mitrignat = false, mitrignat2 = false,
         miaccmid = false, miplyronly = false, miplyronly2 = false, miplyrmid = false,
         mitrignatvar = false, mitrignatvar2 = false, acc2mitrignatvar = false,
         miacc2only = false, miacc2only2 = false, midacc2only = false, lpmidiinarps = false,
         keyplayingmi = false, trigformidiinplyd = false, accformidiinplyd = false,
         midstop = false, kb2go = false, sltdelay = false, sltdelayeco = false,
         playdboolgo = false;
    int16_t chnmidiin = 20, mispinvar = 10, mispinvar2 = 10, acc2mispinvar = 0, reptrigvar = 0;
    uint8_t nummidiin = 0;
    noteset midinset;
    chanset32 miset = 0;
    uint16_t midiinqtime = 0, midicntstart = 0;
    pcset accumset = 0;
    int32_t mtimercntrep = 1, mtimercntaccrep = 1, arpcntrep = 1, lastsftimrep = 0;
    int16_t volvartrig = 80, volsetting = 80, volvar = 80, volvarlp = 80;
    int16_t vollast = 80;  // current velocity
    // Trigger walk of an incoming note.
    int16_t xlasttrignum = 0, xlasttrigaccfi = 0, trigone = 1, swg = 0;
    uint8_t lasttrigchan = 0;
    bool xtskip = false, xtgrtr = false, xtskipsw = false, xtskipgo = false;
    // The keyboard triggers' player fields: skip on turn of Acc (2) and Lp (3), "=" on and its
    // term, phase offsets, the ST gate, the Syncop undo mark, velocity from the firing note.
    bool xtskip2 = false, xtgrtr2 = false, xtskipsw2 = false, xtskipgo2 = false;
    bool xtskip3 = false, xtgrtr3 = false, xtskipsw3 = false, xtskipgo3 = false;
    bool swgb = false, swgb2 = false, swgb3 = false, staglngth = false, undosync = false,
         usevol = false, usevolacc = false;
    int16_t swg2 = 0, swg3 = 0, trg = 0, trg2 = 0;

    // ---- start values of the window (the rest start at zero)
    int32_t arpfreq = 3, tarpfreq = 3;
    int16_t splr = 2, splrarp = 2, trigslowplr = 1, qtrigone = 1, trigonelp = 1, trigonegg = 1,
            acctrigonegg = 1, mp = 1, srpt2num = 1, tspin = 1, en = 1, ngp = 1, ngp2 = 1,
            secdancetmp = 1, secdancetmp2 = 1, lastl7 = 1, repeat1dub2 = 1, repeatpat = 2,
            repeatpatdub = 2, repeatpatdub2 = 2, highnset = 87, ch = 4, vo = 124, lastch = 1,
            lastch2 = 5, lastch3 = 8, Lp2chan = 4, currentsect = -1, pos3 = -100,
            snapupdnv = -10;
    int16_t storebox1 = -2, storebox2 = -2, storebox3 = -2, storebox12 = -2, storebox22 = -2,
            storebox32 = -2;
    uint8_t repeatv = 2, repeatvdub = 2, repeatv2 = 2, repeatvcr = 2, swngmod = 3;
    uint8_t ArpFormchn = 1, ArpF3chn = 2, ArpF2chn = 3;
    ArrayR<uint8_t, 0, 250> repeatar{}, repeatardub{}, repeatardub2{};
    ArrayR<uint8_t, 0, 250> repeatartmp{};  // the Main counts as "Mv Tm" found them; the keyboard's Undo restores them
    double xxt = 0.59, accxxt = 0.59, exc = 2.7, accexc = 2.7;
    chanset32 allmain = 62, allmain2 = 62, allacc = 62;
    bool storesaved = true, mainrep = true, upv = true, uselesacc = true, uselesacc2 = true,
         sectionntrlonunison = true, mcrepup = true, mcrepupdn = true, play10 = true,
         downrepdn = true, firstmv = true, nfirstmv = true, pushpl2stoped = true,
         chnlength = true, allchn = true, chglb = true, onarpall = true;
    ArrayR<char, 1, 12> nar{};
    ArrayR<int16_t, 1, 16> leftar1{};
    // Acc list head, other lists made at start, and loop lengths of the store slots
    // (17 = the Acc slot).
    midifpointer mfsustst = nullptr, mfsustc = nullptr, gmmf1st = nullptr, gmmf1c = nullptr,
                 stnmf1st = nullptr, mfsust2st = nullptr, mfcopst = nullptr,
                 mfcop2st = nullptr, accmfcop2st = nullptr, smfcopst = nullptr,
                 smfcop2st = nullptr, stmfcop2st = nullptr, mfclipst = nullptr,
                 mfclipc = nullptr, mf12st = nullptr, mf12c = nullptr;
    ArrayR<int32_t, 1, 80> loopnums{};
    int32_t accLoopLength() const { return loopnums[17]; }

    // ---- what the keyboard view reads and writes
    TCheckBox *Showloop = nullptr;     // "Lp" display box
    TCheckBox *keyplaying = nullptr;   // "Keybd" (caption "Keybd" or "Keybd3")
    TCheckBox *fretplaying = nullptr;  // "Fretbd"
    TCheckBox *RepClick = nullptr;     // "On List click/drag"
    TSpinEdit *samSpin = nullptr;      // "Sections Div", 1..32
    TSpinEdit *atloopSpin = nullptr;   // section selector 0..4, 0 = all sections
    uint16_t numinloop = 33;           // steps per section
    int16_t buttnon = 0;               // the store slot playing (17 = the Acc slot)
    ArrayR<bool, 0, 80> linkms{};      // per slot: its list changed, the Grid re-reads it
    midifpointer ntrlst = nullptr;     // Acc2 list head
    chanset32 chanset3 = 0;            // Acc2 channels
    uint16_t lastl = 1;                // current section number
    Array1<pcset, 32> lpsetsall{};     // per section: its pitch-class set ("Lp" display)
    Array1<noteset, 32> lporig{};      // per section: its notes
    int16_t strmvar = 0;               // strum position
    // The strum generator: the last note a sweep struck, the note sounding (bbb on jjj, -1
    // none), the channel of the next note, the distribution index 1..5, the silent steps after
    // each sweep and those still to come, the continuous strum within one tick, the timing's
    // on phase, the count between the strikes of a double strike, the recording clock after
    // the last step, the generator's strum sequence.
    int16_t laststrmvar = 0, bbb = -1, jjj = 0, aaa = 0, chndx = 0, itiontmp = 0;
    int8_t strm1 = 0, strm2 = 0;
    bool contstrum = false, newstrum = false;
    uint16_t lasttimercnt = 0;
    int32_t strumseq = 0;
    bool strumacted = false;  // the last step struck or wrapped (ends a continuous strum)
    // Notes a double strike left sounding together (note, channel), released at the next release.
    std::vector<std::pair<int16_t, int16_t>> strumheld;
    void strumtiming();
    void strumcall();
    void strum2turn();
    bool strumstep(bool mainloopstep);
    void strumstrike(int n, bool fret, bool mainloopstep);
    void dostrum2();
    uint16_t labcnt = 0;               // "Kb Lp Snap to" position
    int16_t mocttmp = 0, mocttmp2 = 0; // trigger octave copies
    TControl *globhelpobj = nullptr;   // the control the context help opens at
    int16_t samsp = 0;                 // stored history chords the player uses
    uint16_t repshowloop = 0;          // history position of the section display
    // Builds the chord-tone note set from the keys lit on the keyboard.
    void setorig();

    // Count of clock ticks run so far, and whether one is running now: what happens many times
    // inside one tick (the keyboard view's all-notes-off) is done once per tick.
    uint32_t tickcount = 0;
    bool intick = false;
    struct TickScope {
        explicit TickScope(Tmidiplayer &p) : player(p) { ++player.tickcount; player.intick = true; }
        ~TickScope() { player.intick = false; }
        TickScope(const TickScope &) = delete;
        TickScope &operator=(const TickScope &) = delete;
        Tmidiplayer &player;
    };

    TColor labcolor = clSilver;
    TLabel *mlabfast = nullptr;  // "Fast" of the Main loop
    TLabel *labfast = nullptr;   // "Fast" of the Acc loop
    TLabel *sLabel6 = nullptr;   // "S      F" of the Acc2 loop

    // ---- the window's groups and the controls built so far
    TGroupBox *GroupBox8 = nullptr, *GroupBox11 = nullptr, *GroupBox2 = nullptr,
              *GroupBox3 = nullptr, *GroupBox4 = nullptr, *GroupBox12 = nullptr,
              *GroupBox1 = nullptr, *GroupBox6 = nullptr, *GroupBox5 = nullptr,
              *GroupBox7 = nullptr, *sGroupBox3 = nullptr, *sGroupBox1 = nullptr,
              *sGroupBox2 = nullptr, *GroupBox9 = nullptr, *GroupBox10 = nullptr;
    TLabel *Label17 = nullptr;          // "Player 1"
    TSpinEdit *timeintspin = nullptr;   // coarse tempo 0..92
    TSpinEdit *tmpospin = nullptr;      // fine trim -20..20
    TSpinEdit *addmodspin = nullptr, *addmodspin2 = nullptr;  // hidden, 1..24
    TSpinEdit *taddspin = nullptr;      // Main dice count
    TSpinEdit *jazzspin = nullptr, *jazzspin2 = nullptr;     // rests, 1..50
    TSpinEdit *DurSpin = nullptr;       // note length
    TSpinEdit *playchanspin = nullptr;
    TSpinEdit *reptrigspin = nullptr, *repaccspin = nullptr;  // hidden, 1..10
    TCheckBox *Silence = nullptr;       // "Mute "
    TCheckBox *mutechan2 = nullptr;     // "Ch/Range Only"
    TCheckBox *ChanRepeat = nullptr;    // "Chan Pulse"
    TCheckBox *chanrepeat2 = nullptr;   // "Acc Pulse"
    TCheckBox *trigonly2 = nullptr;     // "Kb Trig Only"
    TCheckBox *StayAtLp = nullptr;      // "Stay At/Slice"
    TCheckBox *allvcchan = nullptr;     // "All+Chan Vc"
    TCheckBox *listspin = nullptr;      // "List/Transpose"
    TLabel *snaplab = nullptr;          // "Snap Off" / "Snap On"
    TButton *Sync = nullptr;            // "Sync"
    TUpDown *slowfast = nullptr;
    TLabel *slow = nullptr, *fast = nullptr;
    TButton *pressoff = nullptr;        // "UP"
    TLabel *Label1 = nullptr;           // "Step Pause" / "Slow | Fast"
    TButton *fltr = nullptr;            // Kb Lp filter button, takes the focus back
    TLabel *sLabel1 = nullptr;          // Acc counter label
    TLabel *thrubut = nullptr, *andbut = nullptr;
    TLabel *tvlab = nullptr, *tmlab2 = nullptr;
    TUpDown *miditimevar = nullptr, *miditimevar2 = nullptr;
    TCheckBox *miacc = nullptr;         // "Midi In Trig"
    TSpinEdit *miSpin2 = nullptr;
    TCheckBox *miplyr = nullptr;        // "Midi In Plyr"
    TSpinEdit *mispin = nullptr, *mispin3 = nullptr;
    TCheckBox *storemidiin = nullptr;   // "Midi In"
    TButton *resetmi = nullptr;         // "Reset Midi In"
    TButton *midioffbut = nullptr;      // "Midi Off"
    TPopupMenu *counterPop = nullptr;
    TMenuItem *PauseRepeat1 = nullptr;  // "Main Repeat Count"
    TMenuItem *kpandacc = nullptr;      // "____Add Acc R. C."
    TMenuItem *rtrn = nullptr;          // ".....Return Control To Main"
    TMenuItem *trigtrig = nullptr;      // "On-Point Trig=/#"
    TMenuItem *xtrigacc = nullptr;      // "On-Point Acc=/#"
    Array1<TLabel *, 32> llabs{};       // section labels L1..L32
    ArrayR<int, 1, 32> llabshelp{};     // their help contexts (Left x 1000 + Top)
    Array1<TLabel *, 12> clabs{};       // channel labels; 10 stays empty
    ArrayR<TLabel *, 0, 5> lengths{};   // section lengths "1" .. "3/4"
    Array1<TLabel *, 3> mmcrep{};
    TLabel *upp = nullptr, *dnn = nullptr, *swch = nullptr, *zz = nullptr;
    TButton *lasTsButton = nullptr, *seqbutt = nullptr;
    TButton *Store1 = nullptr, *playstored1 = nullptr;

    // ---- handlers
    void FormKeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void undoButKeyPress(TObject *Sender, char &Key);
    void undoButKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormClose(TObject *Sender);
    void timeintSpinChange(TObject *Sender);
    void TmpoSpinChange(TObject *Sender);
    void SyncClick(TObject *Sender);
    void slowfastChangingEx(TObject *Sender, bool &AllowChange, int NewValue,
                            TUpDownDirection Direction);
    void slowfastMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void pressoffMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void miaccClick(TObject *Sender);
    void miaccMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void miplyrClick(TObject *Sender);
    void miplyrMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void mispinChange(TObject *Sender);
    void miSpin2Change(TObject *Sender);
    void mispin3Change(TObject *Sender);
    void storemidiinClick(TObject *Sender);
    void resetmiMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void midioffbutClick(TObject *Sender);
    // The right-click cycle of "Midi In Trig" and "Midi In Plyr": plain, mode 2, mode 3.
    static void cyclemode(TCheckBox *box, const std::string &base, TSpinEdit *spin, int16_t &var,
                          bool &mode2, bool &mode3);
    void listspinClick(TObject *Sender);
    void taddspinChange(TObject *Sender);

    // ---- the tick's stages and the players
    void playstored();
    void trigformidiin(bool midon, int16_t midchn, int midnum);
    // Flushes slots 1..last of a queue: from slot 1 up to the first free (or negative) slot.
    template <int N>
    void flushqueue(offqueue<N> &q, int last, uint8_t &chn, int16_t &num, bool underlineacc = false);
    // Queues channel x 1000 + note in the first free slot of 1..last; a full range drops it.
    template <int N>
    static bool queueoff(offqueue<N> &q, int last, int chan, int note);
    // Appends a note-off row of a queue flush.
    void recordqueueoff(int chan, int note);
    // The release of a note a queue took over, through the part that holds it: the Main's queue
    // for the Main, the Acc's for the Acc and its trigger pulses, the trigger queues for the
    // triggers. A note none of them holds sounds for none of them: nothing is sent.
    void queuedoff(const void *queue, int chan, int note);
    // The release of a loop note an edit of its list silences, through the loop (Main, Acc,
    // Acc2) that holds it; nothing when none does.
    void loopnoteoff(int note, int chan);
    // Releases through the first of `by` that holds the note; a note none holds is left alone
    // (every strike goes through a record, so it sounds for another part or not at all).
    void releaseby(std::initializer_list<PartNotes *> by, int note, int chan);
    // The song position one step on (bar, beat, tick and timerinc).
    void songstep();
    // Stage 9 for one window.
    static int32_t phaseflag(int32_t flag, int R, int A, bool invert, int32_t arpseqtim);
    // One jazz rest flag: advances its offset pair and tells whether this tick plays.
    static bool jazzstep(int16_t &offset, bool &up, int32_t mainsftim, int spin);
    // Output errors of a tick, shown once after it.
    std::string tickerror;
    bool inplaystored = false;
    ReverseVelocity backvel;   // what the loops' backward strikes take for a note-off of no velocity
    bool mainbackwrap = false;  // a backward pass ended: the next step releases what it left
    // Set while one tick is running; a second entry is refused.
    bool tickrunning = false;
    uint32_t refusedticks = 0;

    std::string reportederror;
    uint32_t player2ticks = 0;  // Player 2's ticks run from this one
    bool secdancemid = false, kblpleft = false;
    bool secfilter = false, secfilter2 = false, srpt2plr = false;
    int16_t mtrigslowt = 0, mtslowadd = 0;

    // ---- sections, Stay At and slices (the fields are PlayerSectionFields')
    TLabel *loopLabe = nullptr;      // "Section-"
    TLabel *Label11 = nullptr;       // the trim's mode: "End" while no Repeat Count runs
    TUpDown *stayshift = nullptr;    // section shift -1000..1000
    TUpDown *snapupdn = nullptr;     // the snap arrows beside "Snap Off"
    TLabel *playcnt2 = nullptr;      // the step label
    TUpDown *lpspeed = nullptr;      // speed of the "Lp" display
    TUpDown *StayUpD = nullptr;      // Kb Lp slow/fast
    TButton *Chans = nullptr;        // "Mix..."
    TCheckBox *trigArp1 = nullptr, *lparps = nullptr, *trig = nullptr, *range = nullptr,
              *triggeracc = nullptr, *SelectFiltered = nullptr, *Overlap = nullptr;
    void buildSectionControls();
    // Steps of section k from its start for a length code (0 whole .. 5 three quarters), and
    // the step at which the code ends the section.
    static int32_t sectionlength(int numinloop, int code);
    static int32_t sectionend(int numinloop, int k, int code);
    bool slicemember(int n) const;
    void lengthClick(int code);  // "1", "1/2", "1/3", "1/4", "2/3", "3/4" by their code
    void atloopSpinChange(TObject *Sender);
    void startSpinChange(TObject *Sender);
    bool trimming = false;  // set while the program puts the trim back to 0
    void trimreset();       // the trim at 0 and its mode label "End"
    void sectionsreset();   // Stop: "Select Filtered", the alternation, selections, slice order
    void stayshiftChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void StayAtLpClick(TObject *Sender);
    void StayAtLpMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void slicecontrols(bool shown);
    void sliceremove(int n);
    void sliceinsert(int n);
    void slicetoggle(int n);
    void L1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void L1MouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void L1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void labelwhileplaying(TLabel *l, int n);
    void lprepeatmodes(TMouseButton Button);
    int32_t mtimercntrs = 0;  // the Repeat Count's step, restored by the on-point Lp modes
    // The Main step's section work, dance, Stay At and slice walk.
    int shownsections() const;
    void marksnapstep(int32_t step);
    void lp2step();
    void sectionstage(const struct MainReads &r);
    void sectionboundary(const struct MainReads &r);
    void loopstart(const struct MainReads &r);
    bool dancewindow(int period, int phase, bool inverted) const;
    void sectiondance(midifpointer n, const struct MainReads &r);
    void slicelengthflush();
    // Moves to the next slice of the order; false (nothing changed) when none plays.
    bool slicewalk();
    void stayatstage(const struct MainReads &r);
    // Triggers and pulses fired by the Main step, and the steps it carries out itself.
    void trigorpulse(const struct MainReads &r);
    void accorpulse(const struct MainReads &r, bool both);
    void midiinrepeats(const struct MainReads &r);
    bool midiintrigpending() const;
    void onpointflags(midifpointer n, const struct MainReads &r);
    void onpointseries(const struct MainReads &r);
    void triggermark(midifpointer n, const struct MainReads &r);
    // A Syncop gate: open when counter mod period is rem or in set; a period below 1 never opens.
    static bool syncopgate(int32_t counter, int period, int rem, uint32_t set);
    void playersyncop(midifpointer n, const struct MainReads &r);
    void sectiontriggersets();
    void sectionacctrigger(const struct MainReads &r);
    void trigchordfollow(const struct MainReads &r);
    void fillstage(const struct MainReads &r);
    void lppattern(const struct MainReads &r);
    void sizelppattern();  // the Lp pattern holds steps 0..mainloop + 4
    void kblptrigger(const struct MainReads &r, bool atstart);
    void afterwalkflushes(const struct MainReads &r);
    void chanpulse(midifpointer n, const struct MainReads &r);
    // The Acc/Main filters of the Acc step hold back this step's note.
    bool accmainfiltered() const;
    // The keyboard Trig on a played Main note, and its play step shared with the pulsed note
    // (pulse: the member inside Chan Pulse, with its own gate, release and step mark).
    void kbtrigonnote(midifpointer n, const struct MainReads &r);
    void kbtrigplay(midifpointer n, const struct MainReads &r, bool pulse);
    // Hand-offs.
    void accstep();
    void accwithsustain();
    void accwithmain();
    void triggeraccselected(midifpointer n, const struct MainReads &r);
    void triggeraccplayed(const struct MainReads &r);
    void miacccount(midifpointer n);
    void arpchannels();
    bool trigarpsallowed(midifpointer n, const struct MainReads &r) const;
    void trigarps(midifpointer n, const struct MainReads &r);
    void trigarpspulsed(midifpointer n, const struct MainReads &r);
    void strumhandoff();
    void overlaphandoff();
    void sustainlist2();
    void dostrum3();
    void playsustClick();
    void getsectionsets();
    void qgetsectionsets();
    void sectionlprepeat();
    void sectionlprepeat2();
    void persectionntrlon();
    // The Acc and Acc2 slice walks at their slice window's end.
    bool slicerwindow(class TSliceForm &f, int32_t &from, int32_t &to);
    void accslicewalk();
    // A slice jump of the Acc (`acc`) or the Acc2: ends every note the jump's marks `h` hold,
    // through the part's record, and marks them cut.
    void endheldnotes(HeldNotes &h, bool acc);
    // The slicers' note lengths: one Acc (Acc2) step on, and a held note ended before its
    // next strike (false when it was not held).
    void slicelengthstep(bool acc);
    // The Acc counter started afresh (slicing, the Acc slicer): a new pass from step 0.
    void accpunchrestart(int32_t punchvar);
    void acc2slicewalk();
    // The section window holding position p; false when no section holds it.
    bool sectionwindow(int32_t p, int32_t &from, int32_t &to) const;
    static void fillpattern(Array1<uint8_t, 12> &pat, const std::vector<int> &notes);
    void lpsectionfire(bool second);
    noteset sectnotes;  // the Acc2 notes of the section currently followed
    // The section "Acc" box: the section indicator fires the On-Point Acc.
    TCheckBox *sectionacc = nullptr;
    void sectionaccClick(TObject *Sender);
    void sectionaccMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sectionaccMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Expand.
    int expandwalk(int note, bool bounded);
    static int keyrow(int note);
    bool expandapplies(midifpointer n) const;
    void expandnote(midifpointer n, bool pulsed);
    // Displays and the small section controls.
    void stepnumber(const struct MainReads &r);
    void displayreset(const struct MainReads &r);
    void marknote(midifpointer n, const struct MainReads &r);
    void drawmarks(const struct MainReads &r);
    void sectionchord(const struct MainReads &r);
    void channellabel(midifpointer n);
    void ShowloopMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShowloopClick(TObject *Sender);
    void ShowloopMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void buildlpsets();
    void lpspeedChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void StayUpDChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void StayUpDMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChansClick(TObject *Sender);
    void ChansMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void bylpClick(TObject *Sender);

    // ---- the Acc and Acc2 loops
    struct AccReads {
        bool setacc, keybd, fretbd, accPulse, kbTrigOnly, triggerAcc;
        bool marksel, snap;  // "useflt" with the Acc source; the Acc slicer's "Snap On"
    };
    bool inplayacc = false, inplayacc2 = false;
    bool gorepeatforacc2 = false;  // set by the Repeat Count when the Acc may sound this step
    chanset32 chansetrep = 0;      // channels whose Acc notes sound only through "Acc Pulse"
    // Channels of the note-ons of a list up to a time.
    static chanset32 noteonchans(midifpointer list, int32_t upto);
    // One user of the Acc step is on (the tick and the MIDI clock path ask it).
    bool accuserson() const;
    void accadvance();
    void accloopend();
    void accpulseflush();
    // 0: go on; 1: an Acc pulse trigger ended the walk; 2: a keyboard trigger fire ended it.
    int accwalknode(midifpointer n, const AccReads &r);
    bool accnoteon(midifpointer n, const AccReads &r);
    void accrepeatseries(const AccReads &r);
    void accnoteoff(midifpointer n);
    void acc2fromacc(midifpointer n);
    void Acc2rctrig();
    void acc2walknode(midifpointer n, bool setacc2, bool fretbd, bool keybd, bool marksel, bool snap);
    // Lights the view's cells of a note for a channel; `chanflag`: also its channel mark.
    void markcells(int note, int chan, bool fret, bool chanflag);
    void accmarks(midifpointer n, chanset32 shown, chanset32 chanvc, bool fretbd, bool keybd);
    // The stores of what plays: the filter of a Main node and the time its copy takes.
    bool voicingpasses(const midiftype &c) const;
    bool storepasses(const midiftype &c) const;
    int32_t storetime(const midiftype &c, bool rotate = true, bool fold = true) const;
    // The Acc and Acc2 stores and switches.
    void buildAccControls();
    void accstorestart(bool assemblyandexpand);
    void startacclist();
    bool accnodepasses(const midiftype &c) const;
    void accgroove();
    void accmixrefresh(bool storechans);
    void diffchans(bool selectedonly);
    void samechansClick(TObject *Sender);
    void samechansMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void contplayClick(TObject *Sender);
    void contplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AddChnnClick(TObject *Sender);
    void AddChnnMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AddChan1Click(TObject *Sender);
    void playsustMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ntrlstoreClick(TObject *Sender);
    void ntrlstoreMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ntrlplayClick(TObject *Sender);
    void ntrlplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ntrlUpDnChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void acc2sfChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void acc2sfMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Replaces the Acc2 list by a fresh one; the old one is freed once nothing plays it.
    midifpointer startacc2list();
    // The Acc's and the Acc2's step clocks set in phase with the Main step's, so that loops of
    // one speed step on the tick (or clock) Main plays its step.
    void phaseaccclocks(bool acc, bool acc2);

    // Least forms of stages built by later issues.
    void player2tick(TObject *Sender);
    void accloopstage();
    void midiinrepeatstage();
    void pulsestages();
    void fretslowstage();
    void accsectionstage();
    void repeatcountstage();
    void repeatforguitar2();
    void sectiondisplaystage();
    void fileevents();
    void dostrum();
    void midi_in_ntrlon();
    void playaccpunch();
    void trigforrepeat();
    void repeatchanrepeat();
    void Acctrigforrepeat();
    void repeatchanrepeat2();
    // Calls so far of the four pulse steps above (trigforrepeat, repeatchanrepeat,
    // Acctrigforrepeat, repeatchanrepeat2); the arpeggiator tests read them.
    Array1<uint32_t, 4> pulsecalls{};
    // The shared steps of the four routines above.
    int accslotof(int note) const;
    void triggerreset();
    bool trigaccfilter() const;
    bool trigseriescount();
    bool accseriescount();
    // The repeat count or the slot step of trigger k and its output channel (Trig and Acc).
    void trigwalkfire(kbtrig::Kind k, midifpointer n, int chan, int bound);
    void trigsend(midifpointer n, int32_t counter, int32_t &lastsent, bool pulse);
    template <int N>
    static int freeslot(offqueue<N> &q, int last);
    void accrepcounter(bool secondwrap);
    bool accfiresat(const midiftype &n) const;
    bool accnotefilter(const midiftype &n) const;
    bool accpulsefilter(const midiftype &n) const;
    bool accgate(const midiftype &n, int32_t counter);
    bool accfire(midifpointer n, int32_t counter, bool inl);
    bool accpulsefire(midifpointer n, int32_t counter);
    void accpulsesend(midifpointer n, int32_t counter, bool inl);
    bool accpulseslot(midifpointer n, int32_t c, bool withslowt, int bound, bool stgate);
    void accsteppulsestart();
    bool accreversal(bool pass) const;
    int accnodepulse(midifpointer n, const AccReads &r);
    bool acckbtrigger(midifpointer n, const AccReads &r);
    midifpointer accpulsenode = nullptr;  // the node whose pulse ended the Acc walk
    // The pulse boxes and their period choice.
    void ChanRepeatClick(TObject *Sender);
    void ChanRepeatMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chanrepeat2Click(TObject *Sender);
    void chanrepeat2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chanrepeat2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chanPauseRepeat();
    void PauseRep2Click(TObject *Sender);
    void pulserowsreset(bool acc);
    void buildPulseControls();
    // The period that divides most note-on times of the set, from `first` up; `fallback` when none.
    static uint8_t pulseperiod(const std::bitset<256> &times, int first, int fallback, bool firstbest);
    // Hand-off of a selected Acc or Acc2 note-on: the arpeggiator step.
    void accarpstep(midifpointer n, bool acc2, bool dance = false);
    // The section dance of the Acc (4.112) and of the Acc2 walk.
    void accsectiondance(midifpointer n, const AccReads &r);
    void acc2sectiondance(midifpointer n);
    void stepindicator();
    void arpforrepeat();
    // The keyboard picture of the lit keys with their names only (Repeat Count, MIDI input).
    void piangraphrep();

    // Step-indexed flags (Acc filter, fretboard filter), as long as the longer stored loop plus
    // a margin: out of range reads false and a write there is dropped.
    class stepflags {
        std::vector<uint8_t> v = std::vector<uint8_t>(521, 0);
        uint8_t sink = 0;

    public:
        // Any step a loop position can name (positions are 16-bit).
        static bool inRange(int i) { return i >= 0 && i <= 65535 + 10; }
        int size() const { return int(v.size()); }
        bool test(int i) const { return i >= 0 && i < size() && v[size_t(i)] != 0; }
        uint8_t &operator[](int i)
        {
            sink = 0;
            return i >= 0 && i < size() ? v[size_t(i)] : sink;
        }
        bool operator[](int i) const { return test(i); }
        void fill(bool b) { std::fill(v.begin(), v.end(), uint8_t(b)); }
        // New entries start clear; entries kept keep their marks.
        void resize(int n) { v.resize(size_t(std::max(n, 1)), 0); }
    };
    stepflags accnegar{}, revaccnegar{};
    int32_t tcnttmp = 0;  // the Acc step the Acc filters index
    static bool stepflag(const stepflags &a, int i) { return a.test(i); }
    static void setstepflag(stepflags &a, int i) { a[i] = true; }
    // The two step-flag arrays take the longer of the Main, Acc and Acc2 loops plus 10.
    void sizestepflags();
    // The Acc "Expand": its box, the walk's memory and one walk of an Acc note.
    TCheckBox *accexpand = nullptr;
    int16_t accmidnumtp = 0, acclasteq = 0;
    void accexpandClick(TObject *Sender);
    void accexpandMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void accexpandMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    bool accexpandapplies(midifpointer n) const;
    void accexpandnote(midifpointer n);
    int accexpandwalk(int note, bool bounded);
    // "Offset"/"Offset2" of Chan Pulse and of Acc Pulse, and the Acc Pulse's slow/fast arrows.
    TButton *offset = nullptr, *qoffset = nullptr;
    TUpDown *qslowfast = nullptr;
    TLabel *qslow = nullptr, *qfast = nullptr;
    void offsetMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void qoffsetMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void qslowfastChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void qslowfastMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void setoffsetcaption(TButton *b, bool second, bool underline);
    noteset repeatvnum;
    bool playdfillacc = false;
    bool ntrlon = false, sectionntrlon = false, Acc2TrigArp1 = false;
    // The note the chord mode of an incoming-note trigger sounded last.
    int16_t lastchordnote = 0;
    int32_t loopfromvar = 0, looptovar = 0, snapofset = 0;
    // ---- what the section slicers and the Mix window write and read
    uint16_t accloopfromvar = 0, acclooptovar = 0, acc2loopfromvar = 0, acc2looptovar = 0;
    int16_t cyclesliceacc = 0, cyclesliceacc2 = 0;
    bool cycleslice = false, acc2sliceon = false;
    int32_t mtimercntntrl = 0;  // Acc2 play position
    noteset porig;              // the Mix wheel's allowed pitches
    chanset32 tripchanset = ALLBUT10, chans2used2 = 0, allacc2 = 62;
    // The computer keyboard played as a piano: the key's note, its copy, the last one played,
    // the octave offset and the note actually sent (after harmonizing).
    int16_t nm = 0, nm2 = 0, lastnm = 0, mnote = 0, oc = 0, sentnm = 0;
    bool vplayed = false;
    // Whether a key's note is moved to the nearest allowed key ("KB" or the Grid's harmv).
    bool keyboardharmonize() const;
    int16_t harmckeyb(int16_t note);

    // ---- store slots: 1..16 and the banks 18..33, 41..56, 58..73, all indexed by the slot
    // number that every store and play button carries as its Tag. Slot 1's head and saved
    // flag are mf12st and storesaved.
    static bool isslot(int n);
    midifpointer &slothead(int n);
    midifpointer &slotcursor(int n);
    bool &slotsaved(int n);
    ArrayR<midifpointer, 1, 73> slotheads{}, slotcursors{};
    ArrayR<bool, 1, 73> slotsavedar{};
    // Lists taken out of their slot while something still played them; freed once nothing
    // points at them any more.
    std::vector<midifpointer> detached;
    bool listlive(midifpointer l) const;
    // Fills a list's end node and closes the list with a new end node, which it returns.
    static midifpointer putnode(midifpointer end, const midiftype &v);
    void retirelist(midifpointer l);
    void freedetached();
    // The store and play buttons of the two rows; the first row's index is slot 1..16, the
    // second row's 18..33 (whatever page the row shows).
    ArrayR<TButton *, 1, 16> storebuts{}, playbuts{};
    ArrayR<TButton *, 18, 33> bankstorebuts{}, bankplaybuts{};
    TButton *store2 = nullptr, *Store18 = nullptr, *Bp18 = nullptr;
    TButton *storebutton(int tag) const;  // the store button that shows slot `tag`
    TButton *playbutton(int tag) const;   // its play button
    TCheckBox *LinearStore = nullptr;     // "Store Real Time"
    TButton *StopStoring = nullptr;       // "Stop SRT"
    TButton *stopstoreplay = nullptr;     // "Stop"
    TCheckBox *clip = nullptr;            // "Clip Mode"
    TSpinEdit *cliplength = nullptr;      // 1..999
    TCheckBox *resetplay = nullptr;       // "Restart"
    TCheckBox *time2 = nullptr;           // hidden speed box
    TButton *butturn = nullptr, *butturn2 = nullptr;  // page switches of the two rows
    TLabel *Label3 = nullptr, *Label4 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
    TLabel *takewait = nullptr;  // shown while a MIDI-in take waits for the outside clock's first message
    TButton *Playfile = nullptr;          // the file player's "Play"
    TButton *Stop = nullptr;              // the file player's "Stop"
    TLabel *Playing = nullptr;

    midifpointer mf1st = nullptr;         // the imported file's list
    midifpointer mmf1coffs = nullptr;     // the Main head before a bank slot started
    int16_t lstore = 0, storepat = 0, lasttag = 0, lasttg = 0, tagselected = 0, clipsused = 0;
    int32_t loopnumarp = -1;  // secondloop: arpeggiator block, sloopnumbu: list edits block
    uint16_t mtime = 1, curtime = 0;
    int32_t timerinc2 = 0;
    bool linearbool = false, importhb = false, gooffs = false,
         clkover17 = false, plydn = false, midcliped = false, keepntrlon = false,
         mainfltr = false, accfltr = false, startstore = false, midistored = false;
    TButton *linearstorebut = nullptr;
    uint32_t clipset = 0;                 // tags 0..31
    std::bitset<80> seqset;
    ArrayR<chanset32, 1, 33> clipchnsper{};
    chanset32 midclipset = 0;
    int16_t seqcnt = 0, nnumlps = 0, translast = 0;
    uint16_t mtimercntbu = 0, offmtimercnt = 0;
    int32_t tmoffset = 0;

    // Store, capture and play, one implementation for every slot.
    void Storecom(int clk);
    void storeslot(int n, TButton *sender);   // store1Click .. store16Click, banks
    void store1Click(TObject *Sender);        // any store button of the first row
    void store1732Click(TObject *Sender);     // any store button of the second row
    void store41(TObject *Sender);
    void store61(TObject *Sender);
    void saveimportime();
    void startlinear(TObject *Sender);
    void StopStoringClick(TObject *Sender);
    void StopStoringMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void storearp(int n);                     // capture finish of slot n
    void finishcapture(int pat);              // the finish chosen by storepat
    void LinearStoreClick(TObject *Sender);
    void playstored1Click(TObject *Sender);   // any play button of the first row
    void playslot(int n, TButton *sender);
    void playstored1732Click(TObject *Sender);
    void playstored41(TObject *Sender);
    void playstored61(TObject *Sender);
    void playbank(TObject *Sender, int page);
    // The note-off sweep: every note the loops left marked sounding (`chanon`, Player 1's and
    // Player 2's) ends, whatever its pitch, through the record that holds it; a mark no record
    // holds (a note heard on a MIDI-in channel) ends on the wire by hand.
    void finishoffs();
    void stopstoreplayClick(TObject *Sender);
    void stopkeyboardedits();
    void slotstartkeyboardedits(bool same);
    void stopstoreplayMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void togglearps(int m);
    void StopClick(TObject *Sender);
    void StopMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Clip Mode
    void clipClick(TObject *Sender);
    void clipMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void clipfill(midifpointer source, int tg);
    void clipmute(int tg);
    void clipselect(int tg);
    // Mouse and keys of the store and play buttons
    void Store1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playstored1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Bp18MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playstored1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playstored1KeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void playpress(TMouseButton Button);
    void slotstarted(int n, TLabel *label, int shown);
    void butturnClick(TObject *Sender);
    void butturn2Click(TObject *Sender);
    void buildSlotControls();
    void resetslots();
    int sectionsdiv() const;       // "Sections Div-", at least 1
    bool clockbyplayer() const;    // the timer runs the clock (no MIDI clock, no "Midi In Plyr")
    void transposereset();
    void mlabelcolor();
    // The Assembly window starts slots itself: while its usebuttag is set, slot buttag plays.
    static bool assemblyusebuttag();
    static int16_t assemblybuttag();
    int32_t stpv = 0, laststartspin = 0;
    bool stopping = false;  // Stop unchecks the MIDI-in boxes: they then neither sweep nor reset
    pcset repmain = 0;
    // ---- arpeggiator clocking
    // The arpeggiator block of the clock tick (after the counter wraps): Main Dice Time, the
    // choice between the main and the Alt. arpeggiators, and their steps.
    void arpclockstage();
    void swcharps();   // one tick of the main arpeggiators ("Arp1 ", "Arp2 ", "Arp3")
    void swcharps2();  // the same for the Alt. arpeggiators
    void arppulsepoll();  // the on-point pulses of an arpeggiator tick that stepped nothing
    int32_t lastarpseqtim = 0;  // the wheel throttle's copy of arpseqtim
    int32_t arpftim = 0, arpftim2 = 0, arpftim3 = 0, altarpftim = 0, altarpftim2 = 0,
            altarpftim3 = 0;
    // Rotation state of the union switching modes: main windows [0] (step length in arpfreq),
    // Alt. windows [1] (in tarpfreq).
    struct arprotation {
        int32_t fumd = 0, arptim3 = 0;
        Array1<uint16_t, 3> ucnt{};  // steps in the current turn of Arp1, Arp2, Arp3
    };
    ArrayR<arprotation, 0, 1> arprot{};
    bool swarp2 = false, swarp3 = false, swarp4 = false, swarp5 = false, swarp6 = false,
         swarp7 = false, swarp77 = false;
    bool tswarp5 = false, tswarp6 = false, tswarp7 = false, tswarp77 = false;
    bool swarpflag = false, swtoalt = false, arp1dn = false, arp12dn = false, dooarps2 = false,
         arpedit = false, k1all = false;
    // What the arpeggiator step reads and writes.
    bool arptrigplyr = false, arptrigplyr2 = false, arptrigplyr3 = false, afr1 = false,
         arpplayed = false, arp1played = false, secondloopovrd = false, seclpovrd = false,
         swgbplr = false;
    int16_t remainplr = 0, mos = 0, trigslowrem = 0, st = 0;
    // The Grid's chop layers (the base shift is st) and what its marks leave in the Main step.
    // (The Acc row's triple stacc.. lives with the Acc fields.)
    int16_t st2 = 0, st3 = 0, a1st = 0, a1st2 = 0, a1st3 = 0, a2st = 0, a2st2 = 0, a2st3 = 0;
    bool st2go = false, st3go = false, a1st2go = false, a1st3go = false, a2st2go = false, a2st3go = false;
    uint16_t mtimercntsublp = 0, skipfirst = 0, skiplast = 0;
    chanset32 chansetpr = ALLBUT10;  // the channels the Grid edits
    int16_t incl = 1;                 // OnMove Play's "Include"
    grid::Chop gridchop() const;
    void gridendofstep(const struct MainReads &r);
    void gridadvance(const struct MainReads &r);
    void gridplaytests(midifpointer n, const struct MainReads &r);
    void griddraw(midifpointer n);
    void kbtrigger(const struct MainReads &r);
    uint32_t trigslowset = 0;
    int32_t secondloop = 0;
    int16_t bgn = 0;  // the Mix window's High/Low range of moved notes (with en)
    pcset arpaccumset = 0;
    void closearps();
    void contxthelp(TControl *c);
    void storekeyclick(int n);  // a left click on the store button of that number
    // The keyboard picture of the lit keys: channel or name labels, the paused marks and,
    // stepping by hand, the channels of the notes of the last step.
    void piangraph();
    // Set while the Player steps by hand: the keyboard picture labels keys with the channels
    // of the chosen list's notes at the last step.
    // The count arrows set it (a step by hand).
    bool stepping = false;
    // Switches that stepping display off.
    // "Show Chan Vc" clears it; paused, it sets stpmove and draws the keyboard picture.
    bool jazzarp18 = false;
    // Channels already named on the key box being labelled.
    chanset32 tstchans = 0;
    // The next keyboard picture draws the mark bars (aqua marked, white not); cleared by it.
    bool stpmove = false;
    // Sets the box of that name in all six arpeggiator windows.
    void arpplyfltrchecks(bool b);
    void arpkbpntchecks(bool b);
    void arpexpandchecks(bool b);
    void arpapplyprchecks(bool b);
    void arplistchecks(bool b);

    // ---- song files and import
    bool OpenButtsonly = false;  // the next Open reads only slots and instruments
    // Set while the store functions are to take the arpeggiator's captured output instead of the
    // recording list; the song reader clears it before each slot it stores.
    bool arpoverwrite = false;
    // The imported MIDI text file: its notes (times bar x 10000 + beat x 1000 + tick), the
    // channels met in it and its count of note lines.
    midifpointer mf1c = nullptr, mf1n = nullptr;  // cursors over mf1st
    uint32_t chanlabset = 0;
    int32_t notelines = 0, tim = 11000;
    std::string chanLabText;     // the channel label's text
    void OpenfileClick(TObject *Sender);
    // The position the imported file played last ("Playing": bar beat tick).
    int32_t playingbar = 0, playingbeat = 0, playingtick = 0;
    bool playingshown = false;
    // Sounds, releases and records the imported notes at the song position once (the paused
    // file stepped by hand).
    void stepplaybool();
    // The imported notes at `timerinc`: note-ons within half a step, note-offs in the step;
    // `fromtick`: the clock's step ("Ch/Range Only" limits them to the player's channels, the
    // keyboard takes channel flags); else the paused file stepped by hand.
    void playfileat(bool fromtick);
    // Showing the played file on the fretboard ("Fretbd") or keyboard ("Keybd") view.
    // The one channel shown (0: every channel but 10).
    // The channel spin's change handler, "Keybd" and "Fretbd" set it from spin 1.
    int16_t chanplay = 0;
    // Re-strikes of the on-point notes wait for a node the Grid selected: "Select Filtered"
    // sets it, the keyboard view's "Trig" and the Grid's selection boxes clear it.
    bool grdseltrig = false;
    // Lights the cells of the shown view whose note is `note` for `chan`; `chanmarks`: the
    // keyboard's cells take the channel flag too (the fretboard's always do). True when any lit.
    bool showfilenote(int note, int chan, bool chanmarks);
    // Clears the played flags of the shown view (fretboard strings 1..6, keyboard voices 3..6).
    void clearplayed();
    // Strikes the keyboard view's live on-point notes again on its channel.
    void restrikeonpt();
    void gitgraph();  // the fretboard picture of the lit cells, named
    // Seq.Play: the chosen sequence of play buttons (members 1..73), and what a chain resets.
    // The play button after `from`: the next member of the sequence (none when no member lies
    // in 1..73: -1), or with an empty sequence the next button, past the separators.
    static int16_t nextseqbutton(int16_t from, const std::bitset<80> &set);
    // The play-button handler that plays a button: 1..16, 1732 for 18..40, 61 for 58..73, 0 none.
    static int seqhandler(int16_t button);
    // At the Main loop's end, presses the next play button for the user.
    void seqchain(TObject *Sender);
    int lastseqhandler = 0;  // the handler the last chain pressed
    // Reads a MIDI text file into the imported list; false when it is no MIDI text file.
    bool Openmiditextfile(const std::string &path);
    void openpClick(TObject *Sender);
    void OpenButtsClick(TObject *Sender);
    void savepClick(TObject *Sender);
    void saveaspClick(TObject *Sender);
    // "Open" (a right-button release: "Open Buttons Only"), "Save", "Save As" under the edit strip.
    TButton *openp = nullptr, *savep = nullptr, *saveasp = nullptr;
    void buildSongButtons();

private:
    void buildControls();
    void tickstages(TObject *Sender);
    void mainloopcall(TObject *Sender);
    void timedoffflush();
    void walknode(midifpointer node, const struct MainReads &r);
    void noteonsection(midifpointer node, const struct MainReads &r);
    void noteoffevent(midifpointer node, const struct MainReads &r);
    void loopend(const struct MainReads &r);
    // Played backwards: a stored note-off strikes its note, a note-on releases it.
    void mainbackstrike(midifpointer node, const struct MainReads &r);
    void mainbackrelease(midifpointer node);
    void accbackstrike(midifpointer node, bool acc2);
    void accbackrelease(midifpointer node, bool acc2);
    // The Main step as a signed position: a step moved back below 0 has wrapped to the top of
    // its 16 bits.
    int32_t mainpos() const;
    bool mixmutes(int chan, bool needShown) const;
    void clockmessage();
    void notemessage(uint8_t status, uint8_t data1, uint8_t data2);
    void runtick();
    void clocktransport(uint8_t status);
    void delayedrepeats();
    void mitrigstep();
    static void micounter(bool mode2, bool mode3, int16_t &var, bool &gate, int spin);

public:
    // ---- list edits and undo
    // Undo: the snapshot mfcop2st with the Main loop length it was taken at (0 = none), the
    // slot copy's loop length, and the controls of the undo step.
    uint16_t loopnumbu = 0, sloopnumbu = 0;
    // A snapshot was taken since the window was made (the start-up snapshot is empty and
    // restores nothing), and the Stop count at which an edit stopped the loop (-1: none), so
    // undoing that edit plays the loop again.
    bool cop2taken = false;
    int32_t editstopped = -1;
    // The slot (buttnon) and list the snapshot was taken from: "Undo" writes it back there only,
    // never over another slot's list that plays since.
    int16_t undoslot = -1;
    midifpointer undolist = nullptr;
    bool undobelongs() const;
    bool undochanges() const;  // it belongs here and restoring it changes the list or the length
    void undohint();
    TButton *undoBut = nullptr;        // "Undo"
    TCheckBox *redo = nullptr;         // "Redo"
    TButton *sncrep = nullptr;         // "Repl Tm/Vc"
    TCheckBox *trigchange = nullptr;   // "Trig/Acc/Lp"
    TMenuItem *Undo1 = nullptr;        // the channel menu's "Undo"
    bool repeatbool2 = false, ChanRepeatbool = false, ChanRepeatbool2 = false;
    uint16_t repcnt = 0;
    std::bitset<256> repeatkps, repeatkps2;
    int16_t repeatkpscnt = 0, repeatkpscntdub = 0;
    // " Channel Note " group
    TButton *Length = nullptr, *Volume = nullptr, *fixoffs = nullptr;  // "Length" "Velocity" "Apply"
    TCheckBox *morethan = nullptr, *dovrlap = nullptr, *expand = nullptr;
    bool onlylessthan = false, zeromidused = false, fndapply = false, rmvtim = false, acc2storemid = false;
    // time and note shifts, stretch, reversal
    TSpinEdit *timesftSpin = nullptr, *notesftSpin = nullptr;
    TCheckBox *sto = nullptr, *bylp = nullptr, *swing = nullptr, *Stretch = nullptr;
    TButton *lengthx2 = nullptr, *reverse2 = nullptr, *reversetm = nullptr;
    int32_t timesftlast = 0, timesftchange = 0, notesftlast = 0;
    bool strchsel = false, dorvrs = true, accsel = false;
    // step-rate up-downs, the Acc trigger label, section audition
    TUpDown *mainsf = nullptr, *accsf = nullptr;
    TLabel *likemipyr = nullptr, *mitrig = nullptr;
    TButton *accslice = nullptr;
    bool dupp = false, acctrigtrig = false, msustinit = false;
    int32_t lastsftimacc = 0, lastsftimaccrep = 0, accstim = 20, accpunchvar = 0;
    int16_t repcnst = 0, repcnsttmp = 0, dubcnst = 0, dubcnsttmp = 0;
    int32_t mtimercntdub = 0;
    TMenuItem *AttenuateAt1 = nullptr, *InsertChanNoteOffsatPaused1 = nullptr, *Undo2 = nullptr;
    TLabel *Panel1 = nullptr;  // the panel under the counter

    // The list the keyboard view's source radios choose and its channel set.
    midifpointer targetlist() const;
    chanset32 targetchans() const;
    bool targetmain() const;
    // The section window, or the whole loop when no section is chosen.
    void sectionwindow(int32_t &from, int32_t &to) const;
    // Main loop length, its slot entry and the section length together; refused (false,
    // nothing changed) when the length is outside 1..65535.
    bool setloop(int64_t len);
    // Swaps the loop length with one saved with a copy (0: none saved).
    void swaploop(uint16_t &saved);
    // After nodes were cut off a list: the cursors that pointed at them forget them.
    static void forgetfreed(const std::vector<midifpointer> &freed);
    // Clears the Acc filters' per-tick flags while either filter is on.
    void clearaccfilter();
    // Start of a section command: false (nothing done) unless a stored loop plays or pauses;
    // else the output reset, the undo snapshot and the window.
    bool beginsectionedit(int32_t &from, int32_t &to);
    bool onmidiclock() const;

    void Cop2chan();
    void copymf();
    void Cop2chanstore();
    void scopymf();
    void Undo1Click();
    void undoButClick(TObject *Sender);
    void undoButMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Undo1forchansClick();
    void Undo2Click(TObject *Sender);
    void sUndo1Click();
    void fixoffsClick(TObject *Sender);
    void fixoffs2();
    void findofff(int16_t pitch, int32_t time, int32_t channel);
    void makeofff(int16_t pitch, int16_t disp, int32_t time, int32_t channel);
    void zerodurspin();
    void fixoffsMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void profindoffmt(int16_t pitch, int16_t channel, bool &found, bool extend, int32_t time);
    void fixstoreaccmid();
    void profindoffmtSRT(int16_t pitch, int16_t channel, int32_t &endtime, int32_t time);
    void timesftSpinChange(TObject *Sender);
    void notesftSpinChange(TObject *Sender);
    void lengthx2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StretchClick(TObject *Sender);
    void StretchMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StretchExCom(bool compress);
    void Cop2chansort();
    // The two reversals: pitches or times handed out in reverse order.
    void reverseby(bool times);
    void reverse2Click(TObject *Sender);
    void reversetmClick(TObject *Sender);
    void reversetmMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reverse2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reverse2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reversetmMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AttenuateAt1Click(TObject *Sender);
    void InsertChanNoteOffsatPaused1Click(TObject *Sender);
    void Panel1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void mainsfChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void mainsfMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void accsfChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void accsfMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void likemipyrMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playmiddle(bool on);
    void accsliceClick(TObject *Sender);
    // Channel and section copy, paste, delete, insert, blend and switch.
    chanset32 chanscopied = 0;
    int32_t coploopnum = 0;
    bool copedto = false, copedfrom = false, copytoused = false;
    uint16_t copfromvar = 0, coptovar = 0, pastefromvar = 0, pastetovar = 0;
    TSpinEdit *targetchan = nullptr;  // the channel "at the right" of the channel group
    TButton *swith = nullptr, *copyto = nullptr;  // "Switch" "Copy"
    TPopupMenu *copyPopup = nullptr;
    TMenuItem *Copchan = nullptr, *copto = nullptr, *PasteChan = nullptr, *PasteFrom = nullptr,
              *BlendIn = nullptr, *BlendInatloop = nullptr, *InsertBeforeLoop = nullptr,
              *DeleteChan1 = nullptr, *DeleteChanatLoop1 = nullptr, *DeleteCutHole = nullptr,
              *Switch1 = nullptr;
    void CopchanClick(TObject *Sender);
    void coptoClick(TObject *Sender);
    void PasteChanClick(TObject *Sender);
    void PasteFromClick(TObject *Sender);
    void BlendInClick(TObject *Sender);
    void BlendInatloopClick(TObject *Sender);
    void InsertBeforeLoopClick(TObject *Sender);
    void DeleteChan1Click(TObject *Sender);
    void DeleteChanatLoop1Click(TObject *Sender);
    void DeleteCutHoleClick(TObject *Sender);
    void SwitchClick(TObject *Sender);
    void swithClick(TObject *Sender);
    void swithMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void copytoClick(TObject *Sender);
    void copytoMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lengthx2Click(TObject *Sender);
    // The window of the section commands: the chosen section, else the last clicked one.
    void copywindow(int32_t &from, int32_t &to) const;
    // The window of a section paste: the copied section's own while copedfrom.
    void pastewindow(int32_t &from, int32_t &to) const;
    // Creates the controls of the edit groups that the window did not have yet.
    void editcontrols();
    // The clock held while a reversal button is down.
    std::unique_ptr<ClockHold> buttonhold;

    // ---- the file player's transport and the shortcuts beside it
    TButton *Openfile = nullptr;    // "Open Import"
    TLabel *chanLab = nullptr;      // "Channels: " and the imported file's channels
    TButton *ChanAr = nullptr;      // "Seq.Play"
    TLabel *seqlab = nullptr;       // "on" / "off"
    TButton *ShowSeq = nullptr;     // "Show Seq"
    TButton *Button1 = nullptr;     // "Instr"
    TSpinEdit *startSpin = nullptr; // the section trim; a take sets its maximum
    int32_t lstx = 0;               // the pointer's last x over "Play"
    bool Playfilemm = false, tseclpovrd = false, lvclick = false, swv = false, swv2 = false,
         swv2bool = false;
    int16_t curlp = 0;
    void buildTransportControls();
    // "Channels: " and "n," for each channel 1..last of the imported file.
    void setchanlab(int last);
    // "bar beat tick" of the song position into "Playing".
    void showposition();
    // The reset of transposition, stretch and shifts when the file starts or resumes.
    void fileplayresets(bool notesft);
    // Presses the play button of a handler number (1..16, 1732, 61) as a click on it would.
    void pressplay(int handler, TObject *Sender);
    void PlayfileClick(TObject *Sender);
    void PlayfileMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void PlayfileMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SilenceClick(TObject *Sender);
    void SilenceMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LengthClick(TObject *Sender);
    void LengthMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChanArClick(TObject *Sender);
    void ShowSeqClick(TObject *Sender);
    void Button1Click(TObject *Sender);
    void swchClick(TObject *Sender);
    void FormCanResize(TObject *Sender, int &NewWidth, int &NewHeight, bool &Resize);
    // One blink of a running Store Real Time take: "Stop SRT" between bold and italic, the two
    // store labels between blue and `rest`.
    static void srtblink(TButton *stop, TLabel *store1, TLabel *store2, TColor rest);

    // ---- switching among the arpeggiators and the Arp2/Arp3 steps
    // The rest of the switching flags (the hand-over modes) and the terms of the player's
    // trigger gate that Arp2 and Arp3 use.
    bool swarp1 = false, swarp8 = false, swarp88 = false, swarp888 = false, swarp8888 = false,
         swarp88888 = false;
    int16_t swgplr = 0;
    bool recing = false;      // a press records into the Assembly window's chosen list
    bool arponn = false;      // a list press handed its chord to the arpeggiators
    bool arpstoring = false;  // Player 2's take waits for the arpeggiators' cycle
    int16_t vcn = 0;          // voicing step of the replace arrows
    // The fretboard's played-note trigger: its "=" switch and this step's 0/1 offset; the walk
    // reached an entry this step.
    bool gswgb = false, ply2 = false;
    int16_t gswg = 0;
    // Hidden options of the Main dice and the Kb Lp humanize selection (never shown).
    bool taddvar = false, humanz = false;
    bool afr2 = false, afr3 = false;  // set by every step of Arp2, Arp3 and their Alt. windows
    // The Alt. windows' own switching modes, set by the boxes of "Arp1 Alt.".
    bool tswarp1 = false, tswarp2 = false, tswarp3 = false, tswarp4 = false, tswarp8 = false,
         tswarp88 = false, tswarp888 = false, tswarp8888 = false, tswarp88888 = false,
         tswarpflag = false, tsecondloopovrd = false;

    // Parts of this player kept in their own classes; each belongs to this window, so a second or
    // re-created player never drives the first one's.
    std::shared_ptr<RcUnit> rcunitof;       // the Repeat Count, made on first use (rcunit())
    TReplaceGroup *replacegroup = nullptr;  // the replace group, made with the window
    accrests::Arrows accarrows;             // the Acc Rests arrows, made with the window (accrests::arrows())
    // The on-point and harmony-replace link controls, made with the window (playerlinks()).
    mutable std::shared_ptr<PlayerLinkControls> linksof;
    // The option controls' own state (keys, help search, dice walk, the few new controls):
    // each player keeps its own, so a re-created player starts afresh.
    PlayerOptionState ploptions;

    // ---- What Player 1's parts sound, and the one way an edit ends it
    PartNotes mainnotes;  // the Main loop's notes on the wire
    // The parts that strike notes beside the loops: the keyboard and fretboard triggers (Trig,
    // Acc pulses, Lp, also when MIDI input fires them), the strum, the file player, and the
    // previews of edits (a section's notes, a picked replace).
    PartNotes trignotes, strumnotes, filenotes, previewnotes;
    // Every part's record, the Main's first.
    std::array<PartNotes *, 7> parts()
    {
        return {&mainnotes, &accnotes, &acc2notes, &trignotes, &strumnotes, &filenotes, &previewnotes};
    }
    // Ends every note `part` holds (recording the releases while Export Record records), or
    // only those `due(chan, note)` names. Every change of what a part plays goes through here.
    void endnotes(PartNotes &part);
    template <class Due>
    void endnotes(PartNotes &part, Due due)
    {
        part.endwhere(due, [this](int c, int n) { endednote(c, n); });
    }
    // After a part's release: the note-off row while Export Record records.
    void endednote(int chan, int note);
    // Ends what every part holds: a pause, a turn of direction, Stop or a close leaves no
    // part's release to come.
    void endparts();
    // The port reset, then the keyboard view's sweep: the output reset of the player's controls.
    void resetoutput();

    // ---- Main loop notes (Main's own declarations go here)
    // Whether the Main strikes the note of note-on `on`, forwards or backwards: every gate of its
    // strike, asked at the note-on's step.
    bool mainstrikes(const midiftype &on, const struct MainReads &r) const;
    // The note-on a note-off of list `head` ends: the last one before it with its channel and
    // pitch (the note-off itself when none is). A backward strike asks its gates about it.
    static const midiftype &noteonof(midifpointer head, const midiftype &off);
    bool maintmgate(const midiftype &n, const struct MainReads &r) const;  // "Vc(Tm)" by step time
    bool maingridplays(const struct MainReads &r, int64_t step) const;     // the Grid's chop and "Mute" at a step
    bool mainpulsed(int chan, const struct MainReads &r) const;            // "Chan Pulse" plays it
    bool mainplayfilter(int note, int chan, const struct MainReads &r) const;  // mutes, "VC only"
    bool mainrevaccholds(const struct MainReads &r) const;                 // the reversed Acc's hold

    // ---- Acc and Acc2 notes (the Acc's own declarations go here)
    // True when `q` holds (chan, note) in its slots in use.
    static bool queueholds(const offqueue<90> &q, int chan, int note);
    // The Acc's (`acc2`: the Acc2's) slice queue under a note length: whether it will end the
    // note, handing a struck note to it, ending what it holds.
    bool slicequeueholds(bool acc2, int chan, int note) const;
    bool slicequeue(bool acc2, int chan, int note);
    void sliceflush(bool acc);
    bool accoutputopen(int chan, int note) const;
    void acc2release(midifpointer n);
    // Ends a note the Acc (`acc2`: the Acc2) holds at a note-on of it whose strike a gate holds
    // back, with its off row one recording tick before the step.
    void endgatednote(midifpointer n, bool acc2);
    // A change of what the Acc (`acc2`: the Acc2) plays: its pass starts afresh (no played marks)
    // and every note it holds ends.
    void accpartchanged(bool acc2);
    void addchannels();  // "Add": the chosen channels of Main join the Acc list
    void addchnnmix();   // "Add" by the left button: the Mix Acc row rebuilt
};
extern FormSlot<Tmidiplayer> midiplayer;
