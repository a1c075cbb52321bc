// The File menu and the players' file buttons over song files, with scripted dialogs.
#include <gtest/gtest.h>

#include "files.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "arps/Arp.h"
#include "common/ProgramFixture.h"
#include "generator/Unit2.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"
#include "songfile/SavingUnit.h"
#include "songfile/SongFile.h"

namespace {

// Times, notes, channels, on flags and velocities of a list, in order.
std::vector<std::array<int, 5>> events(midifpointer head)
{
    // The walk stops at the node without a link, so the end node is left out and a null or fresh
    // list gives an empty vector. A row is five plain ints: {12, 60, 1, 0, 0} is note 60 going off
    // on channel 1 at time 12 with velocity 0.
    std::vector<std::array<int, 5>> r;
    for (midifpointer n = head; n && n->link; n = n->link)
        r.push_back({n->miditime, n->midinum, n->midichan, n->midion ? 1 : 0, n->vol});
    return r;
}

midiftype ev(int32_t time, int num, int chan, bool on, int vol)
{
    midiftype v;
    v.miditime = time;
    v.midinum = static_cast<int16_t>(num);
    v.midichan = static_cast<uint8_t>(chan);
    v.midion = on;
    v.vol = static_cast<int16_t>(vol);
    return v;
}

// Every slot of both players back to empty, Player 1's slot 1 aside.
void clearSlots()
{
    midiplayer->resetslots();
    for (int n = 2; n <= 73; ++n)
        midiplayer->loopnums[n] = 0;
    Tzmidiplayer &z = *zmidiplayer;
    for (int t = 1; t <= 73; ++t) {
        p2slotrec &s = z.slotrecs[t];
        // A list that mainst still points at is handed to z.retired instead of being freed,
        // because freeing it here would leave mainst dangling.
        if (s.st && s.st != mainst)
            freelist(s.st);
        else if (s.st)
            z.retired.push_back(s.st);
        // Resetting the record drops its pointer to the list, so this has to come after the list
        // was freed or retired.
        s = p2slotrec{};
        z.loopnums[t] = 0;
    }
    midiplayer->loopnumarp = z.loopnumarp = -1;
}

// Flag, loop length, list head and events of every slot of both players.
struct SlotState {
    bool saved;
    int length;
    // Compared as an address, so a list replaced by an equal copy counts as a change, while evs
    // catches an edit made inside the same list.
    midifpointer head;
    std::vector<std::array<int, 5>> evs;
    bool operator==(const SlotState &) const = default;
};
std::vector<SlotState> allSlots()
{
    std::vector<SlotState> v;
    // Numbers that isslot rejects are skipped for both players. Each remaining number adds two
    // entries, Player 1's and then Player 2's, so two snapshots line up entry by entry.
    for (int n = 1; n <= 73; ++n) {
        if (!Tmidiplayer::isslot(n))
            continue;
        v.push_back({midiplayer->slotsaved(n), midiplayer->loopnums[n], midiplayer->slothead(n),
                     events(midiplayer->slothead(n))});
        const p2slotrec &z = zmidiplayer->slotrecs[n];
        v.push_back({z.saved, zmidiplayer->loopnums[n], z.st, events(z.st)});
    }
    return v;
}

// A stored slot holding the events, as a finished store leaves it.
void fillP1(int n, std::initializer_list<midiftype> evs, int loop)
{
    // The slot's former head is overwritten without being freed, so call this for a slot that
    // holds no list. The cursor ends on the empty last node, behind the events.
    midifpointer l = newlist();
    for (const midiftype &e : evs)
        appendnode(l, e);
    midiplayer->slothead(n) = l;
    midiplayer->slotcursor(n) = lastnode(l);
    midiplayer->slotsaved(n) = true;
    midiplayer->loopnums[n] = loop;
}
void fillP2(int n, std::initializer_list<midiftype> evs, int loop)
{
    // Does for Player 2 what fillP1 does for Player 1; here list head, cursor and saved flag sit
    // together in one record, while the loop length is kept apart in loopnums.
    midifpointer l = newlist();
    for (const midiftype &e : evs)
        appendnode(l, e);
    zmidiplayer->slotrecs[n] = {l, lastnode(l), true};
    zmidiplayer->loopnums[n] = static_cast<uint16_t>(loop);
}

int shownCount(const ScriptedDialogs &d, const std::string &kind)
{
    // The total covers everything d.shown holds at the time of the call. A test showing that a
    // second save asked nothing therefore expects the count to remain 1, not to be 0.
    int n = 0;
    for (const auto &s : d.shown)
        n += s.kind == kind;
    return n;
}

// Starts each test from one known song: both players' slots emptied, no player path, the File menu
// addressing Player 1, a two-event loop of length 96 in Player 1's slot 1, and input 1 holding
// "Cmaj7" named "verse". Files go into a temporary directory that is removed together with the
// fixture object.
class SongCommands : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        clearSlots();
        Form1->openZplayer = false;
        // A player's caption doubles as the path of its song. Save writes there and asks for a
        // file only when the caption is empty, so a path left by an earlier test would suppress
        // the dialog.
        midiplayer->setCaption("");
        zmidiplayer->setCaption("");
        midiplayer->OpenButtsonly = false;
        Form1->openedorpasted = false;
        // -1 marks a channel without a program; 0 cannot serve for that because it is a program
        // number a song may hold.
        for (int c = 1; c <= 16; ++c) {
            Instrumentform->ar[c] = -1;
            Instrumentform->arin[c] = -1;
        }
        // Player 1's slot 1 holds a short loop.
        freelist(midiplayer->mf12st);
        // Head, cursor, mainst and mainc move to the new list together, as any of them left behind
        // could still address the list just freed.
        midiplayer->mf12st = midiplayer->mf12c = newlist();
        mainst = mainc = midiplayer->mf12st;
        appendnode(midiplayer->mf12st, ev(0, 60, 1, true, 100));
        appendnode(midiplayer->mf12st, ev(12, 60, 1, false, 0));
        midiplayer->loopnums[1] = 96;
        midiplayer->storesaved = true;
        setPage("Cmaj7", "verse");
    }
    void TearDown() override
    {
        clearSlots();
        // Page 1 shown again, as start-up shows it: a save writes the page the spin shows.
        Form1->page->setValue(1);
        Generate->pageUpD->setPosition(1);
        ProgramTest::TearDown();
    }
    void setPage(const std::string &chord, const std::string &name)
    {
        // Boxes 1 to 16 hold the chords and boxes 17 to 32 the names of the same inputs, so input
        // 1 is boxes 1 and 17. The name goes in second because setting a chord text can make the
        // program name the input itself.
        Form1->Edit[1]->setText(chord);
        Form1->Edit[17]->setText(name);
    }
    std::string path(const std::string &name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SongCommands, SaveAsThenSaveWritesThereWithoutAsking)
{
    const std::string p = path("one.sng");
    // Queues the answer for the next file dialog; an empty string stands for a cancelled one.
    dlg->files.push_back(p);
    Form1->SaveAs1Click(nullptr);
    EXPECT_EQ(midiplayer->Caption(), p);
    EXPECT_EQ(Generate->Caption(), p);
    EXPECT_FALSE(SavingForm->Visible());
    songfile::ParseResult r = songfile::parse(readAll(p));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.song.chords[0][0], "Cmaj7");
    EXPECT_EQ(r.song.names[0][0], "verse");
    ASSERT_EQ(r.song.sections.size(), 1u);
    // Section ids count from 0 while slots count from 1, so Player 1's slot 1 is section 0.
    EXPECT_EQ(r.song.sections[0].id, 0);
    EXPECT_EQ(r.song.sections[0].length, 96);

    // A different chord tells the two writes apart: had the second save written nothing, the file
    // would still say "Cmaj7".
    setPage("Dm7", "bridge");
    Form1->Save1Click(nullptr);
    EXPECT_EQ(shownCount(*dlg, "SaveFile"), 1) << "the second save asked nothing";
    r = songfile::parse(readAll(p));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.song.chords[0][0], "Dm7");
    EXPECT_EQ(dlg->fileSpecs.at(0).filter, "Song File (*.sng)|*.sng");
    EXPECT_EQ(dlg->fileSpecs.at(0).defaultExt, "sng");
}

