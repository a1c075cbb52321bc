// The "Scorvexdesk" window: its controls and menu, what they do to the settings, the
// conversions with their messages and error dialog, environments, editor, help and About.
#include "converter/GmNames.h"
#include "converter/ScorvexDesk.h"
#include "converter/ScorvexSettings.h"
#include "converter/SmfLib.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace scorvex;
using V = std::vector<std::string>;

// Holds one window with its settings store and scripted answers for the dialogs it opens. The
// window works on opts itself, not on a copy, so tests change opts directly and read the effect of
// a click from it. Members are destroyed in reverse order, so settings must stay declared before
// desk, which uses it.
class Desk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    ConvOptions opts;
    std::unique_ptr<ScorvexSettings> settings;
    std::unique_ptr<TScorvexDesk> desk;
    // Programs the window asked to start, each with its arguments, in the order of the requests.
    std::vector<std::pair<std::string, V>> started;

    // The scripted dialogs must be in place before a window can ask for one, and the editor must
    // be set before open(), since the button takes its caption "&gedit" from it.
    void SetUp() override
    {
        setDialogs(&scripted);
        settings = std::make_unique<ScorvexSettings>(dir.filePath("store.ini").toStdString());
        opts.Editor = "/usr/bin/gedit";
        open();
    }
    void TearDown() override
    {
        // The window goes first, while the scripted dialogs are still installed; then the pointer
        // to them is cleared, because the fixture object is about to end.
        desk.reset();
        setDialogs(nullptr);
    }
    // Builds a window on the current opts and settings and replaces its program start by one that
    // only records the call and reports success. Tests call it again to imitate a restart.
    void open()
    {
        desk = std::make_unique<TScorvexDesk>(opts, *settings);
        desk->StartProgram = [this](const std::string &p, const V &a) {
            started.emplace_back(p, a);
            return true;
        };
    }
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
    void write(const char *name, const std::string &data)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data.data(), qint64(data.size()));
    }
    V messages() const { return desk->Messages.Items().lines(); }
    // Imitates a user's edit from gaining to losing the focus. Setting the text alone would change
    // nothing in opts, because the value is applied in doExit.
    void type(TEdit &e, const std::string &text)
    {
        e.doEnter();
        e.setText(text);
        e.doExit();
    }
    // Sends a key as if it were pressed in the given control, by default the message list, which
    // is not an edit and so leaves digit keys free for loading environments.
    void key(uint16_t k, TControl *from = nullptr)
    {
        desk->dispatchKeyDown(from ? from : &desk->Messages, k, TShiftState{});
    }
};

