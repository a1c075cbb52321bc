#pragma once
// The keyboard view: a drawn four-octave keyboard that shows, names, sounds and releases the
// chord the program is looking at (`graphset`), keeps a 20-chord history and holds the trigger
// settings that the players read.
#include "controls/Controls.h"
#include "player/ListEdits.h"
#include "player/PlayerPictures.h"
#include "shared/Shared.h"

#include <bitset>
#include <string>
#include <vector>

// Set by every redraw and paint, never cleared.
extern bool kbdrawn;
// A history browse step is allowed (one step per press of the up/down control).
extern bool hisready;

class TPianoGraph : public TForm {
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
    int16_t moctac = 0, mocttr = 0, moctlp = 0;  // octaves of the Acc, Trig and Lp triggers
    ArrayR<ArrayR<bool, 3, 6>, 1, 12> pintptmp{};  // marks while the octave radios move them

    // ---------------------------------------------------------------- naming and history
    bool setnamev = true, spinused = false, numssetbool = false, showchanv = false,
         keepplay = false, firstmove = false;
    noteset numsset, allnumsset;
    chanset32 mixbset = 0, pchansused = 0;
    bool pchansusedv = false;
    uint16_t hisi = 1;    // current history position 1..20
    uint16_t sthisi = 1;  // the history's length
    Array1<pcset, 20> hislist{};
    Array1<std::string, 20> hislistcap{};
    Array1<Array1<Array1<bool, 6>, 12>, 20> hislistint{};
    std::bitset<256> tmonlyset, tm5onlyset, tmonlyset2, tm5onlyset2;
    int16_t kk = 0;

    // ---------------------------------------------------------------- keyboard channel, chord play
    uint8_t pianochan = 4, pianochantmp = 4;
    // Channels that pitch bend goes to.
    chanset32 pbendchans = 1u << 4;
    bool pbrange = false, bending = false;
    int16_t pch = 0, lastxx = 0;
    bool pchgreater = false;
    int16_t lastnnum = 0;
    uint16_t keydis = 180;  // key window width: 180, 360, 540 or 720
    int16_t pdir = 1;       // key window walk direction
    int16_t lastneckpos = 180, neckpos = 360, tlastneckpos = 0;  // key window
    int16_t woct = 0, withcnt = 1, mvinc = 0, withvar = 50, withvar2 = 100, cntrptvar = 25,
            cntrpt2var = 125;
    int16_t chndx = 0;                // Distrib rotation index 0..5 into distar3
    Array1<uint8_t, 5> distar3{};     // the five "R.C./List" channels
    Array1<noteset, 16> distoff{};    // per channel, notes sounded and not yet released
    noteset midnumset;                // notes 20..120 of the chord just sounded
    noteset tsetstrum;                // the strum generator's notes
    noteset tmm;                      // the chord "Play Kp" refills the strum set from
    chanset32 accm = 0;               // channels the strum's distribution used
    uint32_t zused = 0;               // Spread: pitch classes sounded
    int16_t globnum = 0, globchn = 0; // note and channel of the last key sounded
    midifpointer xmmf1c = nullptr, xmmf1n = nullptr;  // append cursor into a stored list
    pcset addshow = 0;                // classes "Combn" adds after a release
    bool listmove = false;

    // ---------------------------------------------------------------- on-point editing
    bool rtclk = false, lftclk = false, recurse = false, arrow = false, moveplayed = false,
         ReplaceTing = false;
    int16_t chanoptcnt = 0, movecnt = 0, lastmovex = 0;
    midifpointer mfcopst = nullptr, mfcop2st = nullptr;  // undo copies