// Player 1's own song buttons address Player 1 whatever the File menu addressed last; a
// right-button release on "Open" opens the slots only.
TEST_F(SongCommands, PlayerOneSongButtons)
{
    Tmidiplayer &mp = *midiplayer;
    EXPECT_EQ(mp.openp->Caption(), "Open");
    EXPECT_EQ(mp.savep->Caption(), "Save");
    EXPECT_EQ(mp.saveasp->Caption(), "Save As");

    const std::string p = path("p1.sng");
    // The flag is set to Player 2 on purpose, so that the button has to switch it back itself.
    // Otherwise the path would end up in Player 2's caption.
    Form1->openZplayer = true;
    dlg->files.push_back(p);
    mp.saveasp->Click();
    EXPECT_FALSE(Form1->openZplayer);
    EXPECT_EQ(mp.Caption(), p);
    EXPECT_EQ(zmidiplayer->Caption(), "");
    ASSERT_TRUE(std::filesystem::exists(p));

    setPage("Em", "other");
    Form1->openZplayer = true;
    mp.savep->Click();
    EXPECT_EQ(shownCount(*dlg, "SaveFile"), 1) << "Save writes to the player's path without asking";
    EXPECT_FALSE(Form1->openZplayer);
    EXPECT_EQ(songfile::parse(readAll(p)).song.chords[0][0], "Em");

    // The chord is changed and slot 1 emptied, so what follows can tell the two kinds of open
    // apart: the slot must fill from the file while "Am" stays in the box.
    setPage("Am", "other");
    freelist(mp.mf12st);
    mp.mf12st = mp.mf12c = newlist();
    mainst = mainc = mp.mf12st;
    dlg->files.push_back(p);
    mp.openp->OnMouseUp(mp.openp, mbRight, TShiftState{}, 0, 0);
    EXPECT_EQ(Form1->Edit[1]->Text(), "Am") << "Open Buttons Only leaves the chord inputs";
    EXPECT_EQ(events(mp.mf12st), (std::vector<std::array<int, 5>>{{0, 60, 1, 1, 100}, {12, 60, 1, 0, 0}}));
    EXPECT_FALSE(mp.OpenButtsonly);

    // The left release must leave opening to the click handler. The one "OpenFile" counted here is
    // the right-button open above; a second would mean that a normal click opens twice.
    mp.openp->OnMouseUp(mp.openp, mbLeft, TShiftState{}, 0, 0);
    EXPECT_EQ(shownCount(*dlg, "OpenFile"), 1) << "a left release alone opens nothing";
    dlg->files.push_back(p);
    mp.openp->Click();
    // "Em" is what the Save button wrote last, so this full open replaces the "Am" that the
    // slots-only open had left alone.
    EXPECT_EQ(Form1->Edit[1]->Text(), "Em");
}

TEST_F(SongCommands, SaveWithoutPathAsksEveryTime)
{
    const std::string p = path("two.sng");
    dlg->files.push_back(p);
    Form1->Save1Click(nullptr);
    EXPECT_TRUE(std::filesystem::exists(p));
    // Without a player path, Save puts the chosen path into the generator's caption only. The
    // player's caption stays empty, and this is why the next Save asks again.
    EXPECT_EQ(Generate->Caption(), p);
    EXPECT_EQ(midiplayer->Caption(), "") << "the player's path is not set by Save";
    dlg->files.push_back("");  // cancelled
    Form1->Save1Click(nullptr);
    EXPECT_EQ(shownCount(*dlg, "SaveFile"), 2);
    EXPECT_FALSE(SavingForm->Visible()) << "Save closes the saving window after a cancel";
}

