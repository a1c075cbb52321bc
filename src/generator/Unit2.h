#pragma once
// The generator window: the chord (or scale) list a Run produces from the main window's 16
// inputs, the row of input labels above it and the scale selector. The list itself is worked
// out by GenEngine; this window feeds it the controls and shows what it leaves.
#include "controls/Controls.h"
#include "generator/GenEngine.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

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
         mousedn = false, labelrep = false;
    bool docopchan = true, golabmousedown = true, vclick = true;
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
    void tonic2Change(TObject *Sender);
    void outlistDrawItem(TControl *Control, int Index, TRect Rect, TCanvas &Canvas);
    void FormResize(TObject *Sender);
    void FormClose(TObject *Sender);

private:
    void buildControls();
    void showList(bool withSelector);  // list box (and selector) and labels from the engine
    void uncheckLastRun();  // "Excl"/"AND" and their main-window twins apply to one Run only
    void openSideWindows(); // Extensions / Variance after a Run or a scale pick
    void copyHighlightBack();
};
extern TGenerate *Generate;
