#pragma once
// The keyboard view: a drawn four-octave keyboard that shows, names, sounds and releases the
// chord the program is looking at (`graphset`), keeps a 20-chord history and holds the trigger
// settings that the players read.
#include "controls/Controls.h"
#include "keyboard/KbFilterFields.h"
#include "keyboard/KbTrig.h"
#include "keyboard/OnPoint.h"
#include "midi/PartNotes.h"
#include "player/ListEdits.h"
#include "player/PlayerPictures.h"
#include "shared/Shared.h"

#include <array>
#include <bitset>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

// Set by every redraw and paint, never cleared.
extern bool kbdrawn;
// A history browse step is allowed (one step per press of the up/down control).
extern bool hisready;

class TPianoGraph : public TForm, public OnPointState, public KbFilterFields {
public:
    TPianoGraph();
    ~TPianoGraph() override;
    void FormCreate();

    // ---------------------------------------------------------------- controls
    TPaintBox *kbbox = nullptr;  // the drawn keys, x 0..700, y 0..110
    TRadioButton *octRadio1 = nullptr, *octRadio2 = nullptr, *octRadio3 = nullptr;  // "H" "M" "L"
    TRadioButton *setmain = nullptr, *setacc = nullptr, *setacc2 = nullptr;  // list the commands use
    TCheckBox *showchans = nullptr;    // "Show Chns<10"
    TCheckBox *showchans10 = nullptr;  // ">=10"
    TCheckBox *pkeepposition = nullptr;  // "Keep Pos"
    TCheckBox *distlist = nullptr;     // "R.C./List"
    TCheckBox *onptchan = nullptr;     // "Trig"
    TCheckBox *acctrig = nullptr;      // "Acc"
    TCheckBox *onptLp = nullptr;       // "Lp"
    TCheckBox *holdlp = nullptr;       // "Hold"
    TCheckBox *rec = nullptr;          // "Rec": the Play button records into the list
    TCheckBox *patloop = nullptr;      // "At Lp"
    TCheckBox *keepshow = nullptr;     // "Combn"
    TCheckBox *sustain = nullptr;      // "Sustain" (no effect)
    TCheckBox *keepbend = nullptr;     // "KeepPB"
    TCheckBox *pplayonclick = nullptr; // "On Clk"
    TCheckBox *Store = nullptr;        // "Add/Rmv"
    TCheckBox *PitchBend = nullptr;    // "Pitch Bend"
    TCheckBox *xtpb = nullptr;         // bend extension (unlabelled)
    TCheckBox *mvonpnt = nullptr;      // "Mv Vc"
    TCheckBox *playvconly = nullptr;   // "Vc Only"
    TCheckBox *playtmonly = nullptr;   // "Vc(Tm)"
    TCheckBox *Distarp1 = nullptr;     // "Arp/On-Pnt"
    TButton *pplayButt = nullptr;      // "Play"
    TButton *Button1 = nullptr;        // "Midi Off"
    TButton *Button2 = nullptr;        // "Instr"
    TButton *StoreButt = nullptr;      // "Store" (history)
    TButton *menuBut = nullptr;        // "Menu"
    TButton *fillbut = nullptr;        // "ST" / "Fill"
    TButton *Showchan = nullptr;       // "Show Chan Vc"
    TButton *keyclear = nullptr;       // "Clear Vc"
    TButton *show1 = nullptr, *Show2 = nullptr, *show3 = nullptr;  // "Show Arp1" "2" "3"
    TButton *frtbd = nullptr;          // "FB"
    TButton *hintskbd = nullptr;       // "Hints Off"
    TButton *allBut = nullptr;         // "All"
    TButton *Refresh = nullptr;        // "Refresh" (hidden)
    TLabel *MoveVoiced = nullptr;      // "Move Vc"
    TLabel *KbdChanLab = nullptr;      // "KB Chan-"
    TSpinEdit *KbdChanSpin = nullptr;  // keyboard channel 1..16
    TUpDown *UpDownkeyboard = nullptr; // history browse
    TUpDown *MoveVoicedupdn = nullptr;
    TPopupMenu *pposPopup = nullptr;
    TMenuItem *posCopy = nullptr, *pospaste = nullptr, *ScaleList1 = nullptr,
              *Extensions1 = nullptr, *ExtensionsModulate1 = nullptr, *Variance1 = nullptr,
              *N11 = nullptr, *N21 = nullptr, *N31 = nullptr, *VarianceModulate1 = nullptr,
              *N12 = nullptr, *N22 = nullptr, *N32 = nullptr, *StoreOnPointChan = nullptr,
              *StoretoChannelPlaying1 = nullptr;