TEST_F(SongCommands, OpenCancelledReadsNothing)
{
    // All 64 flags are cleared first to show that Open sets them even when the dialog is
    // cancelled. The caption of locid is brought up to date in that case too, while song data,
    // slots and boxes stay as they were.
    for (int i = 1; i <= 64; ++i)
        midiplayer->linkms[i] = false;
    const auto before = events(midiplayer->mf12st);
    dlg->files.push_back("");
    Form1->Open1Click(nullptr);
    for (int i = 1; i <= 64; ++i)
        EXPECT_TRUE(midiplayer->linkms[i]) << i;
    EXPECT_EQ(Form1->locid->Caption(), "verse");
    EXPECT_FALSE(Form1->openedorpasted);
    EXPECT_EQ(events(midiplayer->mf12st), before);
    EXPECT_EQ(Form1->Edit[1]->Text(), "Cmaj7");
    EXPECT_EQ(dlg->fileSpecs.at(0).filter, "Quorvanta File (*.sng)|*.sng");
}

TEST_F(SongCommands, OpenRestoresPagesSlotsAndInstruments)
{
    const std::string p = path("songs.lib/three.sng");
    std::filesystem::create_directories(path("songs.lib"));
    // Saving reads ar and opening fills arin, so the programs go into one array here and are
    // looked for in the other further down.
    Instrumentform->ar[2] = 0;  // program 0 is kept
    Instrumentform->ar[5] = 33;
    dlg->files.push_back(p);
    Form1->SaveAs1Click(nullptr);

    // Everything the file should bring back is moved off its saved value first. Loop length 7 has
    // to become 96 again and sngfvar 7 has to become 25, so a check cannot pass on leftovers.
    setPage("Em", "other");
    freelist(midiplayer->mf12st);
    midiplayer->mf12st = midiplayer->mf12c = newlist();
    mainst = mainc = midiplayer->mf12st;
    midiplayer->loopnums[1] = 7;
    Instrumentform->arin[2] = Instrumentform->arin[5] = -1;
    midiplayer->sngfvar = 7;
    midiplayer->setCaption("");

    dlg->files.push_back(p);
    Form1->Open1Click(nullptr);
    EXPECT_EQ(Form1->Edit[1]->Text(), "Cmaj7");
    EXPECT_EQ(Form1->locid->Caption(), "verse");
    EXPECT_EQ(events(midiplayer->mf12st),
              (std::vector<std::array<int, 5>>{{0, 60, 1, 1, 100}, {12, 60, 1, 0, 0}}));
    // Open gives the slot another list, and mainst has to follow it, or playback would stay on the
    // former one.
    EXPECT_EQ(mainst, midiplayer->mf12st) << "Main plays the slot's new list";
    EXPECT_EQ(midiplayer->loopnums[1], 96);
    EXPECT_EQ(Instrumentform->arin[2], 0);
    EXPECT_EQ(Instrumentform->arin[5], 33);
    EXPECT_EQ(midiplayer->sngfvar, 25);
    EXPECT_EQ(midiplayer->sngdivsn, 192);
    EXPECT_EQ(midiplayer->sngbpm, 4);
    EXPECT_EQ(midiplayer->Caption(), p);
    EXPECT_EQ(Form1->INPFILE, p);
    EXPECT_TRUE(Form1->userlib) << "\".lib\" anywhere in the path";
    EXPECT_EQ(curpagenum, 1);
    EXPECT_FALSE(Form1->openedorpasted);
    EXPECT_EQ(midiplayer->loopnumarp, -1);
    EXPECT_EQ(zmidiplayer->loopnumarp, -1);
}

// Player 1's "Open" leaves the generator on page 1 of the opened song, its input labels
// carrying that page's names.
TEST_F(SongCommands, PlayerOneOpenShowsPageOneInTheGenerator)
{
    const std::string p = path("gen.sng");
    dlg->files.push_back(p);
    Form1->SaveAs1Click(nullptr);  // page 1: input 1 named "verse", the other inputs unnamed

    setPage("Em", "other");
    // The generator is moved to page 3 and all sixteen labels are spoiled, so page 1 and its names
    // can only appear through the open. An input without a name shows the bracketed dashes instead
    // of an empty caption.
    Generate->pageUpD->setPosition(3);
    for (int i = 1; i <= 16; ++i)
        Generate->Label[i]->setCaption("stale");
    dlg->files.push_back(p);
    midiplayer->openpClick(nullptr);
    EXPECT_EQ(Generate->pageUpD->Position(), 1);
    EXPECT_EQ(Form1->page->Value(), 1);
    EXPECT_EQ(Generate->Label[1]->Caption(), "verse");
    for (int i = 2; i <= 16; ++i)
        EXPECT_EQ(Generate->Label[i]->Caption(), "[---------]") << "input " << i;
    EXPECT_FALSE(Form1->openZplayer);
}

