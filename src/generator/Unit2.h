#pragma once
// The generator window: the chord (or scale) list a Run produces from the main window's 16
// inputs, the row of input labels above it and the scale selector. The list itself is worked
// out by GenEngine; this window feeds it the controls and shows what it leaves.
#include "controls/Controls.h"
#include "generator/GenEngine.h"
#include "generator/GenFit.h"
#include "midi/ListParts.h"
#include "shared/Shared.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class TArpBase;

class TGenerate : public TForm {
public:
    TGenerate();
    void FormCreate();

    // ---- written by the main window's parser and list options
    bool sharps = false;  // an interval token started with "#"
    int16_t panum = 0;    // 1..3: the next input name gets "(1)".."(3)"
    pcset alset = 0;      // cleared before each run
    bool filtermd = false;  // "Filter On 2" mode

    // The enumeration, naming and list texts; also holds the Run state other windows read
    // (labelarr, keysbool, catabool, genkeyset, overideand, romanindx ...).
    GenEngine engine;

    // ---- window state
    int outputchan = 4;
    Array1<TColor, 16> colar{};
    bool dropped = false, updn = false, updn2 = false, startedarp1 = false, startedarp2 = false,
         startedarp3 = false, mousedn = false, labelrep = false;
    pcset modarpset = 0;  // the loaded set of the running arpeggiators ("Variance Modulate")
    bool docopchan = true, golabmousedown = true, vclick = true;
    uint16_t curmax = 41;  // the list cursor's limit, back to 41 when a player's channel changes
    int16_t m = -1;
    int16_t poffvar = 1;
    int mr2anum = 3;

    // ---- controls
    TListBox *outlist = nullptr;
    TComboBox *ComboBox1 = nullptr;            // scale selector
    Array1<TLabel *, 16> Label{};              // input labels Label1..Label16
    Array1<TLabel *, 16> resultLabel{};        // Label21..Label36
    TCheckBox *ExcludeLast = nullptr;          // "Excl"
    TCheckBox *Includelast = nullptr;          // "AND"
    TLabel *KeyfieldLab = nullptr;             // caption of the input scale
    TLabel *FilterLabel = nullptr;             // "Filter Off"
    TButton *outputrun = nullptr;              // "Run"
    TComboBox *tonic2 = nullptr;               // Roman numeral tonic
    TEdit *Edit2 = nullptr;                    // "Roman Numerals (Run)"
    TEdit *tonic = nullptr;                    // hidden tonic text

    // The generator side of "Run List": reads the options of this window and of the main
    // window, runs the list and shows it. The caller has parsed the page into inputrecs.
    void runList();
    // The options of a Run or a scale pick as the controls stand now.
    GenOptions readOptions() const;

    // Plain note text of each list line (what a copy of a line puts on the clipboard).
    const std::vector<std::string> &cstrings() const { return engine.cstrings; }

    void initlabels();
    void ExcludeLastClick(TObject *Sender);
    void IncludelastClick(TObject *Sender);
    void outputrunClick(TObject *Sender);
    // Scale picked (or text typed) in the selector.
    void ComboBox1Change(TObject *Sender);
    void ComboBox1DropDown(TObject *Sender);
    void tonic2DropDown(TObject *Sender);
    void ClearInpurKey1Click(TObject *Sender);  // "Clear All" of the input-key popup
    // "Use Input Scale List (Run)": no input generates scales, no Categorize.
    void UseInScaleClick(TObject *Sender);
    void tonic2Change(TObject *Sender);
    void outlistDrawItem(TControl *Control, int Index, TRect Rect, TCanvas &Canvas);
    void FormResize(TObject *Sender);
    // Without a scale list in this window, the main window's input scale list sits here.
    void FormPaint(TObject *Sender);
    void FormClose(TObject *Sender);
    // Moves the main window's input scale list into this window, at the scale selector's place.
    void dockKeyfield();

private:
    void buildControls();
    void showList(bool withSelector);  // list box (and selector) and labels from the engine
    void uncheckLastRun();  // "Excl"/"AND" and their main-window twins apply to one Run only
    void openSideWindows(); // Extensions / Variance after a Run or a scale pick
    void copyHighlightBack();

public:
    // ---- playing the list and the labels
    // Fields of the list press and drag.
    int16_t lastindx = 0, lastlastindx = 0;
    int downx = 0, downy = 0, lastx = 0;
    int16_t zzz = 16;
    bool crdmoved = false;
    pcset aset = 0;
    bool doguitar = false;
    genfit::FitWork fit;  // arpsetindx, arpsetall, arpsetdiff and listclked
    // "Play" modes and the strum fields.
    bool playkp = false, playbnd = false;
    bool strumupdn = false, updn22 = false, updn3 = false;
    int16_t sition = 3, sition2 = 3;
    // Label rows and their popup.
    int labtag = 0, switchtag = 0;
    bool switching = false, keepplay = false;
    pcset tmpsixset = 0;
    std::string lastlab;
    int edaction = 0;
    // What the label presses hold on the wire, and for each note the key (pitch class, octave
    // entry) it was struck from, which its recorded release names. The release, the next press,
    // closing the window and "MIDI OFF" end it through `endlabelnotes`.
    ListNotes labelnotes;
    std::array<std::pair<uint8_t, uint8_t>, 128> labelkeys{};
    void endlabelnotes();