    // ---------------------------------------------------------------- trigger settings
    Array1<uint8_t, 12> onpt{}, onptacc{}, onptloop{}, onptloop2{}, onpthold{}, onptacchold{},
        onptloophold{};
    Array1<uint8_t, 12> distonpt{}, accdistonpt{};
    Array1<uint8_t, 5> distar{}, ptdistar{}, ptdistar2{}, accdistar{}, ptaccdistar{},
        ptaccdistar2{};
    Array1<uint8_t, 10> distar2{}, accdistar2{};
    Array1<uint8_t, 16> chnopt{};
    int16_t lstchnopt = 1, lastchnopti = 0;
    chanset32 trigchans = ALLBUT10, acctrigchans = ALLBUT10;
    uint8_t holdchn = 4, accholdchn = 4, holdchnlp = 4, holdchnlp2 = 0;
    uint8_t lasttrigchan = 1;
    double xt = 0.59, xo = 0, lnxt = 0.59, lnxo = 0;
    double accconst = 4.0, accconstlp = 4.0, qaccconst = 0.0;
    int16_t accint = 0, accintlp = 0;
    int16_t trigslow = 1, trigslowlp = 1, trigslowacc = 1, trigslowarp = 1;
    int16_t trigslowrem = 0, trigslowremlp = 0, trigslowremacc = 0, trigslowremarp = 0,
            trigslowt = 0, trigslowacct = 0;
    uint32_t trigslowsetarp = 0;  // the arp syncopation's further counts 0..31 that pass
    int16_t tslowadd = 1, tslowaccadd = 1, tstmp = 1, tsremtmp = 0;
    int16_t repttrigvar = 1, repttrigconst = -1, lprepttrigconst = -1, qrepttrigconst = -1;
    int16_t remain = 0, remain2 = 0, remain3 = 0;
    int16_t mr2setcnt = 1, ct = -1;
    bool p1 = true, p2 = true, p3 = true, p4 = true, p5 = true;
    noteset nmset, nmsetlp;
    noteset trigacc, trigacc2, qtrigacc, qtrigacc2, trigacclp, trigacc2lp;
    bool trigchano = true, accchano = true, accnegflag = true, sametime = true, mbelow = true,
         playtmonlyflg = true, playvconlyflg = true;
    bool invertlp = false, inverttrig = false, invertacc = false, holdtrigarp = false,
         distron = false, accdistron = false, useaccdistr = false, accuseaccdistr = false,
         distrmid = false, distrchans = false, qonpointing = false, onpointing = false,
         onpointinglp = false, trigonly = false, trigsectionset = false, qtrigsectionset = false,
         mutetrig = false, stoptrig = false, mutelpf = false, kplpf = false, onpnt2 = false,
         repttrig = false, holdacc = false, holdaccf = false, holdonptchan = false,
         holdonptlp = false, markedpattern = false, markedpatternlp = false, trigaccf = false,
         gotrigaccf = false, trigaccflp = false, gotrigaccflp = false, trigchange = false,
         filled = false, falled = false, counterpnt = false, chanonlyplus = false,
         accchanonlyplus = false, onpntck = false, accoffs = false, syncnotes = false,
         skipreset = false, shiftdn = false, calcnearest = false, Arra = false,
         repfrommenu = false, addnearest = false, copundoacc = false, mutemain = false,
         SelectMute = false, midmute = false, lstdn = false, nochange = false, keepvp1 = false,
         displayundo = false, midiinq = false, strtmidiinq = false, usevolsetting = false,
         MouseD = false, MouseD2 = false;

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

    // ---------------------------------------------------------------- built by later issues
    void filltrig();
    void AllChannel(bool flag, pcset s);
    void Cop2chan();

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
    void buildControls();
    void layoutRows();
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
    // The note-off of a Main note-on moving from oldtim to newtim, whatever the radios say.
    void findoffti(int16_t oldnum, int16_t ch, int32_t oldtim, int32_t newtim);
    // Sorts entries start..finish of sortvar by time (syncnotes) or pitch.
    void quicksort(int start, int finish);
    std::vector<edits::sortentry> sortvar = std::vector<edits::sortentry>(501);
    bool shiftsort = false;
    chanset32 mset = 0;
    // The next up/down step takes its own snapshot first.
    bool frststrch = false;
    // Held Acc trigger pattern and its filled flag.
    Array1<uint8_t, 16> chnopthold{};
    bool qtrigaccf = false;
};
extern TPianoGraph *PianoGraph;