TEST_F(Desk, ControlsAndMenuOfTheDialog)
{
    EXPECT_EQ(desk->Caption(), "Scorvexdesk");
    struct C {
        TControl *c;
        // 0 stands for a control whose Tag is not checked.
        int id;
        const char *caption;
    } controls[] = {
        {&desk->MakeText, 4130, "Make &Text"},       {&desk->MakeMidi, 4131, "Make &MIDI"},
        {&desk->EditorButton, 4126, "&gedit"},       {&desk->SummaryBox, 4132, "&Summary"},
        {&desk->OffBox, 4133, "&Off -> (Off)"},      {&desk->MuteBox, 4134, "M&ute Stuck"},
        {&desk->PgmNameBox, 4135, "Add \"Pgm Name\""}, {&desk->TabEdit, 4127, "8"},
        {&desk->BeginEdit, 4136, "1"},               {&desk->EndEdit, 4137, "65535"},
        {&desk->TabLabel, 0, "Tab &Width:"},         {&desk->InstLabel, 0, "&Instrument:"},
        {&desk->BeginLabel, 0, "Begin Measure:"},    {&desk->EndLabel, 0, "End Measure:"},
        {&desk->TypeGroup, 0, "Include in Text file"},
    };
    for (const C &c : controls) {
        EXPECT_EQ(c.c->Caption(), c.caption);
        if (c.id) {
            EXPECT_EQ(c.c->Tag(), c.id) << c.caption;
        }
    }
    EXPECT_TRUE(desk->MakeText.Default());
    EXPECT_EQ(desk->TabEdit.MaxLength(), 2);
    EXPECT_EQ(desk->TabUpDown.Max(), 16);
    EXPECT_EQ(desk->InstList.Tag(), 4125);
    EXPECT_EQ(desk->Messages.Tag(), 4129);

    // Walks through the counted event types: three have no box of their own and must return null,
    // the others must have a checked box whose Tag is 4096 plus the type number. The final count
    // guards against a type that silently loses its box.
    int boxes = 0;
    for (int n = 0; n < COUNTED_TYPES; ++n) {
        TCheckBox *b = desk->TypeBox(n);
        if (n == EV_OFFNOTE || n == EV_OFFNOTE0 || n == EV_PORT) {
            EXPECT_EQ(b, nullptr) << n;
            continue;
        }
        ASSERT_NE(b, nullptr) << n;
        ++boxes;
        EXPECT_EQ(b->Caption(), EventTypeNames[size_t(n)]);
        EXPECT_EQ(b->Tag(), 4096 + n);
        EXPECT_TRUE(b->Checked());
    }
    EXPECT_EQ(boxes, 25);

    TMenuItem *bar = desk->MainMenu.Items();
    ASSERT_EQ(bar->Count(), 3);
    // Each row holds the menu's caption followed by its items, so a menu with two items has a row
    // of three; hence the + 1 in the checks.
    const std::vector<V> menus = {{"&File", "&Save Settings...", "&Load Settings..."},
                                  {"&Options", "No &Warnings", "Set &Editor..."},
                                  {"&Help", "&Contents", "&Index", "&About"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->Items(i)->Caption(), menus[size_t(i)][0]);
        // Fatal, because the inner loop uses the menu's own count to index the row.
        ASSERT_EQ(bar->Items(i)->Count() + 1, int(menus[size_t(i)].size()));
        for (int j = 0; j < bar->Items(i)->Count(); ++j)
            EXPECT_EQ(bar->Items(i)->Items(j)->Caption(), menus[size_t(i)][size_t(j + 1)]);
    }
}

TEST_F(Desk, BoxesAndMenuChangeTheSettings)
{
    desk->TypeBox(EV_ONNOTE)->Click();
    // The mask starts with its bits set, one per event type, and a click clears just the bit of
    // that box. A second click, as below, sets it again.
    EXPECT_EQ(opts.EventMask, ~(1u << EV_ONNOTE));
    desk->TypeBox(EV_PGMNAME)->Click();
    EXPECT_EQ(opts.EventMask, ~((1u << EV_ONNOTE) | (1u << EV_PGMNAME))) << "each box only its own type";
    desk->TypeBox(EV_ONNOTE)->Click();
    EXPECT_EQ(opts.EventMask, ~(1u << EV_PGMNAME));

    struct O {
        TCheckBox *box;
        uint8_t bit;
    } options[] = {{&desk->SummaryBox, OPT_SUMMARY}, {&desk->OffBox, OPT_OFFTOON},
                   {&desk->MuteBox, OPT_MUTESTUCK}, {&desk->PgmNameBox, OPT_PGMNAME}};
    // Each option is switched on and off again, so the next one starts from 0 and the comparison
    // shows that no other bit was touched.
    for (const O &o : options) {
        o.box->Click();
        EXPECT_EQ(opts.Options, o.bit);
        o.box->Click();
        EXPECT_EQ(opts.Options, 0);
    }
    desk->NoWarnItem.Click();
    EXPECT_EQ(opts.Options, OPT_NOWARNINGS);
    EXPECT_TRUE(desk->NoWarnItem.Checked());
    desk->NoWarnItem.Click();
    EXPECT_FALSE(desk->NoWarnItem.Checked());

    // Filling the controls from settings runs no toggles.
    opts.EventMask = 0x0000000Fu;
    opts.Options = OPT_MUTESTUCK;
    // Fills the boxes from a mask with only bits 0 to 3 set. Were the click handlers to run
    // meanwhile, they would flip bits and the mask would no longer be 0x0000000F.
    desk->FillControls();
    EXPECT_EQ(opts.EventMask, 0x0000000Fu);
    EXPECT_TRUE(desk->TypeBox(EV_TEXT)->Checked());
    EXPECT_FALSE(desk->TypeBox(EV_ONNOTE)->Checked());
    EXPECT_TRUE(desk->MuteBox.Checked());
}