TEST_F(SongCommands, PlayerTwoSlotsAndVelocity)
{
    // A file with Player 1's slot 1 and a bank slot, velocities 100.
    const std::string p = path("four.sng");
    // In an event row the sixth to tenth values are note, time, channel, on flag and velocity. The
    // row ending 62, 5, 3, true, 100 is note 62 at time 5 on channel 3, and events() shows it as
    // {5, 62, 3, 1, 97} once Player 2 has loaded it.
    songfile::SongFile s;
    s.sections.push_back({0, 96, {{1, 1, 0, 3, 4, 62, 0, 1, true, 100}, {1, 1, 0, 3, 4, 62, 0, 1, true, 100}}});
    s.sections.push_back({40, 48, {{1, 1, 0, 3, 4, 62, 5, 3, true, 100}, {1, 1, 9, 3, 4, 62, 9, 3, false, 0}}});
    writeAll(p, songfile::write(s));

    // This flag alone decides which player the File menu's Open and Save As act on.
    Form1->openZplayer = true;
    dlg->files.push_back(p);
    Form1->Open1Click(nullptr);
    EXPECT_EQ(zmidiplayer->Caption(), p);
    EXPECT_EQ(midiplayer->Caption(), "");
    EXPECT_TRUE(zmidiplayer->slotrecs[1].saved);
    EXPECT_EQ(events(zmidiplayer->slotrecs[1].st),
              (std::vector<std::array<int, 5>>{{0, 62, 1, 1, 97}})) << "97 and the duplicate dropped";
    // Section id 40 lands in slot 41, the same shift by one as for section 0 and slot 1.
    EXPECT_EQ(zmidiplayer->loopnums[41], 48);
    // Only the note-on takes velocity 97 in place of the file's 100; the note-off keeps its 0.
    EXPECT_EQ(events(zmidiplayer->slotrecs[41].st),
              (std::vector<std::array<int, 5>>{{5, 62, 3, 1, 97}, {9, 62, 3, 0, 0}}));
    EXPECT_EQ(events(midiplayer->mf12st).size(), 2u) << "Player 1's slot untouched";

    // Saved again from Player 2: the same sections come back.
    const std::string q = path("five.sng");
    dlg->files.push_back(q);
    Form1->SaveAs1Click(nullptr);
    EXPECT_EQ(zmidiplayer->Caption(), q);
    songfile::ParseResult r = songfile::parse(readAll(q));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.song.sections.size(), 2u);
    EXPECT_EQ(r.song.sections[0].id, 0);
    EXPECT_EQ(r.song.sections[1].id, 40);
    EXPECT_EQ(r.song.settings[0], midiplayer->sngfvar) << "settings always from Player 1";

    // The same file into Player 1 keeps the file's velocity.
    Form1->openZplayer = false;
    dlg->files.push_back(p);
    Form1->Open1Click(nullptr);
    // Player 1 drops the duplicated event as well, so one of the two equal rows remains, but its
    // velocity stays at 100.
    EXPECT_EQ(events(midiplayer->mf12st), (std::vector<std::array<int, 5>>{{0, 62, 1, 1, 100}}));
}

TEST_F(SongCommands, DamagedFileChangesNothing)
{
    const std::string good = songfile::write(songfile::SongFile{});
    struct Case {
        const char *what;
        std::string bytes;
        int line;
    } cases[] = {
        {"not a song file", "hello\r\n", 1},
        {"truncated section", good.substr(0, good.find("2222")) + "0\r\n96\r\n1 1 0 3 4 62 0 1 1 100\r\n", 201},
        {"no integer", good.substr(0, good.find("2222")) + "0\r\n9x6\r\n1111\r\n", 199},
        {"overlong line", "XXXX\r\nTRUE\r\nTRUE\r\n0\r\n" + std::string(songfile::kMaxLine + 10, 'x') + "\r\n", 5},
    };
    // From here on, distinct values go into everything an open could overwrite: instruments, root,
    // slots of both players, paths and captions. The slots chosen lie far apart, and one event has
    // the negative time -3.
    Instrumentform->arin[3] = 12;
    fileroot = 4;
    fillP1(18, {ev(0, 64, 2, true, 80), ev(6, 64, 2, false, 0)}, 24);
    fillP1(58, {ev(-3, 65, 3, true, 81)}, 12);
    fillP2(5, {ev(1, 66, 4, true, 82)}, 48);
    fillP2(73, {ev(2, 67, 5, true, 83)}, 36);
    // Taken after the last slot is filled and compared after every case, so damage left by one
    // case would also show in the ones that follow.
    const std::vector<SlotState> slotsBefore = allSlots();
    // The song shown on page 2, and what a successful Open would change.
    Form1->page->setValue(2);
    setPage("Cmaj7", "verse");
    Form1->INPFILE = "earlier.sng";
    Form1->userlib = true;
    Generate->setCaption("earlier.sng");
    Generate->pageUpD->setPosition(3);
    Form1->locid->setCaption("kept");
    // Player 1's "Open Buttons Only", Player 2's "Open sng" and Player 1's "Open" alike.
    for (int route : {0, 1, 2}) {
        const bool player2 = route == 1;
        for (const Case &c : cases) {
            const std::string p = path("bad.sng");
            writeAll(p, c.bytes);
            // Both the address and the contents of slot 1's list are kept, as an open that failed
            // halfway could have swapped the list or changed it in place.
            const midifpointer list = midiplayer->mf12st;
            const auto before = events(list);
            const llTchord page1 = chordpages[1];
            // Empties the record of the previous case; without this the check for exactly one
            // message would fail from the second case on.
            dlg->clear();
            dlg->files.push_back(p);
            if (route == 1)
                zmidiplayer->OpenButtsClick(nullptr);
            else if (route == 0)
                midiplayer->OpenButtsClick(nullptr);
            else
                midiplayer->openpClick(nullptr);
            EXPECT_TRUE(allSlots() == slotsBefore) << c.what << " route " << route;
            EXPECT_EQ(Form1->page->Value(), 2) << c.what;
            EXPECT_EQ(curpagenum, 2) << c.what;
            EXPECT_EQ(Form1->INPFILE, "earlier.sng") << c.what;
            EXPECT_TRUE(Form1->userlib) << c.what;
            EXPECT_EQ(Generate->Caption(), "earlier.sng") << c.what;
            EXPECT_EQ(Generate->pageUpD->Position(), 3) << c.what;
            EXPECT_EQ(Form1->locid->Caption(), "kept") << c.what;
            EXPECT_EQ(zmidiplayer->Caption(), "") << c.what;
            EXPECT_EQ(dlg->messages.size(), 1u) << c.what;
            // The count above is a non-fatal check, so the index needs its own guard when no
            // message came.
            if (!dlg->messages.empty()) {
                EXPECT_NE(dlg->messages[0].find("line " + std::to_string(c.line) + ":"), std::string::npos)
                    << dlg->messages[0];
            }
            EXPECT_EQ(midiplayer->mf12st, list) << c.what;
            EXPECT_EQ(events(midiplayer->mf12st), before) << c.what;
            EXPECT_TRUE(midiplayer->storesaved) << c.what;
            EXPECT_EQ(Form1->Edit[1]->Text(), "Cmaj7") << c.what;
            EXPECT_EQ(chordpages[1].chords[1], page1.chords[1]) << c.what;
            EXPECT_EQ(Instrumentform->arin[3], 12) << c.what;
            EXPECT_EQ(fileroot, 4) << c.what;
            EXPECT_EQ(midiplayer->Caption(), "") << c.what;
            EXPECT_FALSE(midiplayer->OpenButtsonly) << c.what;
            EXPECT_FALSE(Form1->openedorpasted) << c.what;
            EXPECT_EQ(midiplayer->loopnumarp, -1) << c.what;
            EXPECT_EQ(zmidiplayer->loopnumarp, -1) << c.what;
        }
    }
}

