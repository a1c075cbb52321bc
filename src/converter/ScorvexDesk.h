#pragma once
// "Scorvexdesk": the converter's one window with its buttons, option boxes, type boxes,
// message list and menu; its small dialogs (error, environments, About) and the help window.
#include "controls/Controls.h"
#include "converter/ConvOptions.h"
#include "converter/ScorvexFrame.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scorvex {

class ScorvexSettings;

// Control and menu identifiers; they are also the numbers of their help topics.
enum DeskId : int {
    ID_TYPEBOX0 = 4096,   // + event type number
    ID_INSTRUMENT = 4125,
    ID_EDITOR = 4126,
    ID_TABWIDTH = 4127,
    ID_TABUPDOWN = 4128,
    ID_MESSAGES = 4129,
    ID_MAKETEXT = 4130,
    ID_MAKEMIDI = 4131,
    ID_SUMMARY = 4132,
    ID_OFFTOON = 4133,
    ID_MUTESTUCK = 4134,
    ID_PGMNAME = 4135,
    ID_BEGIN = 4136,
    ID_END = 4137,
    ID_MENU_SAVE = 4200,
    ID_MENU_LOAD = 4201,
    ID_MENU_NOWARN = 4202,
    ID_MENU_EDITOR = 4203,
    ID_MENU_CONTENTS = 4204,
    ID_MENU_INDEX = 4205,
    ID_MENU_ABOUT = 4206,
};
constexpr int HELP_CONTENTS = 0;
constexpr int HELP_INDEX = 1;

// The help window: a list of topics and the chosen topic's text.
class TScorvexHelp : public TForm {
public:
    TScorvexHelp();
    // Shows a topic by number (a control, menu item or message); HELP_CONTENTS and HELP_INDEX
    // show the topic lists.
    void ShowTopic(int topic);
    int Topic() const { return topic_; }
    static std::string TopicTitle(int topic);
    static std::string TopicText(int topic);
    static std::vector<int> Topics();

    TListBox TopicList;
    TMemo Text;

private:
    void listTopics(bool byName);
    std::vector<int> listed_;
    int topic_ = HELP_CONTENTS;
};

// Dialog 90: an error with "OK" and "&Help".
class TErrorDialog : public TForm {
public:
    TErrorDialog(const std::string &text, int helpTopic, std::function<void(int)> help);
    TLabel Message;
    TButton OkButton;
    TButton HelpButton;
};

class TSaveEnvDialog : public TForm {
public:
    explicit TSaveEnvDialog(const std::string &current);
    TLabel Prompt;
    TEdit Name;
    TButton OkButton;
};

class TLoadEnvDialog : public TForm {
public:
    TLoadEnvDialog(ScorvexSettings &settings, const std::string &current);
    void Refill(const std::string &select);
    TListBox Names;
    TButton OkButton;
    TButton DeleteButton;

private:
    ScorvexSettings &settings_;
};

// Dialog 99.
class TAboutBox : public TForm {
public:
    explicit TAboutBox(const std::string &title);
    TLabel Icon;
    TLabel Product;
    TLabel Version;
    TLabel Copyright;
    TLabel NamesVersion;
    TLabel FileLibVersion;
    TButton OkButton;
};

class TScorvexDesk : public TForm {
public:
    TScorvexDesk(ConvOptions &opts, ScorvexSettings &settings);
    ~TScorvexDesk() override;

    // Puts the settings into the controls.
    void FillControls();
    // One conversion with its messages, and the error dialog when it fails. 0 or the error.
    int Convert(Direction dir, const std::string &path);
    // Loads a named environment (digit keys, Load dialog) and refills the controls.
    void LoadEnvironment(const std::string &name);
    // Opens a help topic (see TScorvexHelp::ShowTopic).
    void OpenHelp(int topic);
    TScorvexHelp *HelpWindow() const { return help_.get(); }
    // The type box of event type n; nullptr for the types without a box.
    TCheckBox *TypeBox(int n) const { return typeBoxes_[size_t(n)].get(); }

    // Starts a program with arguments, never through a shell; false when it could not start.
    std::function<bool(const std::string &program, const std::vector<std::string> &args)> StartProgram;

    // The controls, in the places of the original dialog.
    TButton MakeText;
    TButton MakeMidi;
    TButton EditorButton;
    TCheckBox SummaryBox;
    TCheckBox OffBox;
    TCheckBox MuteBox;
    TCheckBox PgmNameBox;
    TLabel TabLabel;
    TEdit TabEdit;
    TUpDown TabUpDown;
    TLabel InstLabel;
    TComboBox InstList;
    TLabel BeginLabel;
    TEdit BeginEdit;
    TLabel EndLabel;
    TEdit EndEdit;
    TGroupBox TypeGroup;
    TListBox Messages;
    TMainMenu MainMenu;
    TMenuItem FileMenu, SaveItem, LoadItem;
    TMenuItem OptionsMenu, NoWarnItem, SetEditorItem;
    TMenuItem HelpMenu, ContentsItem, IndexItem, AboutItem;

    // Handlers.
    void MakeTextClick(TObject *);
    void MakeMidiClick(TObject *);
    void EditorClick(TObject *);
    void OptionClick(TObject *Sender);
    void TypeClick(TObject *Sender);
    void TabExit(TObject *);
    void BeginExit(TObject *);
    void EndExit(TObject *);
    void InstrumentSelect(TObject *);
    void SaveClick(TObject *);
    void LoadClick(TObject *);
    void NoWarningsClick(TObject *);
    void SetEditorClick(TObject *);
    void FormKeyDown(TObject *, uint16_t &Key, TShiftState Shift);

private:
    struct OptionBox {
        TCheckBox *Box;
        uint8_t Bit;   // of ConvOptions::Options
    };
    std::array<OptionBox, 4> optionBoxes();
    void pickAndConvert(Direction dir, const FileDialogSpec &spec);
    void fixEndMeasure();
    void editing(TEdit *e, bool on);
    void showError(const std::string &text, int number);

    ConvOptions &opts_;
    ScorvexSettings &settings_;
    std::array<std::unique_ptr<TCheckBox>, COUNTED_TYPES> typeBoxes_;
    std::unique_ptr<TScorvexHelp> help_;
    TEdit *editing_ = nullptr;
    bool filling_ = false;
};

// The editor button's caption: "&" and the program's file name without folder and extension.
std::string EditorCaption(const std::string &editor);

} // namespace scorvex