TEST_F(Desk, EditsApplyWhenTheyLoseTheFocus)
{
    struct Case {
        TEdit *edit;
        const char *typed;
        const char *shown;
        uint8_t tab;
        uint16_t begin, end;
        const char *endShown;
    } cases[] = {
        {&desk->TabEdit, "4", "4", 4, 0, 65535, "65535"},
        {&desk->TabEdit, "17", "0", 0, 0, 65535, "65535"},
        {&desk->TabEdit, "x", "0", 0, 0, 65535, "65535"},
        {&desk->BeginEdit, "0", "1", 0, 0, 65535, "65535"},
        {&desk->BeginEdit, "3", "3", 0, 2, 65535, "65535"},
        {&desk->EndEdit, "0", "65535", 0, 2, 65535, "65535"},
        {&desk->EndEdit, "2", "4", 0, 2, 4, "4"},     // not above the begin: begin + 1
        {&desk->EndEdit, "9", "9", 0, 2, 9, "9"},
        {&desk->BeginEdit, "12", "12", 0, 11, 13, "13"},
    };
    // With begin shown as 3, an end of 2 is too low and becomes 3 + 1 = 4. Later a begin of 12
    // passes the end of 9 and pushes it to 13, although only the begin was edited. An end of 0
    // becomes 65535, and a tab width of 17 or x becomes 0.
    for (const Case &c : cases) {
        c.edit->doEnter();
        c.edit->setText(c.typed);
        EXPECT_EQ(c.edit->Text(), c.typed) << "nothing applies while the edit is being edited";
        c.edit->doExit();
        EXPECT_EQ(c.edit->Text(), c.shown) << c.typed;
        EXPECT_EQ(opts.TabWidth, c.tab) << c.typed;
        EXPECT_EQ(opts.BeginMeasure, c.begin) << c.typed;
        EXPECT_EQ(opts.EndMeasure, c.end) << c.typed;
        EXPECT_EQ(desk->EndEdit.Text(), c.endShown) << c.typed;
    }
    // The width is 0 after the rows above, so one step up gives 1, with no change of focus needed.
    desk->TabUpDown.press(btNext);
    EXPECT_EQ(opts.TabWidth, 1) << "the arrows set the width at once";
}

TEST_F(Desk, DigitKeysLoadEnvironmentsUnlessAnEditIsBeingEdited)
{
    ConvOptions two;
    two.TabWidth = 2;
    two.Options = OPT_SUMMARY;
    ASSERT_TRUE(settings->Save("2", two));
    // Set so that the check below can show that loading an environment clears it.
    opts.LastTextFile = "/tmp/last.txt";

    // doEnter marks the edit as being edited; without it the digit would count as a command and
    // load environment 2.
    desk->BeginEdit.doEnter();
    key('2', &desk->BeginEdit);
    EXPECT_EQ(opts.TabWidth, 8) << "typing 2 into Begin Measure loads nothing";
    desk->BeginEdit.doExit();

    key('5');
    // 8 is the default width. Environment 2 stores a width of 2, so a wrong load would show here.
    EXPECT_EQ(opts.TabWidth, 8) << "no environment 5: nothing changes";
    EXPECT_EQ(opts.EnvName, "1");

    key(VK_NUMPAD2);
    EXPECT_EQ(opts.TabWidth, 2);
    EXPECT_EQ(opts.Options, OPT_SUMMARY);
    EXPECT_EQ(opts.EnvName, "2");
    EXPECT_TRUE(opts.LastTextFile.empty());
    EXPECT_EQ(desk->TabEdit.Text(), "2");
    EXPECT_TRUE(desk->SummaryBox.Checked());
}