TEST_F(SongCommands, OpenButtonsOnlyKeepsThePages)
{
    songfile::SongFile s;
    s.chords[0][0] = "F#m";
    s.names[0][0] = "from file";
    s.sections.push_back({0, 48, {{1, 1, 0, 3, 4, 66, 0, 2, true, 90}}});
    // The file's instrument array counts channels from 0, so entry 6 is channel 7 in
    // Instrumentform. The other entries are set to -1, meaning no program.
    for (int c = 0; c < 16; ++c)
        s.arin[c] = -1;
    s.arin[6] = 20;
    const std::string p = path("six.sng");
    writeAll(p, songfile::write(s));
    // Mode starts at 1 so that the return to 0 is visible; this open resets it although it leaves
    // chords and names alone.
    Form1->Mode->setItemIndex(1);
    dlg->files.push_back(p);
    midiplayer->OpenButtsClick(nullptr);
    EXPECT_EQ(Form1->Edit[1]->Text(), "Cmaj7");
    EXPECT_EQ(Form1->Edit[17]->Text(), "verse");
    EXPECT_EQ(events(midiplayer->mf12st), (std::vector<std::array<int, 5>>{{0, 66, 2, 1, 90}}));
    EXPECT_EQ(Instrumentform->arin[7], 20);
    EXPECT_EQ(Form1->Mode->ItemIndex(), 0);
    EXPECT_FALSE(midiplayer->OpenButtsonly);
}

TEST_F(SongCommands, FailedSaveKeepsTheOldFileAndTheSavingWindow)
{
    // The directory "missing" is not created, so the file cannot be opened for writing. With the
    // path already in the caption, Save goes straight to that write without a dialog.
    const std::string p = path("missing/seven.sng");
    midiplayer->setCaption(p);
    Form1->Save1Click(nullptr);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_NE(dlg->messages[0].find("missing"), std::string::npos);
    EXPECT_TRUE(SavingForm->Visible());
    // Hidden by hand because the failed save leaves the window up, and it would still be showing
    // for the next test.
    SavingForm->Hide();
}

TEST_F(SongCommands, ExitAnsweredNoKeepsRunningWithClockAndArpsStopped)
{
    // Arpeggiators and clock are set running first, as otherwise finding them stopped would prove
    // nothing. Answering No keeps the main window but does not start them again.
    arp1run = arp2run = arp3run = true;
    midiplayer->Timer1->setEnabled(true);
    Form1->Show();
    dlg->answers.push_back(mrNo);
    Form1->Exit1Click(nullptr);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_FALSE(arp1run || arp2run || arp3run);
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    EXPECT_EQ(shownCount(*dlg, "ShowModal"), 1);
    EXPECT_EQ(SaveForm->Caption(), "Close Message");
    EXPECT_EQ(SaveForm->Label1->Caption(), "Close Quorvantix?");
}

// The new, song file, converter and exit commands share one File menu, first on the bar.
TEST_F(SongCommands, OneFileMenuInOrder)
{
    TMenuItem *bar = Form1->MainMenu1->Items();
    // The whole bar is counted, since a second "File" menu further along would escape a look at
    // the first item alone.
    int files = 0;
    for (int i = 0; i < bar->Count(); ++i)
        files += bar->Items(i)->Caption() == "File" ? 1 : 0;
    EXPECT_EQ(files, 1);
    ASSERT_EQ(bar->Items(0), Form1->File1);
    std::vector<std::string> captions;
    for (int i = 0; i < Form1->File1->Count(); ++i)
        captions.push_back(Form1->File1->Items(i)->Caption());
    // Captions are compared character for character, including the trailing blanks and the
    // ampersands that mark the access keys.
    EXPECT_EQ(captions, (std::vector<std::string>{"&New", "&Open ", "&Save ", "Save &As ", "Open Scorvex", "E&xit"}));
}

TEST_F(SongCommands, ComputerKeyboardModesAreOneGroup)
{
    EXPECT_TRUE(Form1->S2->Checked());
    Form1->S1Click(nullptr);
    EXPECT_TRUE(Form1->S1->Checked());
    EXPECT_FALSE(Form1->S2->Checked());
    // Choosing S2 again tests the switch in the other direction and also leaves the menu as the
    // test found it.
    Form1->S2Click(nullptr);
    EXPECT_TRUE(Form1->S2->Checked());
    EXPECT_FALSE(Form1->S1->Checked());
}

namespace {
// Values and controls put back as they were when the holder goes.
struct PutBack {
    std::vector<std::function<void()>> undo;
    // Runs backwards, so a value kept twice ends at the one recorded first. As a destructor it
    // also runs when an ASSERT leaves the test early.
    ~PutBack()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
    }
    // Copies the value at the time of the call but holds the variable by reference, so the
    // variable has to outlive the holder.
    template <class T>
    void keep(T &v)
    {
        undo.push_back([&v, old = v] { v = old; });
    }
    // The overloads for controls record the value shown and set it again; through the template
    // only the pointer itself would be kept.
    void keep(TSpinEdit *s) { undo.push_back([s, old = s->Value()] { s->setValue(old); }); }
    void keep(TCheckBox *c) { undo.push_back([c, old = c->Checked()] { c->setChecked(old); }); }
    void keep(TUpDown *u) { undo.push_back([u, old = u->Position()] { u->setPosition(old); }); }
};
}  // namespace