    // ---------------------------------------------------------------- drawing
    int top = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, psx = 0, psy = 0, iitmp = 0, yvar = 0;
    int rightmbdn = 0, rightmbup = 0;  // drag range over the keys
    std::string tst;                   // label of the box being drawn
    chanset32 tstchans = 0;
    pcset pmr2set = 0;                 // graphset at the last redraw
    uint8_t zzglob = 0;                // pitch class of the key last clicked
    bool offplay = true;               // the Player is off
    int16_t moct = 0;                  // display octave: +12 "H", 0 "M", -12 "L"
    ArrayR<ArrayR<bool, 3, 6>, 1, 12> pintptmp{};  // marks while the octave radios move them

    // ---------------------------------------------------------------- naming and history
    bool setnamev = true, spinused = false, numssetbool = false, showchanv = false,
         keepplay = false, firstmove = false;
    noteset numsset, allnumsset;
    chanset32 mixbset = 0;
    uint16_t hisi = 1;    // current history position 1..20
    uint16_t sthisi = 1;  // the history's length
    Array1<pcset, 20> hislist{};
    Array1<std::string, 20> hislistcap{};
    Array1<Array1<Array1<bool, 6>, 12>, 20> hislistint{};
    std::bitset<256> tmonlyset, tm5onlyset, tmonlyset2, tm5onlyset2;
    int16_t kk = 0;

    // ---------------------------------------------------------------- keyboard channel, chord play
    uint8_t pianochan = 4, pianochantmp = 4;
    bool pbrange = false;
    uint16_t keydis = 180;  // key window width: 180, 360, 540 or 720
    int16_t pdir = 1;       // key window walk direction
    int16_t lastneckpos = 180, neckpos = 360, tlastneckpos = 0;  // key window
    int16_t mvinc = 0;
    int16_t chndx = 0;                // Distrib rotation index 0..5 into distar3
    Array1<uint8_t, 5> distar3{};     // the five "R.C./List" channels
    Array1<noteset, 16> distoff{};    // per channel, notes sounded and not yet released
    noteset midnumset;                // notes 20..120 of the chord just sounded
    noteset tsetstrum;                // the strum generator's notes
    noteset tmm;                      // the chord "Play Kp" refills the strum set from
    chanset32 accm = 0;               // channels the strum's distribution used
    uint32_t zused = 0;               // Spread: pitch classes sounded
    int16_t globnum = 0, globchn = 0; // note and channel of the last key sounded
    pcset addshow = 0;                // classes "Combn" adds after a release
    bool listmove = false;

    // ---------------------------------------------------------------- on-point editing
    bool rtclk = false, lftclk = false, recurse = false, arrow = false, moveplayed = false,
         ReplaceTing = false;
    int16_t chanoptcnt = 0, movecnt = 0, lastmovex = 0;
    midifpointer mfcopst = nullptr, mfcop2st = nullptr;  // undo copies
    midifpointer mfcopstfrom = nullptr;  // the list mfcopst was taken from

    // ---------------------------------------------------------------- press and release
    bool keyplayingchecked = false;  // the active player's "Keybd" was checked at the press
    int16_t poncnote = 0;
    int xtmp = 0;                    // x of the press
    int16_t numglob = 0;             // note of the key a left press picked
    // A press on the keys: drag start, the trigger replacement, the Player's note pick and
    // replace, chord keys and marks. Window coordinates.
    void FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Its release: trigger replacement below the keys, selection, mute, move, "Add/Rmv".
    void FormMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Whether a press or release on the keys edits the Player's notes rather than the chord.
    bool playeredit() const;