TEST_F(Desk, MakeTextAndMakeMidiWithTheirMessages)
{
    write("a.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\x40\0\xFF\x2F\0", 34));
    // Each file dialog takes the next entry of this queue as the user's choice; an empty string
    // stands for Cancel.
    scripted.files.push_back(path("a.mid"));
    desk->MakeText.Click();
    ASSERT_EQ(scripted.fileSpecs.size(), 1u);
    EXPECT_EQ(scripted.fileSpecs[0].title, "MIDI file to convert to text:");
    EXPECT_EQ(scripted.fileSpecs[0].filter, "MIDI files (*.mid)|*.mid|All files (*.*)|*.*");
    EXPECT_EQ(scripted.fileSpecs[0].defaultExt, "mid");
    EXPECT_EQ(messages(), (V{"Making the Text file...", "Successfully created Text from MIDI."}));
    EXPECT_EQ(opts.LastTextFile, path("a.txt"));

    // Removed so that the file found at the end of this step must have been written by Make MIDI.
    QFile::remove(dir.filePath("a.mid"));
    scripted.files.push_back(path("a.txt"));
    desk->MakeMidi.Click();
    EXPECT_EQ(scripted.fileSpecs[1].title, "Text file to convert to MIDI:");
    EXPECT_EQ(scripted.fileSpecs[1].filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    // The list holds only the messages of the latest conversion: the two lines of Make Text are
    // gone.
    EXPECT_EQ(messages(), (V{"Making the MIDI file...", "Successfully created MIDI from Text."}));
    EXPECT_TRUE(QFile::exists(dir.filePath("a.mid")));

    // A cancelled file dialog does nothing.
    scripted.files.push_back("");
    desk->MakeMidi.Click();
    // Still the messages of the previous run, so a cancelled dialog does not even clear the list.
    EXPECT_EQ(messages(), (V{"Making the MIDI file...", "Successfully created MIDI from Text."}));
    for (const auto &s : scripted.shown)
        EXPECT_NE(s.kind, "ShowModal") << "no error dialog";
}

TEST_F(Desk, AFailedConversionOpensTheErrorDialogWithItsHelp)
{
    write("b.txt", "MThd | Format=0\r\nTrack #0\r\n1:1:0 |On Note| vol=999\r\n1:2:0 |Off Note|\r\n|Off|\r\n1:9:0 |End|\r\n");
    std::string label;
    // Queued before the click, because the error dialog opens inside it and needs its answer
    // ready. The text is copied out since the dialog may not outlive the action. A cast to a
    // reference throws if another form appears, so a wrong dialog can't pass unnoticed.
    scripted.modalActions.push_back([&](TForm &f) {
        auto &dlg = dynamic_cast<TErrorDialog &>(f);
        label = dlg.Message.Caption();
        EXPECT_EQ(dlg.OkButton.Caption(), "OK");
        dlg.HelpButton.Click();
        dlg.OkButton.Click();
    });
    scripted.files.push_back(path("b.txt"));
    desk->MakeMidi.Click();
    EXPECT_EQ(messages(), (V{"Making the MIDI file...", "Line 3: Value above 127 was taken modulo 128!",
                             "Line 5: Deleted an extraneous Note Off!", "Line 6: Event time exceeds current time signature!"}));
    ASSERT_FALSE(scripted.shown.empty());
    EXPECT_EQ(scripted.shown.back().kind, "ShowModal");
    EXPECT_EQ(scripted.shown.back().text, "Scorvexdesk -- Error");
    EXPECT_EQ(label, "Line 6: Event time exceeds current time signature!");
    ASSERT_NE(desk->HelpWindow(), nullptr);
    // The topic is the number of the message itself, so Help explains the very error that was
    // shown.
    EXPECT_EQ(desk->HelpWindow()->Topic(), MSG_TIME_EXCEEDS_SIG);
    EXPECT_NE(desk->HelpWindow()->Text.Text().find("outside the measure"), std::string::npos);
    EXPECT_FALSE(QFile::exists(dir.filePath("b.mid")));
}