// A song with every page, name and voicing mark set, saved and opened into a program whose
// pages, root and instruments were wiped in between: every field the file holds comes back,
// and the settings and arpeggiator lines carry the controls they are named after.
TEST_F(SongCommands, EverythingSavedComesBackAfterAWipe)
{
    auto text = [](int p, int i) { return "C" + std::to_string(p) + "x" + std::to_string(i); };
    auto name = [](int p, int i) { return "name " + std::to_string(p) + "." + std::to_string(i) + " "; };
    // Sets about one mark in four. For page 1, input 1, group 1, mark 1 the sum is 7 + 5 + 3 + 1 =
    // 16, which is set; mark 2 gives 17, which is not. One step in any index changes the
    // remainder, so a mark stored one place off is noticed.
    auto mark = [](int p, int i, int g, int m) { return (p * 7 + i * 5 + g * 3 + m) % 4 == 0; };
    auto fill = [&](llTchord &c, int p) {
        for (int i = 1; i <= 16; ++i) {
            c.chords[i] = text(p, i);
            c.chnms[i] = name(p, i);
            for (int g = 1; g <= 12; ++g)
                for (int m = 1; m <= 6; ++m)
                    c.voicemrkd[i][g][m] = mark(p, i, g, m);
        }
    };
    // Page 3 on screen: its boxes are what the file takes for it, a blank at a chord's end kept.
    Form1->page->setValue(3);
    for (int p : {1, 2, 4})
        fill(chordpages[p], p);
    // The page on screen is held in curpage, so page 3 is filled there while the other three go
    // into chordpages directly.
    fill(curpage, 3);
    // Filled as "Paste Page" fills it, without the boxes renaming the inputs.
    Form1->openedorpasted = true;
    Form1->setscreen();
    Form1->Edit[16]->setText("Dm7 ");
    Form1->Edit[32]->setText(" last");
    Form1->openedorpasted = false;
    fileroot = 5;
    // Programs run 8, 16, 24 and so on; channel 16 gives 128 % 128 = 0, which covers program 0.
    // Channel 9 has -1 in ar, so the 40 set in arin next is what the file must take for it.
    for (int c = 1; c <= 16; ++c)
        Instrumentform->ar[c] = c == 9 ? -1 : (c * 8) % 128;
    Instrumentform->arin[9] = 40;

    PutBack putBack;  // what this test sets on the players and arpeggiators goes back
    Tmidiplayer &m = *midiplayer;
    TArpForm &a1 = *ArpForm;
    putBack.keep(m.sngfvar);
    putBack.keep(m.sngdivsn);
    putBack.keep(m.sngbpm);
    putBack.keep(m.timeintspin);
    for (int16_t *code : {&a1.swtmp, &a1.swrstsv, &a1.swtm, &a1.swdtm})
        putBack.keep(*code);
    putBack.keep(a1.cktag);
    for (TSpinEdit *s : {a1.rst2Spin, a1.swshift, a1.cycnum})
        putBack.keep(s);
    putBack.keep(a1.cycleback);
    putBack.keep(a1.Cycleonce);
    for (TArpBase *a : {static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpF2)}) {
        for (TSpinEdit *s : {a->arpspin, a->sftspin, a->cycnum})
            putBack.keep(s);
        putBack.keep(a->sortUpDown);
        for (TCheckBox *c : {a->Octave, a->cycleback, a->Cycleonce})
            putBack.keep(c);
        for (int i = 1; i <= 30; ++i)
            putBack.keep(a->rests[i]);
        putBack.keep(a->cktag);
    }
    m.sngfvar = 30000;
    m.sngdivsn = 40000;  // kept as its low 16 bits
    m.sngbpm = 3;
    m.timeintspin->setValue(33);
    a1.swtmp = 2101;
    a1.swrstsv = 2102;
    a1.swtm = 2103;
    a1.swdtm = 2104;
    a1.cycleback->setChecked(true);
    a1.Cycleonce->setChecked(false);
    a1.rst2Spin->setValue(7);
    a1.cktag = 321;
    a1.swshift->setValue(1);
    a1.cycnum->setValue(9);
    int k = 0;
    // ArpF3 comes first on purpose: its controls are expected in the file's arp2 block and those
    // of ArpF2 in arp3. With k as 1 and then 2, the two blocks differ in their numbers and
    // checkboxes, so an exchange would be noticed.
    for (TArpBase *a : {static_cast<TArpBase *>(ArpF3), static_cast<TArpBase *>(ArpF2)}) {
        ++k;
        a->arpspin->setValue(10 + k);
        a->sortUpDown->setPosition(k + 1);
        a->sftspin->setValue(k);
        a->Octave->setChecked(k == 1);
        a->cycleback->setChecked(k == 2);
        a->Cycleonce->setChecked(k == 1);
        for (int i = 1; i <= 30; ++i)
            a->rests[i]->setChecked((i + k) % 3 == 0);
        a->cktag = 400 + k;
        a->cycnum->setValue(2 + k);
    }

    const std::string p = path("all.sng");
    dlg->files.push_back(p);
    Form1->SaveAs1Click(nullptr);
    songfile::ParseResult r = songfile::parse(readAll(p));
    ASSERT_TRUE(r.ok) << r.message;
    // The order is sngfvar, sngdivsn, sngbpm, the four codes 2101 to 2104, timeintspin, cycleback,
    // Cycleonce and rst2Spin. The 40000 given to sngdivsn reads back as 40000 - 65536 = -25536.
    EXPECT_EQ(r.song.settings, (std::array<int32_t, 11>{30000, int16_t(40000), 3, 2101, 2102, 2103, 2104, 33, 1, 0, 7}));
    EXPECT_EQ(r.song.arp1cktag, 321);
    EXPECT_EQ(r.song.arp1swshift, 1);
    EXPECT_EQ(r.song.arp1cycnum, 9);
    k = 0;
    for (const songfile::ArpBlock *b : {&r.song.arp2, &r.song.arp3}) {
        ++k;
        SCOPED_TRACE(k == 1 ? "Arp2 block" : "Arp3 block");
        // For k = 1 this is {11, 2, 1, 0, 0, 0, 0, 1, 0, 1, 1}. Rests count from 1 on the form and
        // from 0 in the file, hence the i - 1 below.
        EXPECT_EQ(b->head, (std::array<int32_t, 11>{10 + k, k + 1, k, 0, 0, 0, 0, k == 1, k == 2, k == 1, k == 1}));
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(b->rests[i - 1], (i + k) % 3 == 0) << "rest " << i;
        EXPECT_EQ(b->cktag, 400 + k);
        EXPECT_EQ(b->cycnum, 2 + k);
    }

    // Wiped: every page, the screen, the root and the instruments.
    Form1->page->setValue(1);
    // The stored pages, curpage and, through setscreen, the boxes are all emptied, since old text
    // left in one of them could pass for text read from the file.
    for (int q = 1; q <= 4; ++q)
        chordpages[q] = llTchord{};
    curpage = llTchord{};
    Form1->setscreen();
    fileroot = 0;
    for (int c = 1; c <= 16; ++c)
        Instrumentform->arin[c] = -1;

    dlg->files.push_back(p);
    Form1->Open1Click(nullptr);
    // The streamed messages[0] is evaluated only when the assertion fails, which is when the list
    // has an entry.
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0];
    EXPECT_EQ(fileroot, 5);
    for (int q = 1; q <= 4; ++q)
        for (int i = 1; i <= 16; ++i) {
            SCOPED_TRACE("page " + std::to_string(q) + " input " + std::to_string(i));
            const bool edited = q == 3 && i == 16;
            EXPECT_EQ(chordpages[q].chords[i], edited ? "Dm7 " : text(q, i));
            EXPECT_EQ(chordpages[q].chnms[i], edited ? " last" : name(q, i));
            // There are 4 x 16 x 72 = 4608 marks, so ASSERT ends the test at the first wrong one
            // instead of reporting each.
            for (int g = 1; g <= 12; ++g)
                for (int n = 1; n <= 6; ++n)
                    ASSERT_EQ(chordpages[q].voicemrkd[i][g][n], mark(q, i, g, n)) << "group " << g << " mark " << n;
        }
    EXPECT_EQ(curpagenum, 1);
    EXPECT_EQ(Form1->Edit[2]->Text(), text(1, 2)) << "page 1 on screen";
    EXPECT_EQ(Form1->Edit[18]->Text(), name(1, 2));
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(Instrumentform->arin[c], c == 9 ? 40 : (c * 8) % 128) << "channel " << c;
}

