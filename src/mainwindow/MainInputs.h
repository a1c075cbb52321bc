#pragma once
// The main window: 16 chord inputs on four pages with their options, the key and note filter
// fields, the spelling commands, the list options, the port menus and the start-up defaults.
#include "controls/Controls.h"
#include "shared/Shared.h"

class TMidiInput;
namespace songfile {
struct SongFile;
}

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;
    void FormCreate();

    // ---- start values (see FormCreate)
    bool CalChecked = false;
    bool fexists = false, allcomb = false, cap = false, dthugokrg = false, userlib = false,
         txtclrd = false, locchange = false, edchange = false;
    pcset s = 0, ns = 0;
    bool OpenButts2136 = false, OpenButts116 = false;
    int contsetct = 0;
    Array1<pcset, 20> contsetar{};  // the input scales added from the Scale List, in order
    int scal = 0;
    bool fcreate = false;
    int16_t chordfield = 0;
    bool drkskn = false;
    Array1<uint8_t, 12> negh;

    // ---- pages, parse results and spelling state
    bool openedorpasted = false;  // whole pages are being put into the boxes: no renaming
    bool colorov = false;         // some parsed input has "Highlight Notes"
    bool colorovrrdbool = false;  // the last Run had "Highlight Notes" inputs (blue in the lists)
    pcset allhlform1 = 0;         // union of the "Highlight Notes" inputs
    pcset allinform1 = 0;         // union of the inputs without "Note Colors OFF"
    bool lastflatbool = false;    // the calculated spelling kept while Sharps or Flats rules
    pcset edset = 0;              // set of the key field
    bool scalebut = false;

    // ---- menus
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *Edit1Menu = nullptr;    // "Edit"
    TMenuItem *Copyall1 = nullptr;     // "Copy Page"
    TMenuItem *Pasteall1 = nullptr;    // "Paste  Page"
    TMenuItem *MidiIn1 = nullptr;      // "Midi In    "
    TMenuItem *Defain = nullptr;       // "Receive Midi Clock "
    TMenuItem *MidiDevice1 = nullptr;  // "Midi Out    "
    TMenuItem *Default = nullptr;      // "          Default" (the mapper)
    // Device items 0..20 of each menu (items for 19 and 20 are never shown).
    ArrayR<TMenuItem *, 0, 20> midiInItems{};
    ArrayR<TMenuItem *, 0, 20> midiOutItems{};
    TMenuItem *View1 = nullptr;
    TMenuItem *Record1 = nullptr;      // "Export Record"
    TMenuItem *Mix1 = nullptr;         // "Mix"
    TMenuItem *PianoRoll1 = nullptr;   // "Piano Roll"
    TMenuItem *Display1 = nullptr;     // "Display    "
    TMenuItem *Keyboard1 = nullptr;    // "Keyboard Voicings Played"
    TMenuItem *Fretboard1 = nullptr;   // "Fretboard Voicings Played"
    TMenuItem *RomanNumerals = nullptr;
    TMenuItem *Letters1 = nullptr;     // "Letters"
    TMenuItem *Sharps1 = nullptr;      // "Sharps"
    TMenuItem *Flats1 = nullptr;       // "Flats"
    TMenuItem *Cal = nullptr;          // "Calculated"
    TMenuItem *IntervalRoots1 = nullptr;  // "---Interval Numbers Starting" (hidden)
    Array1<TMenuItem *, 12> intervalRootItems{};
    TMenuItem *SortOutput1 = nullptr;  // "Sort Output List"
    TMenuItem *ByTypes = nullptr;      // "By Types"
    TMenuItem *ByRoots1 = nullptr;     // "By Roots"
    TMenuItem *ByNotes = nullptr;      // "By Notes 1"
    TMenuItem *ByNotes2 = nullptr;     // "By Notes 2"
    TMenuItem *LargeChordsFirst1 = nullptr;  // "Large Chords First"
    TMenuItem *Include12 = nullptr;          // "Include 1...2  Note Outputs"
    TMenuItem *Catagorize = nullptr;         // "Categorize Output Under Scales"
    TMenuItem *gmselect = nullptr;           // "Use General Midi [Int] Selectors"
    TMenuItem *FretAutoVoicing1 = nullptr;   // "Fretboard Auto Voicing"
    TMenuItem *Spread2 = nullptr;            // its "Spread"
    TMenuItem *KeyAutoVoicing1 = nullptr;    // "Keyboard Auto Voicing"
    TMenuItem *Spread1 = nullptr;            // its "Spread"

    // ---- chord inputs: Edit[1..16] are the chord boxes Edit1..Edit16, Edit[17..32] their
    // name boxes Edit17..Edit32 (tags 1..32)
    Array1<TEdit *, 32> Edit{};
    Array1<TLabel *, 16> inputLabel{};  // the numbers beside the boxes
    TLabel *locid = nullptr;            // the name of the selected input
    TSpinEdit *page = nullptr;          // 1..4
    TLabel *pageLabel = nullptr;
    TSpinEdit *location = nullptr;      // input chord select to use with boxes, 1..16
    TLabel *locationLabel = nullptr;

    // ---- per-input options
    TRadioGroup *Mode = nullptr;        // "Normal", "Negate"; caption "Filter Mode Off"
    TCheckBox *Variancecheck = nullptr; // "Variance"
    TSpinEdit *varSpin = nullptr;       // 1..5
    TCheckBox *extsubcheck = nullptr;   // "Extensions"
    TCheckBox *genkeycheck = nullptr;   // "&Generate Scales"
    TCheckBox *nodefinecheck = nullptr; // "Name Colors OFF"
    TCheckBox *Overridenotescheck = nullptr;  // "Note Colors OFF"
    TCheckBox *colorovrrdcheck = nullptr;     // "Highlight Notes"
    TCheckBox *modcheck = nullptr;            // "&Modulate" (hidden)
    TCheckBox *nearexcludecheck = nullptr;    // "&Near Exclude" (hidden)
    TCheckBox *integratecheck = nullptr;      // "&Integrate" (hidden)
    TButton *Clearall = nullptr;              // "&Clear Checks"

    // ---- key and note filter fields
    TComboBox *keyfield = nullptr;
    // Puts the input scale list back in its place in this window (the generator borrows it)
    // and shows it.
    void keyfieldHome();
    TButton *Deletev = nullptr;         // "Delete"
    TButton *Key = nullptr;             // "Scales"
    TEdit *restrictfield = nullptr;     // "&Having Notes "
    TEdit *notrestrictfield = nullptr;  // "&Not Having Notes"
    TLabel *restrictLabel = nullptr, *notrestrictLabel = nullptr;

    // ---- list options
    TButton *run2 = nullptr;            // "Run List"
    TButton *FretboardButton = nullptr;  // "Fretboard"
    TButton *KeyboardButton = nullptr;   // "Keyboard"
    TCheckBox *MultipleKeys = nullptr;  // "Multiple Scales"
    TRadioButton *ANDv = nullptr, *ORv = nullptr, *XORv = nullptr;
    TRadioButton *AllMajor = nullptr, *NonMajorOnly = nullptr, *NonMajor = nullptr;
    TCheckBox *inclastcheck = nullptr;  // "AND Last Run"
    TCheckBox *exclastcheck = nullptr;  // "&Exclude Last Run"
    TCheckBox *FilterOff = nullptr;     // "Filter OFF"
    TRadioGroup *Librarys = nullptr;    // "Library1", "Library2"

    TMidiInput *MidiInput1 = nullptr;
    TsSkinManager *sSkinManager1 = nullptr;

    // ---- start-up
    void posneck();
    void linkmmf1coff();
    void linkmmf1coffsust();

    // ---- parsing and naming (the pure parser over the working page)
    void valueofchord(int16_t &inerror, int16_t &sindx);
    pcset cvttoset(const std::string &text) const;  // 0 while a user library is edited
    // Names the inputs of the page on screen from the last parse. With `all` false an input
    // whose name still holds (below) keeps it.
    void getnarfromsixar(bool all = true);
    void updatenm(pcset set, int nameBox, const std::string &text, int pagenum);
    // An input is named in the spelling in force (useflats; under "Calculated" the spelling
    // calculated when the name is given). Its name holds while its text and the user's spelling
    // choice stay those it was named under: page visits, leaving the box, an open and a paste
    // then leave it as it is, so one input keeps one name. "Sharps" and "Flats" name every input.
    enum class SpellingChoice { None, Calculated, Sharps, Flats };
    struct NameStamp {
        std::string text;
        SpellingChoice choice = SpellingChoice::None;
    };
    using PageStamps = Array1<NameStamp, 16>;
    Array1<PageStamps, 4> nameStamps;  // by page and input
    PageStamps clipStamps;             // those of the page "Copy Page" took
    SpellingChoice spellingChoice() const;
    bool nameHolds(const NameStamp &stamp, const std::string &text) const;
    // Records that `name` was given to an input reading `text` (an empty name holds nothing).
    void stampName(NameStamp &stamp, const std::string &text, const std::string &name) const;
    void nameOtherPages();  // the stored pages named as the spelling commands name the shown one
    // Inputs named under another spelling choice, their text unchanged, take the spelling in
    // force (a list suffix, a name of the user's and a text standing for its name stay) and hold
    // from now on.
    void respellForChoice(llTchord &page, PageStamps &stamps) const;
    void respellAllForChoice();  // every page and the name boxes
    void Edit1Change(TObject *Sender);  // all 16 chord boxes
    void EditExit(int n);               // Edit1Exit .. Edit16Exit

    // ---- pages and per-input options
    void getscreen();
    void setscreen();
    void Clearchecks();
    void Clearoptions();
    void setoptionsfromsixar(int k);
    void PageChange(TObject *Sender);
    void locationChange(TObject *Sender);
    void Edit1Enter(TObject *Sender);  // all 16 chord boxes
    void modcheckClick(TObject *Sender);  // the eight option boxes
    void ModeClick(TObject *Sender);
    void ModeMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ClearallClick(TObject *Sender);
    void Copyall1Click(TObject *Sender);
    void Pasteall1Click(TObject *Sender);
    void Edit1KeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void Edit1MouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void EditDblClick(const std::string &text);  // a chord box, or an input label 10..16

    // ---- key field, note filter fields, spelling
    void KeyClick(TObject *Sender);
    void keyfieldMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void KeyfieldChange(TObject *Sender);
    void restrictfieldDblClick(TObject *Sender);
    void notrestrictfieldDblClick(TObject *Sender);
    void notefieldKeyDown(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void notefieldMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void notefieldKeyPress(TObject *Sender, char &Key);
    void Sharps1Click(TObject *Sender);
    void Flats1Click(TObject *Sender);
    void CalClick(TObject *Sender);
    void Letterscheck();
    void convfields(bool lettersShown);  // respell (letters shown) or intervals to letters
    void CatagorizeClick(TObject *Sender);
    void gmselectClick(TObject *Sender);
    void Spread1Click(TObject *Sender);
    void Spread2Click(TObject *Sender);
    void Record1Click(TObject *Sender);
    void Mix1Click(TObject *Sender);
    void PianoRoll1Click(TObject *Sender);
    void keyButtonClick(TObject *Sender);   // "Keyboard": show the selected input
    void fretButtonClick(TObject *Sender);  // "Fretboard": the same on the fretboard

    // ---- Run List and the list options (MainInputs_run.cpp)
    void run2Click(TObject *Sender);
    void FilterOffClick(TObject *Sender);
    void FilterOffMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FilterOffMouseEnter(TObject *Sender);
    void inclastcheckMouseEnter(TObject *Sender);
    void exclastcheckMouseEnter(TObject *Sender);
    void inclastcheckClick(TObject *Sender);
    void exclastcheckClick(TObject *Sender);
    void MultipleKeysClick(TObject *Sender);
    void ANDvClick(TObject *Sender);
    void ORvClick(TObject *Sender);
    void XORvClick(TObject *Sender);
    void DeletevClick(TObject *Sender);
    void LibrarysClick(TObject *Sender);
    void ByTypesClick(TObject *Sender);
    void ByRoots1Click(TObject *Sender);
    void ByNotesClick(TObject *Sender);
    void ByNotes2Click(TObject *Sender);
    void LargeChordsFirst1Click(TObject *Sender);
    void Include12Click(TObject *Sender);
    void VariancecheckClick(TObject *Sender);
    void varSpinChange(TObject *Sender);
    void restrictfieldChange(TObject *Sender);
    void notrestrictfieldChange(TObject *Sender);

    // ---- negative-harmony lists (MainInputs_negharm.cpp)
    void updatenhClick(TObject *Sender);
    TButton *updatenh = nullptr;  // "Run Negative H."
    void buildNegHarmButton();
    void updatenh2();
    void updatenh3();

    // ---- port menus
    void MidiOutItemClick(int device);  // device -1 = "Default"
    void PortMenuPopup();               // the two port menus list the devices again
    void watchPortMenus();
    // The port menus' status line: `problem` ("The JACK server is not running.") shown in both
    // menus, or hidden when ""; and the menus listed again whenever the MIDI system changes.
    void showPortProblem(const std::string &problem);
    void MidiInItemClick(int device);
    void DefainClick(TObject *Sender);

    // Program end: stop the clock, silence every channel, close both ports.
    void shutdownPorts();

    // The input selected by the location spin, kept inside 1..16.
    int16_t selectedInput() const;

    // ---- window commands, spans, hints, New, Open Scorvex, close (MainInputs_commands.cpp)
    TMenuItem *File1 = nullptr;          // "File"
    TMenuItem *New1 = nullptr;           // "&New"
    TMenuItem *OpenScorvex1 = nullptr;   // "Open Scorvex"
    // View items that open a window, in menu order (see viewItems in the commands file)
    std::vector<TMenuItem *> viewItems;
    TMenuItem *Frets1 = nullptr;         // "Frets" under "Fretboard Auto Voicing"
    Array1<TMenuItem *, 11> fretItems{}; // "2 Frets" .. "12 Frets", tags 1..11
    TMenuItem *Strings1 = nullptr;       // "Strings"
    Array1<TMenuItem *, 6> stringItems{};  // "1" .. "6"
    Array1<TMenuItem *, 4> keySpanMenu{};  // "12 Keys" .. "43 Keys"
    TMenuItem *Skins1 = nullptr;         // "Skins"
    std::vector<TMenuItem *> skinMenu;   // "No Skin" and the 27 skins, in table order
    TMenuItem *Text1 = nullptr;          // "Text"
    TMenuItem *ViewTextWin1 = nullptr;   // "View Text Win"
    TMenuItem *PastetoTextWin1 = nullptr;  // "Paste to Text Win"
    TMenuItem *RunList1 = nullptr, *extlist = nullptr, *VarList = nullptr, *Inputslist = nullptr,
              *Fretlist = nullptr, *Fretboard001 = nullptr;
    TMenuItem *Help1 = nullptr;          // "Help"
    TMenuItem *Contents1 = nullptr;      // "Contents"
    TMenuItem *About1 = nullptr;         // "About"
    TMenuItem *onHints = nullptr;        // "Hints Off" / "Hints On"
    TButton *Player1Button = nullptr;    // "Player 1"
    TButton *AssemblyButton = nullptr;   // "Assembly"
    std::string converterPath;           // the converter beside this program

    void buildShellCommands();
    void openWindowItem(int index);      // a View item or window button (viewItems order)
    void Player1ButtonClick(TObject *Sender);
    void AssemblyButtonClick(TObject *Sender);
    void Keyboard1Click(TObject *Sender);  // "Keyboard Voicings Played"
    void Fretboard1Click(TObject *Sender); // "Fretboard Voicings Played"
    void fretItemClick(int tag);
    void stringItemClick(int tag);
    void keySpanClick(int index);        // 0 "12 Keys" .. 3 "43 Keys"
    void onHintsClick(TObject *Sender);
    void applyHints();                   // the hint display of the windows follows the tick
    void New1Click(TObject *Sender);
    void OpenScorvex1Click(TObject *Sender);
    // The close question, which also answers Exit; then the on-close steps.
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender);
    // Skins (MainInputs_skins.cpp): item 0 "No Skin", 1..27 a skin
    void skinItemClick(int index);
    // Paste to Text Win (MainInputs_paste.cpp)
    void RunListClick(TObject *Sender);
    void extlistClick(TObject *Sender);
    void VarListClick(TObject *Sender);
    void InputslistClick(TObject *Sender);
    void FretlistClick(TObject *Sender);
    void Fretboard001Click(TObject *Sender);

    // ---- song files (MainInputs_songfile.cpp)
    bool openZplayer = false;      // Open, Save and Save As address Player 2
    std::string INPFILE;           // the path last opened
    FileDialogSpec OpenSongDialog, SaveSongDialog;
    TMenuItem *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr, *Exit1 = nullptr;  // on File1
    TMenuItem *ComputerKeyboard1 = nullptr, *P1 = nullptr, *S1 = nullptr, *S2 = nullptr;
    // The one File menu (New, Open, Save, Save As, Open Scorvex, Exit) and Computer Keyboard.
    void buildFileMenu();
    // Writes the song file of the screen and the addressed player's slots; false (and the
    // reason shown) when it could not be written, the old file then kept.
    bool Savechords(const std::string &path);
    // Reads a song file into the pages and the addressed player's slots; a damaged file is
    // refused whole (false, the reason shown) and changes nothing.
    bool Loadchords(const std::string &path);
    // Reads and checks a whole song file; false (the user told why) when it cannot be used.
    bool readsong(const std::string &path, songfile::SongFile &song);
    // Applies a song file that was read whole.
    void applysong(const songfile::SongFile &song);
    void Open1Click(TObject *Sender);
    // Open's body; false when the chosen file was refused, which ends the command.
    bool opensong(TObject *Sender);
    void Save1Click(TObject *Sender);
    void SaveAs1Click(TObject *Sender);
    void Exit1Click(TObject *Sender);
    void S1Click(TObject *Sender);
    void S2Click(TObject *Sender);
    // ---- computer keyboard modes, zoom, Step Transpose, Main-list replace (MainInputs_keys.cpp)
    void P1Click(TObject *Sender);
    void FormKeyPress(TObject *Sender, char &Key);
    void FormKeyUp(TObject *Sender, uint16_t &Key, TShiftState Shift);
    void FormMouseWheelDown(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    void FormMouseWheelUp(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled);
    // Scales the window to pct percent, once per Player 1 clock count.
    void zoom(int pct);
    TButton *StepTranspose = nullptr;  // "Step Transpose"
    void StepTransposeClick(TObject *Sender);
    // Rewrites the Main list after the chord inputs or transposes it by sections.
    void N13Cl();
    // The current song path of the addressed player: its window caption.
    std::string songPath() const;

private:
    void buildMenus();
    void buildControls();
    void buildInputs();
    void buildOptions();
    void buildFields();
    void selectNormalMode();
    // Every input's leave-out flag follows "Filter OFF"; unticked, the Mode box is usable again.
    void applyFilterOff();
    void showOptionsOf(int k);
    void showChordOnViews();
    void spellingCommand(bool flats);
};
extern FormSlot<TForm1> Form1;

// Shows a window, restoring it first when it is minimized.
void showRestored(TForm *f);

// "Include last" (AND) and "Exclude last" on the main window and the generator: ticking one
// clears the other and "Multiple Keys", and ticks its twin on the other window. `box` is the
// box that changed, `opposite` the other rule's box beside it.
void takeLastRule(bool include, TCheckBox *box, TCheckBox *opposite, TCheckBox *twin);