    // ---------------------------------------------------------------- trigger settings
    // One record per trigger; each field carries its trigger's own name below.
    kbtrig::TrigFields trT, trA, trL, trL2;
    kbtrig::TrigFields &trigrec(kbtrig::Kind k);
    // Trig
    kbtrig::pattern &onpt = trT.pat, &onpthold = trT.pathold, &distonpt = trT.distonpt;
    int16_t &trigaccfi = trT.fi, &lasttrigaccfi = trT.lastfi, &trigaccnum = trT.num,
            &lasttrigaccnum = trT.lastnum, &accint = trT.rint, &trigslow = trT.slow,
            &trigslowrem = trT.slowrem, &trigslowt = trT.slowt, &tslowadd = trT.slowadd,
            &remain = trT.remain, &repttrigvar = trT.reptvar, &repttrigcnt = trT.reptcnt,
            &repttrigconst = trT.reptconst, &mocttr = trT.moct;
    noteset &trigacc2 = trT.allowed, &trigacc = trT.backup, &inexactset = trT.inexactset,
            &sectionset = trT.sectionset, &nmset = trT.nmset;
    bool &trigaccf = trT.walk, &gotrigaccf = trT.gotnotes, &repttrig = trT.rept,
         &inverttrig = trT.invert, &holdonptchan = trT.hold, &trigexact = trT.exact,
         &dotrigexact = trT.doexact, &trigsectionset = trT.sectmode, &trigchano = trT.chano,
         &chanonlyplus = trT.chanonlyplus, &distron = trT.distron, &uselength = trT.uselength,
         &onpointing = trT.onpointing;
    double &accconst = trT.r, &xt = trT.x, &xo = trT.xo, &lnxt = trT.lnx, &lnxo = trT.lnxo;
    kbtrig::phaseset &trigslowset = trT.slowset;
    uint8_t &holdchn = trT.chn, &lasttrigchan = trT.lastchan;
    chanset32 &trigchans = trT.chans;
    Array1<uint8_t, 5> &distar = trT.distar;
    // Acc (its walk note lives per channel in chnopt; the notes sent join nmset)
    kbtrig::pattern &onptacc = trA.pat, &onptacchold = trA.pathold, &accdistonpt = trA.distonpt;
    int16_t &qtrigaccfi = trA.fi, &qtrigaccnum = trA.num, &qlasttrigaccnum = trA.lastnum,
            &qaccint = trA.rint, &trigslowacc = trA.slow, &trigslowremacc = trA.slowrem,
            &trigslowacct = trA.slowt, &tslowaccadd = trA.slowadd, &remain2 = trA.remain,
            &qrepttrigvar = trA.reptvar, &qrepttrigcnt = trA.reptcnt,
            &qrepttrigconst = trA.reptconst, &moctac = trA.moct;
    noteset &qtrigacc2 = trA.allowed, &qtrigacc = trA.backup, &qinexactset = trA.inexactset,
            &qsectionset = trA.sectionset;
    bool &qtrigaccf = trA.walk, &qgotrigaccf = trA.gotnotes, &qrepttrig = trA.rept,
         &invertacc = trA.invert, &holdacc = trA.hold, &qtrigexact = trA.exact,
         &qdotrigexact = trA.doexact, &qtrigsectionset = trA.sectmode, &accchano = trA.chano,
         &accchanonlyplus = trA.chanonlyplus, &accdistron = trA.distron,
         &uselengthacc = trA.uselength, &qonpointing = trA.onpointing;
    double &qaccconst = trA.r, &qxt = trA.x, &qxo = trA.xo, &lnqxt = trA.lnx, &lnqxo = trA.lnxo;
    kbtrig::phaseset &trigslowsetacc = trA.slowset;
    uint8_t &accholdchn = trA.chn, &qlasttrigchan = trA.lastchan;
    chanset32 &acctrigchans = trA.chans;
    Array1<uint8_t, 5> &accdistar = trA.distar;
    // Lp, first voice (the second shares its set, walk mode, r, Syncop and flags)
    kbtrig::pattern &onptloop = trL.pat, &onptloophold = trL.pathold;
    int16_t &trigaccfilp = trL.fi, &lasttrigaccfilp = trL.lastfi, &trigaccnumlp = trL.num,
            &lasttrigaccnumlp = trL.lastnum, &accintlp = trL.rint, &trigslowlp = trL.slow,
            &trigslowremlp = trL.slowrem, &lprepttrigvar = trL.reptvar,
            &lprepttrigcnt = trL.reptcnt, &lprepttrigconst = trL.reptconst, &moctlp = trL.moct;
    noteset &trigacc2lp = trL.allowed, &trigacclp = trL.backup, &nmsetlp = trL.nmset;
    bool &trigaccflp = trL.walk, &gotrigaccflp = trL.gotnotes, &lprepttrig = trL.rept,
         &invertlp = trL.invert, &holdonptlp = trL.hold, &uselengthlp = trL.uselength,
         &onpointinglp = trL.onpointing;
    double &accconstlp = trL.r, &xtlp = trL.x, &xolp = trL.xo;
    kbtrig::phaseset &trigslowsetlp = trL.slowset;
    uint8_t &holdchnlp = trL.chn;
    // Lp, second voice
    kbtrig::pattern &onptloop2 = trL2.pat;
    int16_t &trigaccfilp2 = trL2.fi, &lasttrigaccfilp2 = trL2.lastfi,
            &trigaccnumlp2 = trL2.num, &lasttrigaccnumlp2 = trL2.lastnum,
            &lprepttrigcnt2 = trL2.reptcnt;
    bool &lprepttrig2 = trL2.rept;
    double &xtlp2 = trL2.x, &xolp2 = trL2.xo;
    uint8_t &holdchnlp2 = trL2.chn;