// An Open from page 3 puts the file's page 1 into the boxes as the file has it (no renaming, no
// blanking of texts the parser does not know), and with "Open Buttons Only" page 1 and page 3
// both keep what they held.
TEST_F(SongCommands, OpenFromAnotherPageKeepsEveryPage)
{
    songfile::SongFile s;
    s.chords[0][0] = "Cmaj7";
    s.names[0][0] = "verse name";
    // A text that is no chord shows whether Open runs the boxes through the usual chord check,
    // which would blank it.
    s.chords[0][1] = "not a chord";
    s.names[0][1] = "kept";
    const std::string p = path("pages.sng");
    writeAll(p, songfile::write(s));

    Form1->page->setValue(3);
    dlg->files.push_back(p);
    Form1->Open1Click(nullptr);
    EXPECT_EQ(chordpages[1].chords[1], "Cmaj7");
    EXPECT_EQ(chordpages[1].chnms[1], "verse name");
    EXPECT_EQ(chordpages[1].chords[2], "not a chord");
    EXPECT_EQ(chordpages[1].chnms[2], "kept");
    EXPECT_EQ(Form1->Edit[18]->Text(), "kept");

    Form1->page->setValue(3);
    // Page 1 is changed in chordpages while page 3 is on screen, and page 3 through its boxes.
    // Both now differ from the file, so a slots-only open that touched either page would be seen.
    chordpages[1].chords[1] = "Am";
    chordpages[1].chnms[1] = "page one";
    Form1->openedorpasted = true;
    Form1->Edit[1]->setText("G7");
    Form1->Edit[17]->setText("page three");
    Form1->openedorpasted = false;
    dlg->files.push_back(p);
    midiplayer->OpenButtsClick(nullptr);
    EXPECT_EQ(chordpages[1].chords[1], "Am");
    EXPECT_EQ(chordpages[1].chnms[1], "page one");
    EXPECT_EQ(chordpages[3].chords[1], "G7");
    EXPECT_EQ(chordpages[3].chnms[1], "page three");
}

namespace {

// Four empty pages shown in letters, page 1 on screen, no user library being edited.
void blankLetterPages()
{
    Form1->userlib = false;
    Form1->page->setValue(1);
    // Every stored page is replaced before curpage is copied from page 1, and the boxes are
    // refilled last. The flag around setscreen keeps the emptied boxes from being handled as typed
    // input.
    for (llTchord &pg : chordpages) {
        pg = llTchord{};
        pg.lett = true;
    }
    curpage = chordpages[1];
    Form1->openedorpasted = true;
    Form1->setscreen();
    Form1->openedorpasted = false;
}

// "Calculated" ticked again with sharps in use, as start-up leaves the spelling.
struct CalculatedAfter {
    ~CalculatedAfter()
    {
        // The click comes first and useflats is cleared after it, so the sharps hold whatever the
        // click or an earlier key choice left in the flag.
        Form1->Cal->Click();
        useflats = false;
    }
};

using SpellingItem = TMenuItem *TForm1::*;

}  // namespace