    TCheckBox *PlayonClick = nullptr;  // "Play"
    TCheckBox *rec = nullptr;          // "Rec"
    TCheckBox *Strum = nullptr;        // "Strum"
    TCheckBox *contstrumcb = nullptr;
    TUpDown *strumspd = nullptr, *Poffset = nullptr, *spd = nullptr;
    TButton *midioff = nullptr;        // "MIDI OFF"
    TButton *KeepVc = nullptr;         // "KeepVc": underlined keeps the voicing position
    TButton *voiced = nullptr;         // "<"
    TButton *voiceup = nullptr;        // ">"
    TPopupMenu *RecPopup = nullptr;
    TMenuItem *SR = nullptr, *S1 = nullptr, *S2 = nullptr, *S3 = nullptr, *K1 = nullptr;
    TPopupMenu *GenPopupMenu = nullptr;  // the list's popup
    Array1<TMenuItem *, 6> listArpItems{};  // "Arp1", "Arp2", "Arp3", "Arp1 Alt", "Arp2 Alt", "Arp3 Alt"
    TPopupMenu *labelPopup = nullptr;
    TMenuItem *Undo1 = nullptr, *Paste1 = nullptr, *Insert1 = nullptr, *Delete1 = nullptr,
              *Switch = nullptr, *Copy3 = nullptr, *GenerateKeysRun = nullptr,
              *ExtensionsRun = nullptr, *HighlightNotesrun = nullptr, *Varianceof1 = nullptr,
              *NoteColorsOFF = nullptr, *Keyboardlab = nullptr, *Fretboardlab = nullptr,
              *labExtensions = nullptr, *v1 = nullptr, *v2 = nullptr, *v3 = nullptr,
              *StoreVoicing1 = nullptr, *ClearVoicing = nullptr, *KeyList2 = nullptr,
              *ClearChecks1 = nullptr, *Run1 = nullptr;
    Array1<TMenuItem *, 3> labelArpItems{}, pasteArpItems{};

    // The row the list's selection names, 0 when none.
    int selectedRow() const;
    // A row's chord ends up on which view: the main window's "Fretboard Voicings Played".
    bool fretboardMode() const;
    // The font colour an input label shows for its colour mark in the current skin.
    TColor labelColour(TColor c) const;

    // 8.204 controls
    void PlayonClickClick(TObject *Sender);
    void PlayonClickMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void StrumClick(TObject *Sender);
    void StrumMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void strumspdChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void strumspdMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PoffsetChangingEx(TObject *Sender, bool &AllowChange, int NewValue, TUpDownDirection Direction);
    void PoffsetMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void spdMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void contstrumcbClick(TObject *Sender);
    void FilterLabelMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void outputrunMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Run1Click(TObject *Sender);
    void midioffClick(TObject *Sender);
    void helpEnter(TObject *Sender);  // the four MouseEnter handlers
    void recStyleClick(TMenuItem *item);  // SRClick, S1Click, S2Click, S3Click
    void Edit2KeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void Button1Click(TObject *Sender);
    void Arp3ButtClick(TObject *Sender);
    void But3arpClick(TObject *Sender);
    // The voicing direction marks of a press with or without Shift.
    void directionMarks(TShiftState Shift);
    bool keepUnderlined() const;
    bool keepBold() const;

    // 8.207 list
    void outlistClick(TObject *Sender);
    void outlistDblClick(TObject *Sender);
    void outlistMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void outlistMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void reharmonise();
    void reseedTrigPatterns();
    void selectAllChannels();
    void restoreChannels();
    bool beginReplace(bool all);
    void showInputChord(int tag);
    void handInputToChannels();
    // Snap and fill of the arpeggiators onto the chord just drawn (press or drag).
    void fitArps(bool press);