TEST_F(Desk, EditorButtonStartsTheEditorWithTheLastTextFile)
{
    desk->EditorButton.Click();
    ASSERT_EQ(started.size(), 1u);
    // Without a last text file the editor starts with no argument at all, not with an empty one.
    EXPECT_EQ(started[0], (std::pair<std::string, V>{"/usr/bin/gedit", {}}));

    // Blanks, quotes and shell characters in one name: it has to arrive as a single argument with
    // nothing split, quoted or expanded.
    write("it's \"odd\" $(x).txt", "MThd |\r\n");
    opts.LastTextFile = path("it's \"odd\" $(x).txt");
    desk->EditorButton.Click();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].second, V{opts.LastTextFile}) << "the name is one argument, as it is";

    opts.LastTextFile = path("gone.txt");
    desk->EditorButton.Click();
    // The count stays at 2, so the editor is not started even without a file name.
    EXPECT_EQ(started.size(), 2u) << "a file that is not there is not opened";

    scripted.files.push_back("/opt/tools/kate.bin");
    desk->SetEditorItem.Click();
    EXPECT_EQ(scripted.fileSpecs.back().title, "Pick the program to run:");
    EXPECT_EQ(scripted.fileSpecs.back().filter,
              "Executabes (*.exe)|*.exe|Batch Files (*.bat)|*.bat|All files (*.*)|*.*");
    EXPECT_EQ(opts.Editor, "/opt/tools/kate.bin");
    // The caption is the file name without directory and extension, with an ampersand in front for
    // the shortcut key. The backslash path below shows that both kinds of separator are
    // understood.
    EXPECT_EQ(desk->EditorButton.Caption(), "&kate");
    EXPECT_EQ(EditorCaption("C:\\Windows\\Notepad.exe"), "&Notepad");
}

// An editor that cannot be started (not installed) is named in a message; one that starts
// shows nothing.
TEST_F(Desk, EditorThatCannotBeStartedIsNamedInAMessage)
{
    struct Case {
        const char *editor;
        bool starts;
        std::vector<std::string> messages;
    } cases[] = {
        {"/usr/bin/gedit", true, {}},
        {"/nowhere/notepadqq", false,
         {"Can't start the editor \"/nowhere/notepadqq\". Choose one with \"Set Editor...\" in the Options menu."}},
    };
    for (const Case &c : cases) {
        scripted.shown.clear();
        scripted.messages.clear();
        opts.Editor = c.editor;
        // Replaced in each pass, because the function refers to the case of that pass and answers
        // with its result.
        desk->StartProgram = [&](const std::string &, const V &) { return c.starts; };
        desk->EditorButton.Click();
        EXPECT_EQ(scripted.messages, c.messages) << c.editor;
        if (!c.starts) {
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_EQ(scripted.shown[0].kind, "MessageDlg");
            EXPECT_EQ(scripted.shown[0].type, mtError);
        }
    }
    // Through the real start: a program that is not there.
    opts.Editor = (dir.path() + "/no-such-editor").toStdString();
    // Built directly and not through open(), which would put the recording start in place again
    // and hide the real one.
    desk = std::make_unique<TScorvexDesk>(opts, *settings);
    scripted.messages.clear();
    desk->EditorButton.Click();
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_NE(scripted.messages[0].find(opts.Editor), std::string::npos);
}

