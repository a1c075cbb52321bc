/*
 * Builds and runs the Scorvex window: the main dialog, its help window and the small dialogs for
 * errors, environments and the about text. The controls mirror one shared ConvOptions:
 * FillControls copies the settings into them, and the click and exit handlers write changes back.
 * Convert passes that same object to RunConversion, lists the messages and, on an error, opens a
 * dialog whose Help button leads to the topic with the error's number. Control tags, type box
 * numbers and message numbers thus share one numbering of help topics, so a new one must not
 * repeat an id in use.
 */
#include "converter/ScorvexDesk.h"

#include "converter/GmNames.h"
#include "converter/ScorvexSettings.h"
#include "converter/SmfLib.h"
#include "converter/TextReader.h"

#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <map>

namespace scorvex {

namespace {

// Without the size and maximize commands, as the original dialog.
void fixedSize(TForm &f, int w, int h)
{
    // The client size comes first, because the last step freezes whatever size the window has by
    // then. Changing a window flag hides a Qt window that is already visible, so this belongs in
    // constructors, before the form is shown.
    f.setClientWidth(w);
    f.setClientHeight(h);
    if (QWidget *win = f.widget()) {
        win->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        win->setFixedSize(win->size());
    }
}

// An empty caption leaves the control's caption alone. The edit boxes, the lists and the editor
// button are placed that way and get their content later.
void place(TControl &c, int l, int t, int w, int h, const std::string &caption = {})
{
    c.setBounds(l, t, w, h);
    if (!caption.empty())
        c.setCaption(caption);
}

// Types that have a box: all counted types but "Off Note", "(Off) Note" and "Port #".
bool hasBox(int n) { return n != EV_OFFNOTE && n != EV_OFFNOTE0 && n != EV_PORT; }

// Both pointers refer to string literals, which live as long as the program, so entries can be
// copied freely.
struct HelpEntry {
    const char *title;
    const char *text;
};

// Help for the controls and menu items, keyed by the same ids that the main dialog stores in their
// Tag. That match is what lets F1 find the topic of the focused control.
const std::map<int, HelpEntry> &controlHelp()
{
    // Built once, on the first call; later calls return the same map, so iterators from separate
    // calls to this function can be compared with each other.
    static const std::map<int, HelpEntry> t = {
        {ID_INSTRUMENT, {"Instrument",
                         "The instrument whose banks name the programs. \"Program\" lines of a text file name the "
                         "program from this instrument's bank selected on the channel (its first bank while no bank "
                         "select was sent), and a program may be given by that name in a text file."}},
        {ID_EDITOR, {"Editor button",
                     "Opens the text file last written or read in the editor program. Choose the program with "
                     "\"Set Editor...\" in the Options menu."}},
        {ID_TABWIDTH, {"Tab Width",
                       "Runs of blanks that end at a multiple of this width are written as one tab, which keeps text "
                       "files small. 0 writes blanks only. 0 to 16."}},
        {ID_TABUPDOWN, {"Tab Width arrows", "Steps the tab width between 0 and 16."}},
        {ID_MESSAGES, {"Messages",
                       "What the last conversion reported: warnings with the line of the text file they concern, "
                       "and at the end whether the conversion succeeded."}},
        {ID_MAKETEXT, {"Make Text",
                       "Choose a MIDI file; its text form is written beside it with the extension \".txt\". The "
                       "boxes below choose which events are written."}},
        {ID_MAKEMIDI, {"Make MIDI",
                       "Choose a text file of MIDI events; the MIDI file is written beside it with the extension "
                       "\".mid\". A track header line may carry options: chan=, vol=, transpose=, time=, map=, "
                       "filter= and exclude=."}},
        {ID_SUMMARY, {"Summary",
                      "Instead of the events, writes for every track how many events of each type it has."}},
        {ID_OFFTOON, {"Off -> (Off)",
                      "When making a MIDI file, every \"Off Note\" is written as a note-on with velocity 0."}},
        {ID_MUTESTUCK, {"Mute Stuck",
                        "When making a MIDI file, a note still sounding at the end of its track is ended there by "
                        "a note-on with velocity 0."}},
        {ID_PGMNAME, {"Add \"Pgm Name\"",
                      "When making a MIDI file, a \"Pgm Name\" event with the program's name is written before every "
                      "program change whose name is known."}},
        {ID_BEGIN, {"Begin Measure",
                    "The first measure written to a text file; it is shown as measure 1, and the time signature and "
                    "tempo in force are written at its start."}},
        {ID_END, {"End Measure",
                  "The first measure no longer written to a text file. 65535 (or 0) writes to the end."}},
        {ID_MENU_SAVE, {"Save Settings",
                        "Saves the boxes, measures, tab width, instrument and editor under a name of 1 to 3 letters "
                        "or digits. Environments named 0 to 9 are loaded by pressing that digit key."}},
        {ID_MENU_LOAD, {"Load Settings", "Loads or deletes a saved environment."}},
        {ID_MENU_NOWARN, {"No Warnings",
                          "Leaves out the warnings about deleted note-offs and the lists of stuck notes, and warns "
                          "about a clipped volume only for a track's first velocity."}},
        {ID_MENU_EDITOR, {"Set Editor", "Chooses the program that the editor button starts."}},
        {ID_MENU_CONTENTS, {"Contents", "The list of help topics."}},
        {ID_MENU_INDEX, {"Index", "The help topics by name."}},
        {ID_MENU_ABOUT, {"About", "The versions of the program and of its MIDI file and names libraries."}},
    };
    return t;
}

// Help for conversion errors and warnings, keyed by message number. It holds only the explanation:
// the title comes from MessageText, so the wording of a message is kept in one place.
const std::map<int, const char *> &messageHelp()
{
    static const std::map<int, const char *> t = {
        {MSG_CANT_CREATE_TEXT, "The text file could not be created: the folder may be read-only or the disk full."},
        {MSG_NO_MEMORY, "There was not enough memory to start the conversion."},
        {MSG_TOO_MANY_TIMESIGS, "A file may hold at most 4096 time signature events."},
        {MSG_ALLOC_ERROR, "There was not enough memory to go on."},
        {MSG_TEXT_WRITE_ERROR, "Writing the text file failed, for example because the disk is full."},
        {MSG_FORMAT0_ONE_TRACK, "A MIDI file of format 0 holds exactly one track; use format 1 for more."},
        {MSG_NO_MTHD, "The first line with a \"|\" must begin with \"MThd\"."},
        {MSG_CANT_OPEN_MAP, "The map file named on the track header line cannot be read."},
        {MSG_MAP_NOTE_RANGE, "A note of the map file lies outside the MIDI notes."},
        {MSG_CANT_OPEN_FILTER, "The filter file named on the track header line cannot be read."},
        {MSG_BAD_FILTER_TYPE, "A line of the filter file names no event type."},
        {MSG_BAD_EXCLUDE, "Channels to exclude are 1 to 16."},
        {MSG_LESS_TRACKS, "The file ended before all the tracks the header line counts."},
        {MSG_LESS_TEXT_DATA, "An event line came before the event's data was complete."},
        {MSG_LESS_BYTES, "The file ended inside an event's data."},
        {MSG_LESS_SYSEX_DATA, "An event line came before the system-exclusive data was complete."},
        {MSG_SYSEX_OVER_127, "Only the last byte of system-exclusive data may be above 0x7F."},
        {MSG_UNDEFINED_TYPE, "The text between the first two \"|\" of an event line names no event type."},
        {MSG_MISSING_TYPE, "An event line needs its type between two \"|\"."},
        {MSG_NO_END_OF_TRACK, "Every track ends with an \"End of track\" line."},
        {MSG_TIME_ORDER, "Event times must not go back, and must not fall before the start of the track."},
        {MSG_TIME_EXCEEDS_SIG, "The beat or tick lies outside the measure of the time signature in force."},
        {MSG_TRANSPOSED_RANGE, "Transposing moved a note outside the MIDI notes."},
        {MSG_PITCH_RANGE, "The pitch is no note name, or lies outside the MIDI notes."},
        {MSG_PGM_NAME_UNKNOWN, "The chosen instrument has no program of this name in the channel's bank."},
        {MSG_CTL_NAME_UNKNOWN, "No controller has this name; give the controller's number instead."},
        {MSG_BAD_TIMESIG, "A time signature needs a numerator from 1 and a denominator that is a power of two from "
                          "2, giving whole ticks per beat."},
        {MSG_BAD_KEYSIG, "A key is one of Cb Gb Db Ab Eb Bb F C G D A E B F# C#."},
        {MSG_CANT_READ_TEXT, "The text file cannot be read."},
        {MSG_UNKNOWN_MTHD_FIELD, "The header line holds a field other than Format, # of Tracks and Division."},
        {MSG_UNKNOWN_TRACK_FIELD, "A track header line holds an option other than chan, vol, transpose, time, map, "
                                  "filter and exclude."},
        {MSG_UNKNOWN_CHUNK_FIELD, "An Unknown Chunk line holds a field other than ID and len."},
        {MSG_EMPTY_UNKNOWN_CHUNK, "An Unknown Chunk of length 0 was written."},
        {MSG_UNWRITTEN_TRACK, "There are more tracks than the header line counts; the rest were not written."},
        {MSG_VOLUME_CLIPPED, "The track's volume made a velocity above 127; 127 was written."},
        {MSG_EXTRA_NOTE_OFF, "A note-off found no sounding note to end and was left out."},
        {MSG_STUCK_NOTES, "Some notes were never turned off in the track; they are listed by channel."},
        {MSG_STUCK_MUTED, "Notes still sounding at the end of the track were ended there."},
        {MSG_UNKNOWN_EVENT_FIELD, "An event line holds a field its type does not take; it was skipped."},
        {MSG_BAD_SAVE, "The settings could not be written to the settings store."},
        {MSG_SAME_FILE, "The file to write has the name of the file being read; rename the file so that its "
                        "extension fits its content (\".mid\" or \".txt\")."},
        {MSG_BAD_CHANNEL, "MIDI channels are 1 to 16 (a \"Chan #\" event counts 0 to 15)."},
        {MSG_BAD_VALUE, "A value does not fit its event, for example a program outside 1 to 128, a bend outside "
                        "-8192 to 8191, a tempo of 0, or a byte above 255."},
        {MSG_EXTRA_DATA, "A data line holds more values than len= leaves room for."},
        {MSG_TIME_TOO_LARGE, "A MIDI file counts at most 268435455 ticks."},
        {MSG_CHUNK_ID, "Chunks named MThd or MTrk are the file's header and tracks; an Unknown Chunk needs "
                       "another four-character ID."},
        {MSG_VALUE_MOD128, "Velocities, pressures and controller values are 0 to 127; a larger value was taken "
                           "modulo 128."},
    };
    return t;
}

} // namespace

// Turns a program path into a button caption: the folder goes, then the last extension, and "&"
// makes the first letter the shortcut. "/opt/bin/edit.sh" gives "&edit", and
// "C:\Tools\my.editor.exe" gives "&my.editor".
std::string EditorCaption(const std::string &editor)
{
    std::string name = editor;
    // Both separators count on every platform, so a path with backslashes is shortened even where
    // "/" is the usual one.
    const size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos)
        name.erase(0, sep + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is part of the name, not the start of an extension: ".edit" stays whole
    // instead of becoming an empty caption.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return "&" + name;
}

// ================================================================== help
TScorvexHelp::TScorvexHelp() : TForm(nullptr, "ScorvexHelp"), TopicList(this), Text(this)
{
    // The topic list starts empty; ShowTopic fills it, so that call must come before the window is
    // shown.
    setCaption("Scorvex Help");
    setClientWidth(560);
    setClientHeight(360);
    place(TopicList, 8, 8, 200, 344);
    place(Text, 216, 8, 336, 344);
    Text.setReadOnly(true);
    Text.setWordWrap(true);
    // A row is turned into a topic through listed_, which holds the topic numbers in the order of
    // the rows. The bounds test covers a click with no row selected.
    TopicList.OnClick = [this](TObject *) {
        const int i = TopicList.ItemIndex();
        if (i >= 0 && size_t(i) < listed_.size()) {
            topic_ = listed_[size_t(i)];
            Text.setText(TopicText(topic_));
        }
    };
}

// Gathers the topics of the controls, of the event types that have a box, and of the messages, in
// ascending order of their numbers. TopicTitle and TopicText look in the same three places, so a
// topic source added here has to be added there too.
std::vector<int> TScorvexHelp::Topics()
{
    std::vector<int> t;
    for (const auto &[id, e] : controlHelp())
        t.push_back(id);
    for (int n = 0; n < COUNTED_TYPES; ++n)
        if (hasBox(n))
            t.push_back(ID_TYPEBOX0 + n);
    for (const auto &[id, e] : messageHelp())
        t.push_back(id);
    std::sort(t.begin(), t.end());
    return t;
}

// An empty result means that there is no such topic; ShowTopic relies on this to recognise unknown
// numbers.
std::string TScorvexHelp::TopicTitle(int topic)
{
    if (topic == HELP_CONTENTS)
        return "Contents";
    if (topic == HELP_INDEX)
        return "Index";
    if (auto it = controlHelp().find(topic); it != controlHelp().end())
        return it->second.title;
    // A type box topic is ID_TYPEBOX0 plus the type's number, so subtracting the base gives the
    // index into EventTypeNames. The range test must come before hasBox and the array access,
    // since any number may be passed in.
    if (topic >= ID_TYPEBOX0 && topic < ID_TYPEBOX0 + COUNTED_TYPES && hasBox(topic - ID_TYPEBOX0))
        return "Include " + std::string(EventTypeNames[size_t(topic - ID_TYPEBOX0)]);
    if (messageHelp().count(topic))
        return MessageText(topic);
    return {};
}

// Looks the topic up in the same order as TopicTitle, so that title and text always belong
// together; change the order in both or in neither.
std::string TScorvexHelp::TopicText(int topic)
{
    if (topic == HELP_CONTENTS || topic == HELP_INDEX)
        return "Scorvex turns a standard MIDI file into a text file of MIDI events that any editor can change, "
               "and such a text file back into a MIDI file. Choose a topic from the list.";
    if (auto it = controlHelp().find(topic); it != controlHelp().end())
        return it->second.text;
    if (topic >= ID_TYPEBOX0 && topic < ID_TYPEBOX0 + COUNTED_TYPES && hasBox(topic - ID_TYPEBOX0)) {
        const int n = topic - ID_TYPEBOX0;
        std::string t = "When checked, \"" + std::string(EventTypeNames[size_t(n)]) + "\" events are written to the text file.";
        // The three types without a box of their own are not left unexplained: these additions
        // mention them, and packeted system-exclusive messages, under the box of a related type.
        if (n == EV_ONNOTE)
            t += " Note-ons with velocity 0 are \"(Off) Note\" events and are always written.";
        if (n == EV_SYSEX)
            t += " This box also covers system-exclusive messages sent in packets.";
        if (n == EV_DEVICENAME)
            t += " \"Port #\" events are written as the name of that MIDI output device.";
        return t;
    }
    // A message topic repeats the full message first, then a blank line and the explanation,
    // because the list beside it may be too narrow for the whole title.
    if (auto it = messageHelp().find(topic); it != messageHelp().end())
        return MessageText(topic) + "\n\n" + it->second;
    return {};
}

// Refills the list and listed_ together. They must keep the same order, since both the click
// handler and ShowTopic use a position in one as a position in the other.
void TScorvexHelp::listTopics(bool byName)
{
    listed_ = Topics();
    // Topics arrive sorted by number, and the stable sort keeps that order among equal titles, so
    // the index looks the same each time it is opened.
    if (byName)
        std::stable_sort(listed_.begin(), listed_.end(),
                         [](int a, int b) { return TopicTitle(a) < TopicTitle(b); });
    // The update bracket holds back repainting while the rows are replaced one by one.
    TopicList.Items().BeginUpdate();
    TopicList.Items().Clear();
    for (int t : listed_)
        TopicList.Items().Add(TopicTitle(t));
    TopicList.Items().EndUpdate();
}

// Rebuilds the list for the wanted topic and shows its text. The index is ordered by title, every
// other topic by number, so going from the index to a topic by F1 also changes the order of the
// rows.
void TScorvexHelp::ShowTopic(int topic)
{
    // A number without help, such as an error that messageHelp does not explain, falls back to the
    // contents instead of showing an empty page.
    if (topic != HELP_INDEX && TopicTitle(topic).empty())
        topic = HELP_CONTENTS;
    listTopics(topic == HELP_INDEX);
    topic_ = topic;
    const auto it = std::find(listed_.begin(), listed_.end(), topic);
    // A topic that is not among the rows clears the selection (-1), while its text is still shown.
    TopicList.setItemIndex(it == listed_.end() ? -1 : int(it - listed_.begin()));
    Text.setText(TopicText(topic));
}

// ================================================================== small dialogs
TErrorDialog::TErrorDialog(const std::string &text, int helpTopic, std::function<void(int)> help)
    : TForm(nullptr, "ErrorDialog"), Message(this), OkButton(this), HelpButton(this)
{
    setCaption("Scorvexdesk -- Error");
    // Automatic sizing is off so that the label keeps its 336 by 52 area, within which a long
    // message wraps.
    Message.setAutoSize(false);
    Message.setWordWrap(true);
    place(Message, 12, 12, 336, 52, text);
    place(OkButton, 92, 72, 80, 25, "OK");
    OkButton.setModalResult(mrOk);
    OkButton.setDefault(true);
    place(HelpButton, 188, 72, 80, 25, "&Help");
    // The button has no modal result, so the error stays open while help is shown. The topic and
    // the callback are captured by value, and an empty callback makes the button do nothing.
    HelpButton.OnClick = [helpTopic, help](TObject *) {
        if (help)
            help(helpTopic);
    };
    fixedSize(*this, 360, 108);
}

// Asks for an environment name, starting with the current one. The box limits only the length;
// which characters are allowed is checked by SaveClick after Ok.
TSaveEnvDialog::TSaveEnvDialog(const std::string &current)
    : TForm(nullptr, "SaveEnvironment"), Prompt(this), Name(this), OkButton(this)
{
    setCaption("Save Environment");
    place(Prompt, 12, 15, 80, 17, "Environment:");
    place(Name, 96, 12, 48, 21);
    Name.setMaxLength(3);
    Name.setText(current);
    place(OkButton, 160, 10, 64, 25, "Ok");
    OkButton.setModalResult(mrOk);
    OkButton.setDefault(true);
    fixedSize(*this, 236, 46);
}

// Lists the saved environments for loading or deleting. Ok only closes the dialog: LoadClick then
// reads the selected row and does the loading. The settings store is held by reference and must
// outlive the dialog.
TLoadEnvDialog::TLoadEnvDialog(ScorvexSettings &settings, const std::string &current)
    : TForm(nullptr, "LoadEnvironment"), Names(this), OkButton(this), DeleteButton(this), settings_(settings)
{
    setCaption("Load Environment");
    place(Names, 12, 12, 120, 150);
    place(OkButton, 144, 12, 72, 25, "Ok");
    OkButton.setModalResult(mrOk);
    OkButton.setDefault(true);
    place(DeleteButton, 144, 44, 72, 25, "&Delete");
    DeleteButton.OnClick = [this](TObject *) {
        const int i = Names.ItemIndex();
        if (i < 0)
            return;
        // The environment is removed at once, not when the dialog closes. The list is then
        // refilled with no selection, so pressing Ok straight after a deletion loads nothing.
        settings_.Remove(Names.Items()[i]);
        Refill({});
    };
    Refill(current);
    fixedSize(*this, 228, 174);
}

// Reads the names from the store again and selects the given one. An empty name, or one that is no
// longer in the list, leaves no row selected.
void TLoadEnvDialog::Refill(const std::string &select)
{
    Names.Items().Clear();
    for (const std::string &n : settings_.List())
        Names.Items().Add(n);
    Names.setItemIndex(select.empty() ? -1 : Names.Items().IndexOf(select));
}

TAboutBox::TAboutBox(const std::string &title)
    : TForm(nullptr, "AboutBox"), Icon(this), Product(this), Version(this), Copyright(this), NamesVersion(this),
      FileLibVersion(this), OkButton(this)
{
    setCaption(title);
    // The icon is a character, a pair of beamed notes, drawn as text in a larger font, so no image
    // file is needed.
    place(Icon, 12, 12, 32, 32, "\u266B");
    Icon.Font().setSize(20);
    place(Product, 56, 12, 240, 17, "Scorvex");
    place(Version, 56, 32, 240, 17, std::string("Version: ") + ProductVersion);
    place(Copyright, 56, 52, 260, 17, CopyrightLine);
    place(NamesVersion, 56, 76, 240, 17, "Parvel DLL Version: " + std::to_string(unsigned(MidiGenVersion())));
    place(FileLibVersion, 56, 96, 240, 17, "Trellon DLL Version: " + std::to_string(unsigned(TrellonVersion())));
    place(OkButton, 120, 124, 80, 25, "OK");
    OkButton.setModalResult(mrOk);
    OkButton.setDefault(true);
    fixedSize(*this, 320, 160);
}

// ================================================================== the main dialog
TScorvexDesk::TScorvexDesk(ConvOptions &opts, ScorvexSettings &settings)
    : TForm(nullptr, "Scorvexdesk"), MakeText(this), MakeMidi(this), EditorButton(this), SummaryBox(this),
      OffBox(this), MuteBox(this), PgmNameBox(this), TabLabel(this), TabEdit(this), TabUpDown(this),
      InstLabel(this), InstList(this), BeginLabel(this), BeginEdit(this), EndLabel(this), EndEdit(this),
      TypeGroup(this), Messages(this), MainMenu(this), FileMenu(MainMenu.Items()), SaveItem(&FileMenu),
      LoadItem(&FileMenu), OptionsMenu(MainMenu.Items()), NoWarnItem(&OptionsMenu), SetEditorItem(&OptionsMenu),
      HelpMenu(MainMenu.Items()), ContentsItem(&HelpMenu), IndexItem(&HelpMenu), AboutItem(&HelpMenu), opts_(opts),
      settings_(settings)
{
    setCaption("Scorvexdesk");
    // The way an editor is started is held in a member that can be replaced, which is why
    // EditorClick first tests whether it is set. The program runs detached, so it stays open when
    // this window is closed; the result tells only whether it could be started.
    StartProgram = [](const std::string &program, const std::vector<std::string> &args) {
        QStringList a;
        for (const std::string &s : args)
            a << QString::fromStdString(s);
        return QProcess::startDetached(QString::fromStdString(program), a);
    };

    place(MakeText, 10, 10, 100, 25, "Make &Text");
    MakeText.setDefault(true);
    MakeText.setTag(ID_MAKETEXT);
    MakeText.OnClick = [this](TObject *s) { MakeTextClick(s); };
    place(MakeMidi, 120, 10, 100, 25, "Make &MIDI");
    MakeMidi.setTag(ID_MAKEMIDI);
    MakeMidi.OnClick = [this](TObject *s) { MakeMidiClick(s); };
    // No caption is given here; FillControls derives it from the chosen editor at the end of this
    // constructor.
    place(EditorButton, 230, 10, 130, 25);
    EditorButton.setTag(ID_EDITOR);
    EditorButton.OnClick = [this](TObject *s) { EditorClick(s); };

    // One row per option box; the boxes are stacked 22 apart from 45 down, which puts the fourth
    // at 111. The settings bit of each box is not in this table but in optionBoxes, so a new box
    // needs an entry in both.
    struct Opt {
        TCheckBox *box;
        const char *caption;
        int id;
    } options[] = {{&SummaryBox, "&Summary", ID_SUMMARY},
                   {&OffBox, "&Off -> (Off)", ID_OFFTOON},
                   {&MuteBox, "M&ute Stuck", ID_MUTESTUCK},
                   {&PgmNameBox, "Add \"Pgm Name\"", ID_PGMNAME}};
    int y = 45;
    for (const Opt &o : options) {
        place(*o.box, 10, y, 150, 20, o.caption);
        o.box->setTag(o.id);
        o.box->OnClick = [this](TObject *s) { OptionClick(s); };
        y += 22;
    }

    place(TabLabel, 176, 48, 96, 17, "Tab &Width:");
    place(TabEdit, 276, 45, 30, 21);
    TabEdit.setMaxLength(2);
    TabEdit.setTag(ID_TABWIDTH);
    place(TabUpDown, 307, 45, 16, 21);
    TabUpDown.setMin(0);
    TabUpDown.setMax(16);
    TabUpDown.setAssociate(&TabEdit);
    TabUpDown.setTag(ID_TABUPDOWN);
    // Pressing an arrow does not pass through the exit handler of the edit box, so the new width
    // is put into the settings here. TabExit ignores its argument.
    TabUpDown.OnClick = [this](TObject *, TUDBtnType) { TabExit(nullptr); };

    place(InstLabel, 176, 75, 96, 17, "&Instrument:");
    place(InstList, 276, 72, 184, 21);
    InstList.setStyle(csDropDownList);
    // The list sorts its own rows, so a row number says nothing about the instrument's number; the
    // code goes through the name in both directions.
    InstList.setSorted(true);
    InstList.setTag(ID_INSTRUMENT);
    InstList.OnSelect = [this](TObject *s) { InstrumentSelect(s); };

    place(BeginLabel, 176, 102, 96, 17, "Begin Measure:");
    place(BeginEdit, 276, 99, 60, 21);
    BeginEdit.setTag(ID_BEGIN);
    place(EndLabel, 176, 126, 96, 17, "End Measure:");
    place(EndEdit, 276, 123, 60, 21);
    EndEdit.setTag(ID_END);
    for (TEdit *e : {&TabEdit, &BeginEdit, &EndEdit}) {
        // The three boxes share one handler, which records the box being edited and stores its
        // value when it is left. The pointer is captured by value because the loop variable is
        // gone by the time the events come.
        e->OnEnter = [this, e](TObject *) { editing(e, true); };
        e->OnExit = [this, e](TObject *) { editing(e, false); };
    }

    place(TypeGroup, 10, 152, 450, 200, "Include in Text file");
    // k counts the boxes placed and n the event types. Types without a box advance only n, so they
    // leave no gap in the grid.
    int k = 0;
    for (int n = 0; n < COUNTED_TYPES; ++n) {
        if (!hasBox(n))
            continue;
        auto box = std::make_unique<TCheckBox>(&TypeGroup);
        // Nine boxes to a column: the eleventh box (k = 10) lands in column 1, row 1, at 155, 39.
        // Three columns fill the group's width of 450, so more than 27 boxes would need a new
        // layout.
        place(*box, 10 + (k / 9) * 145, 20 + (k % 9) * 19, 140, 18, std::string(EventTypeNames[size_t(n)]));
        box->setTag(ID_TYPEBOX0 + n);
        box->OnClick = [this](TObject *s) { TypeClick(s); };
        // The slot is the type's number, not the box's place in the grid. Slots of types without a
        // box stay null, and the loops over TypeBox test for that.
        typeBoxes_[size_t(n)] = std::move(box);
        ++k;
    }

    place(Messages, 10, 362, 450, 130);
    Messages.setTag(ID_MESSAGES);

    FileMenu.setCaption("&File");
    SaveItem.setCaption("&Save Settings...");
    SaveItem.setTag(ID_MENU_SAVE);
    SaveItem.OnClick = [this](TObject *s) { SaveClick(s); };
    LoadItem.setCaption("&Load Settings...");
    LoadItem.setTag(ID_MENU_LOAD);
    LoadItem.OnClick = [this](TObject *s) { LoadClick(s); };
    OptionsMenu.setCaption("&Options");
    NoWarnItem.setCaption("No &Warnings");
    NoWarnItem.setTag(ID_MENU_NOWARN);
    NoWarnItem.OnClick = [this](TObject *s) { NoWarningsClick(s); };
    SetEditorItem.setCaption("Set &Editor...");
    SetEditorItem.setTag(ID_MENU_EDITOR);
    SetEditorItem.OnClick = [this](TObject *s) { SetEditorClick(s); };
    HelpMenu.setCaption("&Help");
    ContentsItem.setCaption("&Contents");
    ContentsItem.setTag(ID_MENU_CONTENTS);
    ContentsItem.OnClick = [this](TObject *) { OpenHelp(HELP_CONTENTS); };
    IndexItem.setCaption("&Index");
    IndexItem.setTag(ID_MENU_INDEX);
    IndexItem.OnClick = [this](TObject *) { OpenHelp(HELP_INDEX); };
    AboutItem.setCaption("&About");
    AboutItem.setTag(ID_MENU_ABOUT);
    AboutItem.OnClick = [this](TObject *) {
        TAboutBox box(Caption());
        box.ShowModal();
    };

    // With key preview the form sees a key before the focused control does, which is what lets F1
    // and the digit keys work wherever the focus is.
    setKeyPreview(true);
    OnKeyDown = [this](TObject *s, uint16_t &key, TShiftState shift) { FormKeyDown(s, key, shift); };

    fixedSize(*this, 470, 502);
    // An editor is settled before FillControls runs, because the button's caption comes from it.
    // FillControls itself comes last, as it touches nearly every control made above.
    if (opts_.Editor.empty())
        opts_.Editor = DefaultEditor();
    FillControls();
}

TScorvexDesk::~TScorvexDesk()
{
    // The type boxes go before their group box.
    for (auto &b : typeBoxes_)
        b.reset();
}

// Copies the settings into the controls. It is used at the start, after an environment is loaded,
// after the warnings option is switched, and when an instrument cannot be found. It can also
// change the settings: an instrument missing from the names is replaced by the first one listed.
void TScorvexDesk::FillControls()
{
    // Setting a check box from code may raise its click event. While this flag is set, OptionClick
    // and TypeClick return at once, so a half-filled dialog is not written back into the settings.
    filling_ = true;
    for (int n = 0; n < COUNTED_TYPES; ++n)
        if (TCheckBox *b = TypeBox(n))
            b->setChecked((opts_.EventMask >> n) & 1u);
    for (const OptionBox &o : optionBoxes())
        o.Box->setChecked(opts_.Options & o.Bit);

    {
        // The lock is held over both the enumeration and the lookups by name and number, so they
        // all see the same set of names. The block ends it before the remaining controls are
        // filled.
        const NamesLock lock(-2);
        InstList.Items().Clear();
        unsigned state = 0;
        std::string name;
        // state carries the position from one call to the next and starts at 0; INSTRUMENT_NONE
        // ends the enumeration.
        for (unsigned n = MidiNextInstrument(state, &name); n != INSTRUMENT_NONE; n = MidiNextInstrument(state, &name))
            InstList.Items().Add(name);
        int index = -1;
        if (opts_.Instrument != NO_INSTRUMENT)
            index = InstList.Items().IndexOf(MidiGetInstrumentName(opts_.Instrument));
        // With no instrument chosen, or one whose name is not in the list, the first row is taken,
        // which is the first by name since the list is sorted. An empty list keeps the setting as
        // it is and selects nothing.
        if (index < 0 && InstList.Items().Count() > 0) {
            index = 0;
            const unsigned first = MidiGetInstrumentNum(InstList.Items()[0]);
            // Instrument numbers are stored in a byte, and only 0 to 254 are accepted; anything
            // higher is treated as no instrument.
            opts_.Instrument = first > 254 ? NO_INSTRUMENT : uint8_t(first);
        }
        InstList.setItemIndex(index);
    }

    TabEdit.setText(std::to_string(opts_.TabWidth));
    TabUpDown.setPosition(opts_.TabWidth);
    // The begin measure is stored counting from 0 but shown counting from 1, so a stored 4 appears
    // as 5. The end measure is stored just as it is shown.
    BeginEdit.setText(std::to_string(unsigned(opts_.BeginMeasure) + 1));
    EndEdit.setText(std::to_string(opts_.EndMeasure));
    EditorButton.setCaption(EditorCaption(opts_.Editor));
    NoWarnItem.setChecked(opts_.Options & OPT_NOWARNINGS);
    filling_ = false;
}

// Runs one conversion with the present settings and fills the message list as the messages arrive.
// Returns 0 or the error number, which also serves as the help topic of the error dialog.
int TScorvexDesk::Convert(Direction dir, const std::string &path)
{
    Messages.Items().Clear();
    std::string last;
    const int rc = RunConversion(
        dir, path, opts_, [this](const std::string &m) { Messages.Items().Add(m); }, &last);
    // Scrolls to the end, where the line telling success or failure stands.
    if (Messages.Items().Count() > 0)
        Messages.setTopIndex(Messages.Items().Count() - 1);
    if (rc)
        showError(last, rc);
    return rc;
}

void TScorvexDesk::showError(const std::string &text, int number)
{
    TErrorDialog dlg(text, number, [this](int topic) { OpenHelp(topic); });
    dlg.ShowModal();
}

// Cancelling the file dialog ends here, so the messages of the previous conversion stay in view.
void TScorvexDesk::pickAndConvert(Direction dir, const FileDialogSpec &spec)
{
    std::string path;
    if (dialogs().OpenFile(spec, path))
        Convert(dir, path);
}

void TScorvexDesk::MakeTextClick(TObject *)
{
    FileDialogSpec spec;
    spec.title = "MIDI file to convert to text:";
    spec.filter = "MIDI files (*.mid)|*.mid|All files (*.*)|*.*";
    spec.defaultExt = "mid";
    pickAndConvert(Direction::ToText, spec);
}

void TScorvexDesk::MakeMidiClick(TObject *)
{
    FileDialogSpec spec;
    spec.title = "Text file to convert to MIDI:";
    spec.filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
    spec.defaultExt = "txt";
    pickAndConvert(Direction::ToMidi, spec);
}

void TScorvexDesk::EditorClick(TObject *)
{
    if (!StartProgram || opts_.Editor.empty())
        return;
    // With no text file remembered the editor opens empty. A remembered file that has since been
    // moved or deleted starts nothing, as an editor given that name might create a new file.
    bool started = false;
    if (opts_.LastTextFile.empty())
        started = StartProgram(opts_.Editor, {});
    else if (QFileInfo(QString::fromStdString(opts_.LastTextFile)).isFile())
        // The file's name is handed over as one argument, never through a shell.
        started = StartProgram(opts_.Editor, {opts_.LastTextFile});
    else
        return;
    // An editor that is not installed (or cannot run) is named, so the user knows to pick
    // another with "Set Editor...".
    if (!started)
        MessageDlg("Can't start the editor \"" + opts_.Editor + "\". Choose one with \"Set Editor...\" in the Options menu.",
                   mtError, mbOK);
}

// The one place that ties a check box to its settings bit. FillControls reads it to set the boxes
// and OptionClick to store a change, so the two cannot disagree.
std::array<TScorvexDesk::OptionBox, 4> TScorvexDesk::optionBoxes()
{
    return {{{&SummaryBox, OPT_SUMMARY}, {&OffBox, OPT_OFFTOON}, {&MuteBox, OPT_MUTESTUCK}, {&PgmNameBox, OPT_PGMNAME}}};
}

void TScorvexDesk::OptionClick(TObject *Sender)
{
    if (filling_)
        return;
    auto *box = dynamic_cast<TCheckBox *>(Sender);
    if (!box)
        return;
    // A box that is not in the table leaves bit at 0, and then neither setting nor clearing
    // changes the options. The casts are needed because the operators widen the byte to int.
    uint8_t bit = 0;
    for (const OptionBox &o : optionBoxes())
        if (o.Box == box)
            bit = o.Bit;
    opts_.Options = box->Checked() ? uint8_t(opts_.Options | bit) : uint8_t(opts_.Options & ~bit);
}

// Bit n of the event mask belongs to event type n, as in FillControls. Bits of types without a box
// are never touched here and keep the value they were loaded with.
void TScorvexDesk::TypeClick(TObject *Sender)
{
    if (filling_)
        return;
    for (int n = 0; n < COUNTED_TYPES; ++n) {
        TCheckBox *b = TypeBox(n);
        if (b && b == Sender) {
            if (b->Checked())
                opts_.EventMask |= 1u << n;
            else
                opts_.EventMask &= ~(1u << n);
        }
    }
}

// Tracks which edit box has the focus, and stores a box's value when it is left. While editing_ is
// set, FormKeyDown leaves digits to the box.
void TScorvexDesk::editing(TEdit *e, bool on)
{
    if (on) {
        editing_ = e;
        return;
    }
    // Cleared only if it still names this box, so if the next box reports its entry before this
    // one reports its exit, the newer mark survives.
    if (editing_ == e)
        editing_ = nullptr;
    if (e == &TabEdit)
        TabExit(e);
    else if (e == &BeginEdit)
        BeginExit(e);
    else
        EndExit(e);
}

void TScorvexDesk::TabExit(TObject *)
{
    // Blank or non-numeric text becomes -1 and so takes the same path as a number out of range: 12
    // is kept, while 17, "x" and an empty box all give 0.
    const int v = StrToIntDef(Trim(TabEdit.Text()), -1);
    if (v < 0 || v > 16) {
        TabEdit.setText("0");
        opts_.TabWidth = 0;
    } else {
        opts_.TabWidth = uint8_t(v);
    }
    // Brings the arrows in line with a typed width, so that the next step starts from it.
    TabUpDown.setPosition(opts_.TabWidth);
}

// Stores the first measure as typed minus 1. Text that is no positive number becomes 1, and the
// limit of 65534 leaves room for an end measure above it: 70000 becomes 65534, is stored as 65533,
// and the lowest end measure is then 65535, which still fits in 16 bits.
void TScorvexDesk::BeginExit(TObject *)
{
    int v = StrToIntDef(Trim(BeginEdit.Text()), 0);
    if (v <= 0) {
        v = 1;
        BeginEdit.setText("1");
    } else if (v > 65534) {
        v = 65534;
        BeginEdit.setText("65534");
    }
    opts_.BeginMeasure = uint16_t(v - 1);
    // Raising the begin measure can overtake the end measure, so the pair is checked again after
    // either one changes.
    fixEndMeasure();
}

void TScorvexDesk::EndExit(TObject *)
{
    int v = StrToIntDef(Trim(EndEdit.Text()), 0);
    // Blank text, 0 and anything outside 1 to 65535 all mean "to the end". The box is rewritten
    // below, so the user sees the value that was really stored.
    if (v <= 0 || v > 65535)
        v = NO_END_MEASURE;
    opts_.EndMeasure = uint16_t(v);
    EndEdit.setText(std::to_string(v));
    fixEndMeasure();
}

void TScorvexDesk::fixEndMeasure()
{
    // The End Measure stays above the Begin Measure (stored as measure - 1).
    if (opts_.EndMeasure != NO_END_MEASURE && opts_.EndMeasure <= opts_.BeginMeasure + 1) {
        // The end is the first measure not written, so it has to be at least one above the begin
        // measure as shown. With begin 5 (stored as 4), an end of 5 or less becomes 6, which
        // writes just measure 5.
        opts_.EndMeasure = uint16_t(opts_.BeginMeasure + 2);
        EndEdit.setText(std::to_string(opts_.EndMeasure));
    }
}

void TScorvexDesk::InstrumentSelect(TObject *)
{
    // The lookup sits in its own function so that the names lock is released before FillControls
    // below takes one itself.
    const unsigned n = [this] {
        const NamesLock lock(-2);
        return MidiGetInstrumentNum(InstList.Text());
    }();
    if (n > 254) {
        opts_.Instrument = NO_INSTRUMENT;
        // The selected name is no longer known, so the list is built again and FillControls picks
        // an instrument that is in it.
        FillControls();
        return;
    }
    opts_.Instrument = uint8_t(n);
}

void TScorvexDesk::SaveClick(TObject *)
{
    TSaveEnvDialog dlg(opts_.EnvName);
    if (dlg.ShowModal() != mrOk)
        return;
    // Trimmed before the check, so a blank typed by accident around the name does not make it
    // invalid.
    const std::string name = Trim(dlg.Name.Text());
    if (!ScorvexSettings::ValidName(name)) {
        MessageDlg("An environment's name is 1 to 3 letters or digits.", mtError, mbOK);
        return;
    }
    opts_.EnvName = name;
    if (!settings_.Save(name, opts_))
        showError(MessageText(MSG_BAD_SAVE), MSG_BAD_SAVE);
}

void TScorvexDesk::LoadClick(TObject *)
{
    TLoadEnvDialog dlg(settings_, opts_.EnvName);
    if (dlg.ShowModal() != mrOk)
        return;
    // Ok without a selected row, for example after a deletion, changes nothing.
    const int i = dlg.Names.ItemIndex();
    if (i >= 0)
        LoadEnvironment(dlg.Names.Items()[i]);
}

// Shared by the load dialog and the digit keys. When the store cannot load the name, the method
// leaves the current name and the controls as they were.
void TScorvexDesk::LoadEnvironment(const std::string &name)
{
    if (!settings_.Load(name, opts_))
        return;
    opts_.EnvName = name;
    // An environment may hold no editor; the default then fills in, as at the start.
    if (opts_.Editor.empty())
        opts_.Editor = DefaultEditor();
    FillControls();
}

void TScorvexDesk::NoWarningsClick(TObject *)
{
    // Flips only this one bit. The tick on the menu item is not switched by the click handler but
    // follows from the bit in FillControls.
    opts_.Options ^= OPT_NOWARNINGS;
    FillControls();
}

void TScorvexDesk::SetEditorClick(TObject *)
{
    FileDialogSpec spec;
    spec.title = "Pick the program to run:";
    spec.filter = "Executabes (*.exe)|*.exe|Batch Files (*.bat)|*.bat|All files (*.*)|*.*";
    spec.defaultExt = "exe";
#ifndef _WIN32
    // Filter numbers count from 1, so 3 is "All files".
    spec.filterIndex = 3;   // programs here have no ".exe"
#endif
    std::string path;
    if (!dialogs().OpenFile(spec, path))
        return;
    // Takes effect for this session at once; it is kept beyond that only when the settings are
    // saved.
    opts_.Editor = path;
    EditorButton.setCaption(EditorCaption(opts_.Editor));
}

// One help window is made on first use and kept, so asking for another topic changes the window
// already open instead of adding a second one.
void TScorvexDesk::OpenHelp(int topic)
{
    if (!help_)
        help_ = std::make_unique<TScorvexHelp>();
    help_->ShowTopic(topic);
    help_->Show();
}

void TScorvexDesk::FormKeyDown(TObject *, uint16_t &Key, TShiftState Shift)
{
    if (Shift.has(ssCtrl) || Shift.has(ssAlt))
        return;
    if (Key == VK_F1) {
        TControl *c = ActiveControl();
        // The tag of the focused control is its help topic: with the focus in the tab width box,
        // F1 opens "Tab Width". A tag of 0 means none was set and leads to the contents.
        OpenHelp(c && c->Tag() ? c->Tag() : HELP_CONTENTS);
        // A key set to 0 counts as handled and does not reach the focused control.
        Key = 0;
        return;
    }
    // Digits of the main row and of the number pad give the same value, so both "5" keys load
    // environment "5".
    int digit = -1;
    if (Key >= '0' && Key <= '9')
        digit = Key - '0';
    else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        digit = Key - VK_NUMPAD0;
    // Digits typed into the three edit boxes are theirs.
    if (digit < 0 || editing_)
        return;
    // The key is used up even when there is no environment of that name, in which case the
    // settings stay as they are.
    LoadEnvironment(std::to_string(digit));
    Key = 0;
}

} // namespace scorvex