    // What the player's steps call: the shared routines applied to one trigger's fields (the
    // Acc trigger walks the chnopt entry of chan). The player fields they read are Player 1's.
    kbtrig::walkstate trigwalker(kbtrig::Kind k, int chan = 0);
    bool trigslotstep(kbtrig::Kind k);
    uint8_t trigwalk(kbtrig::Kind k, int chan = 0);
    uint8_t trigexactstep(kbtrig::Kind k, int firingnote, int chan = 0);
    // The Syncop gate of the trigger with counter c, "=" term and phase offset included;
    // not inverted.
    bool trigsyncop(kbtrig::Kind k, long c);
    // The "=" term of the trigger at counter c (player's swg / swg2 take it).
    int trigeqterm(kbtrig::Kind k, long c);
    bool trigstgate(kbtrig::Kind k);
    bool trigrepeat(kbtrig::Kind k);
    void trigrepeatnew(kbtrig::Kind k);
    bool &trigskippending(kbtrig::Kind k);
    // Ends what trigger k sounds through Player 1's trigger record: the note it struck last
    // (the release its next fire would send) and the notes whose releases wait in its queue.
    // For a trigger switched off, the view closed or the pointer gone, whose next fire may
    // never come.
    void trigend(kbtrig::Kind k);
    // Ends the note the Trig on played Main notes (and its pulse form) struck last, unless note
    // lengths come from the queue: for a Main loop whose steps that fire it do not come round.
    void playedtrigend();
    // Ends every held note whose release waits in the triggers' note-off queue (the Lp's or the
    // one Trig and Acc share), then empties it.
    void trigqueueend(bool lp);

    // Fields shared by all triggers
    Array1<uint8_t, 5> ptdistar{}, ptdistar2{}, ptaccdistar{}, ptaccdistar2{};
    Array1<uint8_t, 10> distar2{}, accdistar2{};
    Array1<uint8_t, 16> chnopt{};
    int16_t lstchnopt = 1, lastchnopti = 0;
    int16_t trigslowarp = 1, trigslowremarp = 0;
    kbtrig::phaseset trigslowsetarp;
    int16_t tstmp = 1, tsremtmp = 0;
    int16_t remain3 = 0;
    int16_t ct = -1;
    noteset replfortrig;
    bool accnegflag = true, sametime = true, playtmonlyflg = true,
         playvconlyflg = true;
    bool useaccdistr = false, accuseaccdistr = false, distrmid = false,
         distrchans = false, trigonly = false, mutetrig = false,
         mutelpf = false, kplpf = false, holdaccf = false,
         markedpattern = false, markedpatternlp = false, trigchange = false, filled = false,
         counterpnt = false, onpntck = false, accoffs = false,
         syncnotes = false,
         Arra = false, repfrommenu = false, addnearest = false, copundoacc = false,
         mutemain = false, lstdn = false,
         nochange = false, displayundo = false,
         strtmidiinq = false, usevolsetting = false, MouseD2 = false;

    // The all-notes-off of one clock tick goes out again only after a note-on: the tick and the
    // port's note-on count of the last sweep.
    uint32_t resettick = 0, resetnoteons = 0;

    // ---------------------------------------------------------------- drawing
    // Redraws the keyboard from graphset: 0 first clears the shown flags, 3 maps graphset to
    // keys without the interval-mode rotation, any other value keeps the flags and rotates.
    void loaddriv(int octave);
    // Paints Player 1's picture while it is active, else the view's own chord.
    void FormPaint(TObject *Sender);
    // What Player 1 sounds; the view's own redraw replaces it.
    KeyboardPicture playerpic;
    void drawplayerpic();
    void FormResize(TObject *) {}
    void octRadio1Click(TObject *Sender);
    void octRadio2Click(TObject *Sender);
    void octRadio3Click(TObject *Sender);
    void octRadio1MouseEnter(TObject *Sender);
    void octRadio2MouseEnter(TObject *Sender);