// A chord typed into input 1 of pages 1 and 2 keeps one name through Save As, Open, a visit to
// each page and another Save: the name the spelling in force gives it when typed ("Calculated"
// at start-up has sharps), kept when a key turns the calculated spelling to flats afterwards,
// and the spelling of the item chosen after the typing on every page.
TEST_F(SongCommands, AnInputKeepsOneNameThroughSaveOpenAndPageVisits)
{
    // Declared before the loop so that the start-up spelling also returns when an ASSERT ends the
    // test in the middle of a case.
    CalculatedAfter spellingBack;
    struct Case {
        SpellingItem typedUnder, savedUnder;
        const char *keyAfter;  // a key chosen after the typing, under "Calculated"
        std::string name;
    } const cases[] = {
        {&TForm1::Cal, &TForm1::Cal, nullptr, "A#  M "},
        {&TForm1::Cal, &TForm1::Cal, "C  C# D  ", "A#  M "},
        {&TForm1::Sharps1, &TForm1::Sharps1, nullptr, "A#  M "},
        {&TForm1::Flats1, &TForm1::Flats1, nullptr, "Bb  M "},
        {&TForm1::Cal, &TForm1::Flats1, nullptr, "Bb  M "},
        {&TForm1::Flats1, &TForm1::Cal, nullptr, "A#  M "},
    };
    const std::string p = path("names.sng");
    for (const Case &c : cases) {
        const std::string what = (Form1->*c.typedUnder)->Caption() + " then " +
                                 (c.keyAfter ? std::string("a key, ") : std::string()) +
                                 (Form1->*c.savedUnder)->Caption();
        SCOPED_TRACE(what);
        blankLetterPages();
        (Form1->*c.typedUnder)->Click();
        // Pages 1 and 2 get the same three notes, written once with A# and once with Bb. Both must
        // receive the same name, so the spelling in force decides and not the way the chord was
        // typed.
        Form1->Edit[1]->setText("A# D  F  ");
        Form1->page->setValue(2);
        Form1->Edit[1]->setText("Bb D  F  ");
        Form1->page->setValue(1);
        if (c.keyAfter) {
            Generate->Show();
            Form1->keyfield->Items().Clear();
            Form1->keyfield->Items().Add(c.keyAfter);
            Form1->keyfield->setItemIndex(0);
            Form1->keyfield->userChose(0);
            Generate->Hide();
            // Confirms the premise of this case: if the key did not turn the spelling to flats, a
            // kept "A#  M " would show nothing.
            ASSERT_TRUE(useflats);
        }
        // The item is chosen while page 1 is on screen, yet page 2 has to be renamed too: typed
        // under "Calculated" and saved under flats, both go from "A#  M " to "Bb  M ".
        if (c.savedUnder != c.typedUnder)
            (Form1->*c.savedUnder)->Click();
        // Reads the file afresh at each call. It uses EXPECT because ASSERT returns without a
        // value and so cannot stand in a lambda that returns one.
        auto savedNames = [&] {
            const songfile::ParseResult r = songfile::parse(readAll(p));
            EXPECT_TRUE(r.ok) << r.message;
            return std::array<std::string, 2>{r.song.names[0][0], r.song.names[1][0]};
        };

        dlg->files.push_back(p);
        Form1->SaveAs1Click(nullptr);
        EXPECT_EQ(savedNames(), (std::array<std::string, 2>{c.name, c.name})) << "first save";

        dlg->files.push_back(p);
        Form1->Open1Click(nullptr);
        EXPECT_EQ(Form1->Edit[17]->Text(), c.name) << "opened";
        Form1->page->setValue(2);
        EXPECT_EQ(Form1->Edit[17]->Text(), c.name) << "page 2 visited";
        Form1->page->setValue(1);
        EXPECT_EQ(Form1->Edit[17]->Text(), c.name) << "page 1 visited again";

        // No file is queued for this save; it goes to the path that Open took over.
        Form1->Save1Click(nullptr);
        EXPECT_EQ(savedNames(), (std::array<std::string, 2>{c.name, c.name})) << "saved again";
        // The holder acts only at the end of the test, so the spelling is put back here for the
        // next case.
        Form1->Cal->Click();
        useflats = false;
    }
}

// A file's names are its inputs' names whatever spelling item is chosen when it opens: a list
// suffix, a name of the user's, a text standing for its name and a name spelled the other way
// all stay through page visits and the next Save.
TEST_F(SongCommands, OpenedNamesStayAsTheFileHasThem)
{
    CalculatedAfter spellingBack;
    songfile::SongFile s;
    s.chords[0] = {"A# D  F  ", "C# F  G# ", "A# D  F  ", "Cmaj7", "D  D# "};
    s.names[0] = {"A#  M ", "Db  M (2)", "verse", "Db  M ", "D  D# "};
    s.chords[1][0] = "Bb D  F  ";
    s.names[1][0] = "A#  M ";
    const std::string p = path("older.sng");
    writeAll(p, songfile::write(s));

    for (SpellingItem spelling : {&TForm1::Cal, &TForm1::Flats1, &TForm1::Sharps1}) {
        SCOPED_TRACE((Form1->*spelling)->Caption());
        // Pages are emptied before the item is clicked, so the click finds no chords to name and
        // the names checked below come from the file.
        blankLetterPages();
        (Form1->*spelling)->Click();
        dlg->files.push_back(p);
        Form1->Open1Click(nullptr);
        ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0];
        // Names sit in boxes 17 to 21 for inputs 1 to 5 and at indexes 0 to 4 in the file.
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(Form1->Edit[16 + i]->Text(), s.names[0][i - 1]) << "input " << i;
        EXPECT_EQ(Form1->locid->Caption(), s.names[0][0]);
        EXPECT_EQ(chordpages[2].chnms[1], "A#  M ");
        Form1->page->setValue(2);
        EXPECT_EQ(Form1->Edit[17]->Text(), "A#  M ") << "page 2 visited";
        Form1->page->setValue(1);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(Form1->Edit[16 + i]->Text(), s.names[0][i - 1]) << "page 1 visited again, input " << i;
        Form1->Save1Click(nullptr);
        const songfile::ParseResult r = songfile::parse(readAll(p));
        ASSERT_TRUE(r.ok) << r.message;
        // Compares all names of page 1 at once, so an unnamed input that gained a name on the way
        // would show as well.
        EXPECT_EQ(r.song.names[0], s.names[0]);
        EXPECT_EQ(r.song.names[1][0], "A#  M ");
        // Puts the starting file back, so each spelling item is tried on the same names even if
        // the save before it altered them.
        writeAll(p, songfile::write(s));
        Form1->Cal->Click();
    }
}