// Sets values, saves them as "abc", then starts over with defaults and loads them back. Names such
// as Summary are checked twice, in opts and in the controls, since a load has to update both.
TEST_F(Desk, EnvironmentsSurviveARestart)
{
    desk->SummaryBox.Click();
    desk->TypeBox(EV_LYRIC)->Click();
    type(desk->TabEdit, "3");
    type(desk->BeginEdit, "4");
    type(desk->EndEdit, "9");
    desk->InstList.setItemIndex(desk->InstList.Items().IndexOf("GS Drum Sets"));
    // The handler is called by hand after the index is set, so that opts takes over the new
    // instrument before it is saved.
    desk->InstrumentSelect(nullptr);
    scripted.modalActions.push_back([](TForm &f) {
        auto &dlg = dynamic_cast<TSaveEnvDialog &>(f);
        // The dialog proposes the current environment's name; the three characters of "abc" just
        // fit its limit.
        EXPECT_EQ(dlg.Name.Text(), "1");
        EXPECT_EQ(dlg.Name.MaxLength(), 3);
        dlg.Name.setText("abc");
        dlg.OkButton.Click();
    });
    desk->SaveItem.Click();
    EXPECT_EQ(opts.EnvName, "abc");
    // A copy, because opts is reset below and the loaded values need something to be compared
    // with.
    const ConvOptions saved = opts;

    // A new program run: new settings, new window.
    desk.reset();
    // The window had to go first, as it refers to the old settings object. The new one reads the
    // same file, so only what really reached the disk can come back.
    settings = std::make_unique<ScorvexSettings>(dir.filePath("store.ini").toStdString());
    // Assigned in place, so the next window works on the same object with default values. The
    // width of 8 checked below proves that nothing is loaded before the user asks.
    opts = ConvOptions{};
    open();
    EXPECT_EQ(opts.TabWidth, 8);
    scripted.modalActions.push_back([](TForm &f) {
        auto &dlg = dynamic_cast<TLoadEnvDialog &>(f);
        EXPECT_EQ(dlg.Names.Items().lines(), V{"abc"});
        dlg.Names.setItemIndex(0);
        dlg.OkButton.Click();
    });
    desk->LoadItem.Click();
    EXPECT_EQ(opts.EnvName, "abc");
    EXPECT_EQ(opts.TabWidth, 3);
    EXPECT_EQ(opts.Options, saved.Options);
    EXPECT_EQ(opts.EventMask, saved.EventMask);
    // Typed as 4 and stored as 3, counting from 0; the end of 9 is stored unchanged.
    EXPECT_EQ(opts.BeginMeasure, 3);
    EXPECT_EQ(opts.EndMeasure, 9);
    EXPECT_EQ(opts.Instrument, saved.Instrument);
    EXPECT_EQ(opts.Editor, "/usr/bin/gedit");
    EXPECT_EQ(desk->InstList.Text(), "GS Drum Sets");
    EXPECT_EQ(desk->TabEdit.Text(), "3");
    EXPECT_FALSE(desk->TypeBox(EV_LYRIC)->Checked());
}

TEST_F(Desk, BadEnvironmentNamesAndTheDeleteButton)
{
    ASSERT_TRUE(settings->Save("1", opts));
    ASSERT_TRUE(settings->Save("2", opts));
    scripted.modalActions.push_back([](TForm &f) {
        auto &dlg = dynamic_cast<TSaveEnvDialog &>(f);
        // Not accepted as a name: a message appears, and both the current name and the stored list
        // stay as they were.
        dlg.Name.setText("..");
        dlg.OkButton.Click();
    });
    desk->SaveItem.Click();
    EXPECT_EQ(opts.EnvName, "1");
    EXPECT_EQ(scripted.shown.back().kind, "MessageDlg");
    EXPECT_EQ(settings->List(), (V{"1", "2"}));

    scripted.modalActions.push_back([](TForm &f) {
        auto &dlg = dynamic_cast<TLoadEnvDialog &>(f);
        EXPECT_EQ(dlg.Names.ItemIndex(), 0) << "the current one is selected";
        dlg.Names.setItemIndex(1);
        // Deleting takes effect at once in the list and in the store and leaves nothing selected,
        // so the OK that follows has nothing to load.
        dlg.DeleteButton.Click();
        EXPECT_EQ(dlg.Names.Items().lines(), V{"1"});
        EXPECT_EQ(dlg.Names.ItemIndex(), -1);
        dlg.OkButton.Click();   // no selection: nothing is loaded
    });
    // Differs from the 8 stored in both environments, so an unwanted load would overwrite it and
    // be noticed.
    opts.TabWidth = 5;
    desk->LoadItem.Click();
    EXPECT_EQ(settings->List(), V{"1"});
    EXPECT_EQ(opts.TabWidth, 5);
}