    // ---------------------------------------------------------------- naming and history
    // Names the shown chord in the caption ("Not Named" when no library row holds it) and puts
    // its note names on the clipboard. The flag is not used.
    void setformname(int flag);
    void StoreButtClick(TObject *Sender);
    void UpDownkeyboardClick(TObject *Sender, TUDBtnType Button);
    void UpDownkeyboardMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void posCopyClick(TObject *Sender);
    void pospasteClick(TObject *Sender);

    // ---------------------------------------------------------------- sounding and release
    // Sounds the shown chord on channel chn 1..16: key window walk, key choice, note-ons,
    // recording into the chosen list, the strum set and the arpeggiator hand-off.
    void notplayeddn(int chn);
    // Releases what notplayeddn sounded on chan (every channel with "R.C./List").
    void notplayedup(int chan);
    // The notes the chord players hold on the wire: the shown chord, the Play buttons, "On Clk"
    // and the fretboard's "3" playing at once, of this view and of the fretboard. One record
    // for both, as they share `distoff`: either view's release ends what the other sounded.
    // Every strike and release of theirs goes through it.
    PartNotes chordnotes;
    // Ends what those players hold, on chan or (0) on every channel, with its recording row:
    // a release, a channel or "R.C./List" change, all notes off, closing the window.
    void endchord(int chan = 0);
    void pplayButtMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void pplayButtMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A note-off for every note 20..120 on channels 1..16 but 10, note by note.
    void newmidioutreset();
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void keepbendClick(TObject *Sender);

    // ---------------------------------------------------------------- small commands
    void showchansClick(TObject *Sender);
    void showchans10Click(TObject *Sender);
    void menuButMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KbdChanSpinChange(TObject *Sender);