    // 8.212 hand-offs: n = 1..6 by caption "Arp1", "Arp2", "Arp3", "Arp1 Alt", "Arp2 Alt", "Arp3 Alt"
    void listArpStart(int n);
    void Arp1playClick(TObject *) { listArpStart(1); }
    void arp2liststartClick(TObject *) { listArpStart(2); }
    void arp3liststartClick(TObject *) { listArpStart(3); }
    void A1Click(TObject *) { listArpStart(4); }
    void A2Click(TObject *) { listArpStart(5); }
    void A3Click(TObject *) { listArpStart(6); }
    void arpStop(int n);
    void arp1listStopClick(TObject *) { arpStop(1); }
    void arp2listStopClick(TObject *) { arpStop(2); }
    void arp3liststopClick(TObject *) { arpStop(3); }
    void Stop1Click(TObject *) { arpStop(3); }
    void labelArpStart(int n);
    void Arp1startClick(TObject *) { labelArpStart(1); }
    void Startarp2Click(TObject *) { labelArpStart(2); }
    void Start1Click(TObject *) { labelArpStart(3); }
    void pasteArp(int n);
    void Arp1pasteClick(TObject *) { pasteArp(1); }
    void Arp2pasteClick(TObject *) { pasteArp(2); }
    void Arp3pasteClick(TObject *) { pasteArp(3); }
    void StoretoChanClick(TObject *Sender);

    // 8.211 the loop into the list chord
    int16_t m0 = -1;
    pcset rep = 0, mmmset = 0;
    bool forsam1 = false;
    chanset32 replaceChans = 0;
    void N13Cl(TObject *Sender);
    void AllChanns(bool scale);
    void AllChannels1Click(TObject *Sender);
    // Section transposition, arrangement or mapping of the target list onto mmmset.
    void replaceWalk(bool selectAll, bool finishArrange);

    // 8.209 drag over the list
    int16_t numtmp = 0;
    bool foun = false;
    void outlistMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void dragLoopNotes(TMouseButton button, int dir, const noteset &target);

    // 8.205 list and scale popup items
    TPopupMenu *comboPopup = nullptr, *inkeyPop = nullptr;
    pcset globmr2set = 0;  // copy of the fretboard's chord
    void outlistContextPopup(int x, int y);
    void ListKeyboardClick(TObject *Sender);  // the list's "Keyboard" (Keyboard1Click)
    void FretBoard3Click(TObject *Sender);
    void Keylist1Click(TObject *Sender);
    void Extensions2Click(TObject *Sender);
    void StoreinGaphicsClick(TObject *Sender);
    pcset comboScale(bool first22) const;
    void Keyboard2Click(TObject *Sender);
    void Fretboard1Click(TObject *Sender);
    void ShowneighboringKeys1Click(TObject *Sender);
    void Copy1Click(TObject *Sender);
    void scaleStore(bool fret, bool kb);  // FretboardstoreClick, KeyboardstoreClick, Both1Click
    void DeleteScale1Click(TObject *Sender);
    void KeyfieldLabDblClick(TObject *Sender);
    void buildListPopups();

    // 8.210 keys and chord-tone arrows
    void outlistKeyPress(TObject *Sender, char &Key);
    void outlistKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void chordarrow(int step);
    void StoretoChannel2Click(TObject *Sender) { StoretoChanClick(Sender); }

    // 8.203 label rows
    void LabMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label1MouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label1Click(TObject *Sender);
    void Label1DblClick(TObject *Sender);
    void Label21Click(TObject *Sender);
    void Label21DblClick(TObject *Sender);
    TUpDown *pageUpD = nullptr;
    void pageUpDClick(TObject *Sender, TUDBtnType Button);
    void initlabsarps();

    // 8.206 label popup
    void Copy3Click(TObject *Sender);
    void Paste1Click(TObject *Sender);
    void Insert1Click(TObject *Sender);
    void Delete1Click(TObject *Sender);
    void Undo1Click(TObject *Sender);
    void SwitchClick(TObject *Sender);
    void StoreVoicing1Click(TObject *Sender);
    void ClearVoicingClick(TObject *Sender);
    void KeyboardlabClick(TObject *Sender);
    void FretboardlabClick(TObject *Sender);
    void runOptionClick(int which);  // 1 Generate Scales, 2 Extensions, 3 Highlight, 4 Note Colors OFF, 5 Variance of 1
    void labExtensionsClick(TObject *Sender);
    void varianceOfClick(int n);
    void KeyList2Click(TObject *Sender);
    void ClearChecks1Click(TObject *Sender);

private:
    void buildPopups();
    TArpBase *a3win() const;
    void buildPlayControls();
    void wheel(bool up, TShiftState Shift);
    void playDefaults();
    void placePlayControls();
};
extern FormSlot<TGenerate> Generate;

// Stores the shown chord and the marks of the views' boxes in the fretboard's and/or the
// keyboard view's history (20 slots, cyclic).
void storeGraphicsHistory(bool fret, bool kb);

// The chord just drawn on the keyboard, with "On List click/drag" and Player 1's "Lp" box
// captioned "Lp2" over more than one section: into the keyboard's history slot of the section
// shown, and the section display rebuilt from it; otherwise the chord tones rebuilt (setorig).
void showLoopStore();