TEST_F(Desk, InstrumentListAndProgramNames)
{
    EXPECT_EQ(desk->InstList.Items().lines(), (V{"General MIDI", "GS Drum Sets"}));
    EXPECT_EQ(desk->InstList.ItemIndex(), 0);
    // Compared through a lookup by name, so the test does not depend on which number the
    // instrument has.
    EXPECT_EQ(opts.Instrument, MidiGetInstrumentNum("General MIDI")) << "the first one becomes current";
    desk->InstList.setItemIndex(1);
    desk->InstrumentSelect(nullptr);
    EXPECT_EQ(opts.Instrument, MidiGetInstrumentNum("GS Drum Sets"));

    // Program names of a text come from the chosen instrument.
    write("drums.txt", "MThd |\r\nTrack #0\r\n1:1:0 |Program| chan=10 | pgm #=Jazz Set\r\n|End of track|\r\n");
    // "Jazz Set" has to be resolved to a program number through the instrument chosen above; the
    // result 0 means the conversion succeeded. On a failure the last message tells why.
    EXPECT_EQ(desk->Convert(Direction::ToMidi, path("drums.txt")), 0) << messages().back();
}

TEST_F(Desk, HelpAndAbout)
{
    desk->ContentsItem.Click();
    ASSERT_NE(desk->HelpWindow(), nullptr);
    EXPECT_EQ(desk->HelpWindow()->Topic(), HELP_CONTENTS);
    EXPECT_GT(desk->HelpWindow()->TopicList.Items().Count(), 50);
    desk->IndexItem.Click();
    const V idx = desk->HelpWindow()->TopicList.Items().lines();
    // The index shows its topics sorted, in the same list control that held the contents before.
    EXPECT_TRUE(std::is_sorted(idx.begin(), idx.end()));
    desk->HelpWindow()->TopicList.setItemIndex(0);
    // The handler is called directly with the list as sender, as a click on the selected line
    // would do.
    desk->HelpWindow()->TopicList.OnClick(&desk->HelpWindow()->TopicList);
    EXPECT_FALSE(desk->HelpWindow()->Text.Text().empty());

    // Every control has its topic; F1 opens the focused control's.
    for (int id : {4125, 4126, 4127, 4128, 4129, 4130, 4131, 4132, 4133, 4134, 4135, 4136, 4137, 4096, 4116})
        EXPECT_FALSE(TScorvexHelp::TopicText(id).empty()) << id;
    desk->Show();
    // The key below is sent from the message list, yet the help of this box must open: F1 goes by
    // the window's active control.
    desk->setActiveControl(&desk->MuteBox);
    key(VK_F1);
    EXPECT_EQ(desk->HelpWindow()->Topic(), ID_MUTESTUCK);

    std::vector<std::string> lines;
    scripted.modalActions.push_back([&](TForm &f) {
        auto &box = dynamic_cast<TAboutBox &>(f);
        // Captions are copied while the box is open and checked after it has closed.
        lines = {box.Caption(), box.Version.Caption(), box.NamesVersion.Caption(), box.FileLibVersion.Caption()};
        box.OkButton.Click();
    });
    desk->AboutItem.Click();
    // Guards the indexing below and also fails if the About box never opened, since the list would
    // then be empty.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Scorvexdesk");
    EXPECT_EQ(lines[1].rfind("Version: ", 0), 0u);
    // The expected text is built from the library's own version function, so a new version needs
    // no change here.
    EXPECT_EQ(lines[2], "Parvel DLL Version: " + std::to_string(MidiGenVersion()));
    EXPECT_EQ(lines[3], "Trellon DLL Version: " + std::to_string(TrellonVersion()));
}