    // ---------------------------------------------------------------- channel display, note sets
    bool kbselused = false;
    int16_t endselnum = 0;
    void ShowchanMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ShowchanMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Lights the notes of the chosen list in the play window (or the arpeggiators' or the
    // strummed chord with the Player off), marks the selected channels' notes and names it.
    void ShowchanClick(TObject *Sender);
    // The classes of the chosen list's notes in the section range into graphset (selected
    // notes only / unselected only while "Select Filtered" is on).
    void Showmr2set();
    void Showmr2setmid();
    // numsset, allnumsset and the Assembly row from the last drawing; names the chord.
    void numssetforarps();
    void keyclearClick(TObject *Sender);
    void keepshowClick(TObject *Sender);
    // The pitch classes of the notes the arpeggiators hold (Arp1 always, the others while
    // they show); each record's class is set on the way.
    pcset arpcollect();

    // ---------------------------------------------------------------- play on click, Add/Rmv
    TCheckBox *Analyse = nullptr;    // "Single R/L Clk Edit" (on-point editing)
    TCheckBox *toloopnum = nullptr;  // the "At Lp" range runs to the loop's end
    bool rmving = false;
    int16_t undonum = 0;
    void pplayonclickClick(TObject *Sender);
    // A click at (x, y) sounds the keys it hits on KB Chan and, with "Add/Rmv", adds the note
    // to or removes it from the chosen list.
    void pplayonclikocmdown(int x, int y);

    // ---------------------------------------------------------------- on-point controls
    TGroupBox *OnPointGroup = nullptr;  // "On - Point"
    TCheckBox *playonmouse = nullptr;   // "On Point"
    TCheckBox *Oct = nullptr, *plussoff = nullptr, *vol = nullptr, *NoteLength = nullptr,
              *selectpnt = nullptr, *tmonpnt = nullptr, *Chnonpnt = nullptr, *contain = nullptr,
              *accmv = nullptr, *tmneg = nullptr, *merget = nullptr, *acctm = nullptr,
              *snapto = nullptr, *bylp = nullptr, *mutetime = nullptr;
    TCheckBox *WithInt = nullptr, *WithInt2 = nullptr, *CntrPt = nullptr, *cntrpt2 = nullptr;
    TSpinEdit *intspin = nullptr, *int2Spin = nullptr, *CntrPtSpin = nullptr,
              *CntrPt2Spin = nullptr;
    TPopupMenu *onpointMenu = nullptr, *mvvcpopup = nullptr, *mvtmPopup = nullptr,
               *recPopup = nullptr;
    TMenuItem *Repeatonreversepass1 = nullptr, *Norepeatonreversepass1 = nullptr,
              *Include1 = nullptr;
    TMenuItem *All1 = nullptr, *FollowOnPoint = nullptr, *AccFollowOnPoint = nullptr,
              *MainandAcc = nullptr, *unison = nullptr, *UseReplace = nullptr, *UseAcc = nullptr;
    std::array<TMenuItem *, 4> Selective{};  // Selective1, Selective21, Selective31, Selective41
    TMenuItem *UsePointerdirection1 = nullptr, *CalculateNearest1 = nullptr, *tmAll = nullptr;
    std::array<TMenuItem *, 4> tmSelective{};
    TMenuItem *SR = nullptr, *Style1 = nullptr, *Style2 = nullptr, *Style3 = nullptr,
              *KbLpSnapto = nullptr;
    void buildOnPointControls();
    void layoutOnPoint();
    // One of the three Melodic On-Point items is checked.
    bool melodic() const;
    onpoint::Boxes onpointboxes() const;
    // What the pointer engine reads besides the record: controls, the Player, the list.
    onpoint::MoveIn onpointinput() const;
    void FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void kbboxMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    // The pointers' notes end: the pointer left the keys, or a middle click on them (at X, Y)
    // ended, which leaves each pointer silent on the key under it.
    void pointersletgo(bool click, int X = 0, int Y = 0);
    // The notes the on-point pointers hold on the wire: every strike and release of theirs
    // goes through it, and leaving the keys, unticking "On Point" or closing the window ends
    // what it holds.
    PartNotes pointernotes;
    void playonmouseClick(TObject *Sender);
    void countpointers();
    void FollowOnPointClick(TObject *Sender);
    void Repeatonreversepass1Click(TObject *Sender);
    void Norepeatonreversepass1Click(TObject *Sender);
    void UsePointerdirection1Click(TObject *Sender);
    void UseReplaceClick(TObject *Sender);
    void UseAccClick(TObject *Sender);
    void SRClick(TObject *Sender);
    void takesecondsnapshot();
    // The edits a pointer step hands its notes to.
    void mvonpntro(int k, int lastn, int &Y, int gn);
    void mvtmonpnt(int k, int lastn, int &Y, int gn);
    void fallchannelsec();
    void storerid(int n);
    void addchannop(int note, int ch, bool on);
    void arpfeed(int k, int note, int pc, bool beforesound);

    // ---------------------------------------------------------------- pitch bend and commands
    TCheckBox *rightleftmove = nullptr;  // "R/L Clk" (hidden, never checked)
    void PitchBendClick(TObject *Sender);
    void PitchBendMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The stored notes of the selected channels take over the bend at its end: Player 1 moves
    // them 3 semitones the way the drag goes, Player 2 one semitone up; the bend goes to the
    // opposite end.
    void pitchbendclk();
    void ScaleList1Click(TObject *Sender);
    void Extensions1Click(TObject *Sender);
    void ExtensionsModulate1Click(TObject *Sender);
    void N11Click(TObject *Sender);
    void N21Click(TObject *Sender);
    void N31Click(TObject *Sender);
    void N12Click(TObject *Sender);
    void N22Click(TObject *Sender);
    void N32Click(TObject *Sender);
    void frtbdClick(TObject *Sender);
    void hintskbdClick(TObject *Sender);
    void allButClick(TObject *Sender);
    void FormKeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void FormClose(TObject *Sender);

    // ---------------------------------------------------------------- trigger controls
    TButton *reset59 = nullptr;    // "Syncop0" / "Syncop" + n
    TButton *shifttrig = nullptr;  // "Shift"
    TButton *modsync = nullptr;    // "=" "/" "\"
    TLabel *acclab3 = nullptr;     // r of the trigger last set
    TLabel *acclab = nullptr;      // Trig r, stepping down (hidden)
    TCheckBox *Chano = nullptr;    // "Chan Only"
    TCheckBox *Chanopt = nullptr;  // triggers across the player's channels (hidden)
    TCheckBox *invert1 = nullptr;  // "Invert"
    TButton *offset = nullptr;     // "Offset" / "Offset2"
    TButton *kplp = nullptr;       // KB Lp (hidden)
    bool shiftstorerid = false;
    void onptchanClick(TObject *Sender);
    void onptchanMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acctrigClick(TObject *Sender);
    void acctrigMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acctrigMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void onptLpClick(TObject *Sender);
    void onptLpMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void holdlpClick(TObject *Sender);
    void holdlpMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fillbutClick(TObject *Sender);
    void fillbutMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fillbutMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reset59MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void shifttrigMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void modsyncClick(TObject *Sender);
    void modsyncMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acclab3MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void acclabMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChanoClick(TObject *Sender);
    void ChanoMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ChanoptClick(TObject *Sender);
    void invert1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void offsetMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DistClick(TObject *Sender);
    void DistMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void distlistClick(TObject *Sender);
    void distlistMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void kplpMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void kplpMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // While "ST" reads "Fill": the marked keys fill each checked trigger not on Hold.
    void filltrig();
    // The check box of a trigger, and whether it is checked and not on Hold.
    TCheckBox *trigbox(kbtrig::Kind k);
    bool trigactive(kbtrig::Kind k);
    // The font mark of a trigger box from its exact, section and Hold state.
    void trigmark(kbtrig::Kind k);
    bool anymarked() const;
    // "Distrib Chan" in its Acc-channel state (caption "Distrib Acc").
    bool distacc() const { return Dist && Dist->Caption() == "Distrib Acc"; }

    // ---------------------------------------------------------------- channel replace by chord
    // The chord (newset when usegiven, else the shown chord or the marked keys) takes the place
    // of the classes the selected notes of the chosen list have now.
    void AllChannel(bool usegiven, pcset newset);
    // The same bounded to the section, on the Main list, with note-offs following.
    void AllChannelsTime(int32_t attime);
    // "Replace Chan Selected", the "Replace" button and the players' replace commands.
    void AllChannelsClick(TObject *Sender);
    TButton *replacebut = nullptr;  // "Replace"
    // The voicing rows of the keyboard (low byte of the layout table).
    static int rownote(int pc, int row);
    // The Acc and Trig on-point patterns rebuilt from the Main list after a replace; trigtmp2
    // holds the notes they may take, trigtmp3 the channels or classes already given one.
    // trigtmp22: the notes the Acc pattern may take, as its marked keys span them.
    void rebuildpatterns();
    noteset trigtmp2, trigtmp3, trigtmp22;

    // ---------------------------------------------------------------- snapshot and undo
    // Snapshot of the chosen list and the loop length, taken before an edit.
    void Cop2chan();
    // The redo copy of the chosen list, taken before an undo.
    void copymf();
    void Undo1Click(TObject *Sender);
    void Undo1chnClick(TObject *Sender);
    void pundoClick(TObject *Sender);
    void undo2Click(TObject *Sender);
    void undo2MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void undo2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    TButton *undo2 = nullptr;        // "Undo"
    uint16_t loopnumbu = 0;          // loop length taken with the snapshot; 0 = none
    midifpointer snaplist = nullptr; // the list the snapshot came from

    // ---------------------------------------------------------------- shared steps
    // The stored list the keyboard's source radios choose (Main, Acc, Acc2); null when that
    // list does not exist.
    midifpointer chosenlist() const;
    // Appends a node to the chosen list and moves the cursor to it; false without a list.
    bool appendchosen(const midiftype &node);
    // Marks the chosen list closed: its end node gets miditime = mainloop + 5000.
    void closechosen();
    // Label of key box (k, s) with a channel box checked: the channels of the chosen list's
    // note-ons on that key, each once, at most 4 characters.
    std::string channelLabel(int k, int s);


    // ---------------------------------------------------------------- arpeggiator hand-off
    TCheckBox *Distarp2 = nullptr, *Distarp3 = nullptr;  // "2", "3" (hidden)
    TCheckBox *Dist = nullptr;  // "Distrib Chan" / "Distrib Chans"
    TButton *arp1play = nullptr, *arp2play = nullptr, *playarp2 = nullptr;  // "Arp1" "Arp2" "Arp3"
    TButton *sButton2 = nullptr;  // "Close Arps"
    uint8_t voicecnt = 0;
    bool alt1 = false, alt2 = false, alt3 = false;
    // Hands the shown chord to one arpeggiator: Arp1, "Arp2 " (arp3...), "Arp3" (arp2...) and
    // the Alt. windows in the same order.
    void arp1notplayeddn();
    void arp3notplayeddn();
    void arp2notplayeddn();
    void arp12notplayeddn();
    void arp32notplayeddn();
    void arp22notplayeddn();
    void arp1playMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void arp2playMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void playarp2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sButton2Click(TObject *Sender);
    void sButton2MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Distarp1Click(TObject *Sender);
    void Distarp1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void show1Click(TObject *Sender);
    void Show2Click(TObject *Sender);
    void show3Click(TObject *Sender);
    void RefreshClick(TObject *Sender);
    void buildArpControls();  // called once by the constructor

private:
    // Press and release steps.
    void drawmark(const TPointS &p, TColor colour);
    void chordkey(int pc, int col, bool left);
    void selectrelease(TMouseButton Button, int X);
    void rightrelease();
    // The keyboard's snapshot back into the list it was taken from, note-offs first.
    void restoresnapshot();
    void moverelease(int pc, int col, int X);
    void addrmvoffs(int note);
    // Writes the snapshot back into the list it came from (only the nodes that pass, when
    // pass is set); false when nothing was written.
    bool undointo(const edits::Pass &pass);
    bool chnundopass(const midiftype &n) const;
    void swapundoloop();
    // Prev of every arpeggiator window showing in its normal state.
    void arpsback();
    void uncheckafterundo();
    void toggleundonum();
    void buildTrigControls();
    void showwindow(int16_t &from, int16_t &to) const;
    bool mr2range(midifpointer &head, chanset32 &chans) const;
    void showmr2(bool selected);
    void clearshownmarks(int lo);
    void showarp(int member);
    void rcsetfor(noteset *&set) const;
    void clickadd(int pc, int slot, int note);
    void clickremove(int pc, int note, bool atlp, int from, int to, int i);
    void clickp2(int pc, int slot, int note, bool atlp);
    void buildCommandControls();
    void modulationcontext();
    void wholelibraryunlessgenerator();
    void variance(int n);
    void variancemodulate(int n);
    void trigboxMouseDown(kbtrig::Kind k, TMouseButton Button, TShiftState Shift);
    void restartmap(kbtrig::Kind k);
    bool nochecked_unheld() const;
    noteset mainnotesforwalk();
    void uncheckonpointboxes();
    void settriggercontrols(bool on);
    void fillfrommarks(kbtrig::Kind k);
    void exactfromshown(kbtrig::Kind k);
    bool arpsyncop() const;
    bool arp1distrib() const;
    void buildControls();
    void layoutRows();
    void settleLayout() override;
    int fitWidth(TControl *c);
    int flowRow(std::initializer_list<TControl *> row, int x);
    std::unordered_map<const TControl *, int> madeWidths_;  // widths the controls were made with
    void setOctave(int offset);
    void drawKeys(int octave);
    // The gray keys, their dividers and the black keys.
    void drawKeyFrame(TCanvas &c);
    pcset shownclasses() const;
    int nextdistchan();
    void soundkey(int pc, int s, int note, int chan);
    bool markchosen(int chan);
    void recordkey(int pc, int note, int chan);
    void recordsections(int pc, int note, int chan, bool on);
    void releasekeptnotes(int chan);
    void handtoarps();
    void resetarps();
    void appendtoarps(int pc, int s, int note, bool spreadmode);

public:
    // ---------------------------------------------------------------- note-off follow and sort
    // The note-off of a note-on whose pitch changes from oldnum to newnum, in the chosen list.
    void findoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim);
    // The same in the Acc and in the Acc2 list, the note-off relabelled with its new class.
    void accfindoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim);
    void ntrlfindoff(int16_t oldnum, int16_t newnum, int16_t ch, int32_t tim);
    // The note-off of a note-on moving from channel oldch to newch, in the chosen list.
    void findoffch(int16_t oldnum, int16_t oldch, int16_t newch, int32_t tim);
    // The note-off of a Main note-on moving from oldtim to newtim, whatever the radios say.
    void findoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim);
    // The same in the chosen list, in one pass up to the loop end.
    void xfindoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim);
    // Pitch class of a note by the voicing table (0 when none fits).
    static edits::ClassOf classof();
    // Sorts entries start..finish of sortvar by time (syncnotes) or pitch.
    void quicksort(int start, int finish);
    std::vector<edits::sortentry> sortvar = std::vector<edits::sortentry>(501);
    bool shiftsort = false;
    chanset32 mset = 0;
    // The next up/down step takes its own snapshot first.
    bool frststrch = false;
    // Held Acc trigger pattern.
    Array1<uint8_t, 16> chnopthold{};
};
extern FormSlot<TPianoGraph> PianoGraph;
