// Player 2's song-file buttons and the store keys of "Store Undo" and "StopSRT".
#include "P2Fixture.h"

#include "mainwindow/MainInputs.h"
#include "songfile/SongFile.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Opens in binary so the bytes come back as written. A file that cannot be opened gives an empty
// string, not an error, so callers check the parse result afterwards.
std::string readFile(const std::string &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every test begins with Player 2 not addressed and both window captions empty. The captions
// matter because Save As leaves the chosen path there, and a leftover one would change what a
// later Save does.
class P2Files : public P2Test {
protected:
    void SetUp() override
    {
        P2Test::SetUp();
        Form1->openZplayer = false;
        mp->OpenButtsonly = false;
        mp->setCaption("");
        zp->setCaption("");
        // A marker for the load test: its file carries another chord, so finding this text
        // afterwards shows that the chord page was not loaded.
        Form1->Edit[1]->setText("Cmaj7");
    }
    void TearDown() override
    {
        Form1->openZplayer = false;
        zp->setCaption("");
        P2Test::TearDown();
    }
    std::string path(const std::string &name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Dialogs shown since the list was last cleared; the cast lets it be compared with plain int
    // counts.
    int asked() const { return static_cast<int>(dlg->shown.size()); }
    // Each test gets its own fixture object and so its own directory, which is deleted with its
    // files when the fixture goes.
    QTemporaryDir dir;
};

// Each button acts while Player 2 owns the clock or nothing plays; while Player 1 plays or
// pauses a loop it does nothing at all.
TEST_F(P2Files, ButtonsWaitWhilePlayerOnePlays)
{
    enum State { Nothing, P1Plays, P1Paused, P2Plays };
    struct Case {
        const char *what;
        State state;
        bool acts;
    } cases[] = {
        {"nothing plays", Nothing, true},
        {"Player 1 plays", P1Plays, false},
        {"Player 1 paused", P1Paused, false},
        {"Player 2 plays", P2Plays, true},
    };
    TButton *buttons[] = {zp->savep, zp->saveasp, zp->OpenButts};
    for (const Case &c : cases) {
        for (TButton *b : buttons) {
            SCOPED_TRACE(std::string(c.what) + " / " + b->Caption());
            // State is rebuilt for each pair of case and button, twelve rounds in all, because a
            // click that acts stops playback and may set the caption.
            reset();
            reset2();
            dlg->clear();
            Form1->openZplayer = false;
            // With a path left from an earlier round, "Save" would write without asking and the
            // dialog count below would be 0.
            zp->setCaption("");
            fill(3, {{0, 60, true}, {6, 60, false}}, 12);
            // The paused case sets only the flag; no loop is started for it, which is why
            // storeplay is expected to be false there.
            if (c.state == P1Plays)
                playMain({{0, 62, 1}}, 12);
            else if (c.state == P1Paused)
                playpause = true;
            else if (c.state == P2Plays)
                play(3);
            const std::string p = path("p2.sng");
            // All rounds share one path, so an older file would make the existence check pass
            // without this click having written anything.
            std::filesystem::remove(p);
            dlg->files.push_back(b == zp->OpenButts ? "" : p);
            b->Click();
            EXPECT_EQ(asked(), c.acts ? 1 : 0);
            EXPECT_EQ(std::filesystem::exists(p), c.acts && b != zp->OpenButts);
            EXPECT_EQ(Form1->openZplayer, c.acts) << "the buttons address Player 2 and leave it so";
            if (c.acts) {
                EXPECT_FALSE(storeplay || playpause) << "Player 2 stops first";
                EXPECT_FALSE(p2active && storeplay);
            } else {
                // A blocked click must leave both transport flags exactly as the case set them up.
                EXPECT_EQ(storeplay, c.state == P1Plays) << "Player 1's loop goes on";
                EXPECT_EQ(playpause, c.state == P1Paused);
            }
            EXPECT_FALSE(mp->OpenButtsonly);
            if (c.acts && b != zp->OpenButts) {
                songfile::ParseResult r = songfile::parse(readFile(p));
                ASSERT_TRUE(r.ok) << r.message;
                // An assert, not an expect, because the next lines index the first section. Slot 3
                // was filled with length 12, and ids in the file count from 0, so it appears as id
                // 2.
                ASSERT_EQ(r.song.sections.size(), 1u) << "Player 2's slots, not Player 1's";
                EXPECT_EQ(r.song.sections[0].id, 2);
                EXPECT_EQ(r.song.sections[0].length, 12);
            }
            // A blocked click leaves its flags standing, so they are cleared by hand before the
            // next round.
            storeplay = playpause = false;
        }
    }
}

// "Save" has no path of its own until "Save As" gave one; "Save As" names Player 2's window.
TEST_F(P2Files, SaveAsNamesPlayerTwoThenSaveWritesThere)
{
    fill(41, {{2, 64, true}}, 24);
    const std::string p = path("named.sng");
    // One answer serves both clicks: "Save" has to take its path from what "Save As" left behind.
    dlg->files.push_back(p);
    zp->saveasp->Click();
    EXPECT_EQ(zp->Caption(), p);
    EXPECT_EQ(mp->Caption(), "");
    fill(42, {{3, 65, true}}, 24);
    zp->savep->Click();
    EXPECT_EQ(dlg->shown.size(), 1u) << "no second dialog";
    songfile::ParseResult r = songfile::parse(readFile(p));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.song.sections.size(), 2u);
    // Slot 42 was filled after the first save, so its id 41 in the file proves that "Save" wrote
    // again.
    EXPECT_EQ(r.song.sections[1].id, 41);
    // The File menu keeps working on Player 2.
    fill(43, {{4, 66, true}}, 24);
    // No button is clicked in between: the menu reaches Player 2 because the earlier clicks left
    // it addressed. Slot 43 then makes the third section.
    Form1->Save1Click(nullptr);
    r = songfile::parse(readFile(p));
    EXPECT_EQ(r.song.sections.size(), 3u);
}

// "Open sng" reads only the slots, into Player 2; a cancelled dialog leaves every slot.
TEST_F(P2Files, OpenSngReadsOnlyTheSlotsIntoPlayerTwo)
{
    songfile::SongFile s;
    // The chord and name are there to be ignored by the load.
    s.chords[0][0] = "F#m";
    s.names[0][0] = "from file";
    // Id 17 loads into slot 18 with loop length 48, and the row's 66, 5, 2, true come back as note
    // 66 at time 5 on channel 2, struck.
    s.sections.push_back({17, 48, {{1, 1, 0, 3, 4, 66, 5, 2, true, 120}}});
    const std::string p = path("open.sng");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // button opens it.
    std::ofstream(p, std::ios::binary) << songfile::write(s);

    // Slot 5 serves twice: it must survive the cancelled dialog and then be emptied by the load,
    // as the file has no section for it.
    fill(5, {{1, 61, true}}, 8);
    const midifpointer p1head = mp->mf12st;
    const int p1loop = mp->loopnums[1];
    dlg->files.push_back("");
    zp->OpenButts->Click();
    EXPECT_TRUE(zp->slotrecs[5].saved) << "cancelled: nothing read";
    EXPECT_EQ(nodes(zp->slotrecs[5].st), (std::vector<Node>{{1, 61, true, 1}}));
    EXPECT_FALSE(zp->slotrecs[18].saved);

    dlg->files.push_back(p);
    zp->OpenButts->Click();
    EXPECT_EQ(Form1->Edit[1]->Text(), "Cmaj7") << "chord pages untouched";
    EXPECT_NE(chordpages[1].chords[1], "F#m");
    EXPECT_FALSE(zp->slotrecs[5].saved) << "a slot the file does not name is empty";
    EXPECT_TRUE(zp->slotrecs[18].saved);
    EXPECT_EQ(zp->loopnums[18], 48);
    EXPECT_EQ(nodes(zp->slotrecs[18].st), (std::vector<Node>{{5, 66, true, 2}}));
    EXPECT_EQ(zp->slotrecs[18].st->vol, 97);
    EXPECT_EQ(zp->Caption(), p);
    // Compares the list head pointer, not the events, so a list rebuilt at another address would
    // also fail.
    EXPECT_EQ(mp->mf12st, p1head) << "Player 1's slots untouched";
    EXPECT_EQ(mp->loopnums[1], p1loop);
    EXPECT_FALSE(mp->OpenButtsonly);
    EXPECT_TRUE(Form1->openZplayer);
}

// Character keys on "Store Undo" or "StopSRT": "Store Real Time" first, then the mapped store
// button, on whatever page its row shows.
TEST_F(P2Files, StoreKeyMap)
{
    // The keys follow keyboard order. On the top row 1 to 9 give stores 1 to 9, 0 gives 10 and q
    // to y give 11 to 16; on the bottom row u to p give 21 to 24, a to l 25 to 33 and z to c 34 to
    // 36. A paged row adds 40, so 3 becomes 43 and u becomes 61.
    struct Case {
        char key;
        bool topPaged, bottomPaged;
        const char *label;  // the row label the store names, "" for no store
        // Also picks the label to inspect, for keys without a store too.
        bool top;
    } cases[] = {
        {'1', false, false, "Store1", true},   {'9', false, false, "Store9", true},
        {'0', false, false, "Store10", true},  {'q', false, false, "Store11", true},
        {'y', false, false, "Store16", true},  {'u', false, false, "Store21", false},
        {'p', false, false, "Store24", false}, {'a', false, false, "Store25", false},
        {'l', false, false, "Store33", false}, {'z', false, false, "Store34", false},
        {'c', false, false, "Store36", false}, {'3', true, false, "Store43", true},
        {'0', true, false, "Store50", true},   {'u', false, true, "Store61", false},
        {'c', false, true, "Store76", false},  {'b', false, false, "", true},
        {'Q', false, false, "", true},         {'-', false, false, "", true},
        {'\0', false, false, "", true},
    };
    for (const Case &c : cases) {
        for (TButton *focus : {zp->undostore, zp->StopStoring}) {
            SCOPED_TRACE(std::string(1, c.key) + " on " + focus->Name());
            reset2();
            if (c.topPaged)
                page(zp->row1, updDown);
            if (c.bottomPaged)
                page(zp->rrow2, updDown);
            char k = c.key;
            ASSERT_TRUE(focus->OnKeyPress);
            focus->OnKeyPress(focus, k);
            // Expected for unmapped keys as well: the box is checked whether or not the key names
            // a store.
            EXPECT_TRUE(zp->LinearStore->Checked());
            EXPECT_TRUE(mp->LinearStore->Checked());
            const std::string label = (c.top ? zp->Label3 : zp->Label14)->Caption();
            if (*c.label) {
                EXPECT_EQ(label, c.label);
                EXPECT_TRUE(zp->realing) << "a real-time store starts";
            } else {
                EXPECT_EQ(label, c.top ? "Store1-" : "Store2-");
                EXPECT_FALSE(zp->realing);
            }
            // Drops the take by hand and closes the recorder if it is still running, so the next
            // round can start its own store.
            zp->realing = false;
            if (miditextform->Pauserecord->Enabled())
                miditextform->FormClose(nullptr);
        }
    }
}

// A key reaches the map only on the two buttons that carry it: the window has no key preview.
TEST_F(P2Files, KeysThroughTheWindowOnlyOnTheirButtons)
{
    char k = '5';
    zp->dispatchKeyPress(zp->stopstoreplay, k);
    EXPECT_FALSE(zp->LinearStore->Checked());
    EXPECT_EQ(zp->Label3->Caption(), "Store1-");
    // Set again so the second dispatch gets the same key whatever the first did with the variable.
    k = '5';
    zp->dispatchKeyPress(zp->undostore, k);
    EXPECT_EQ(zp->Label3->Caption(), "Store5");
    EXPECT_TRUE(zp->realing);
    zp->realing = false;
    if (miditextform->Pauserecord->Enabled())
        miditextform->FormClose(nullptr);
}

// Escape, Space and End end a running real-time store into its slot; other keys do nothing.
TEST_F(P2Files, StopKeysEndTheStore)
{
    for (uint16_t key : {27, 32, 35, 13, 65}) {
        SCOPED_TRACE(key);
        reset2();
        char one = '4';
        zp->undostore->OnKeyPress(zp->undostore, one);
        ASSERT_TRUE(zp->realing);
        rectype r;
        r.midinum = 64;
        r.midichan = 1;
        r.midion = true;
        r.vol = 90;
        // The recorder's count becomes the time of the appended row, hence the 3 in the nodes
        // expected below.
        miditextform->timercnt = 3;
        miditextform->appendrow(r);
        uint16_t k = key;
        // A store starts on key press but stops on key up. The release of the key that started it
        // arrives here too, so other keys must not end the take.
        zp->undostore->OnKeyUp(zp->undostore, k, TShiftState{});
        const bool stops = key == 27 || key == 32 || key == 35;
        EXPECT_EQ(zp->realing, !stops);
        EXPECT_EQ(zp->slotrecs[4].saved, stops);
        if (stops) {
            // The count is still 3 at the stop, so the added release has the same time as the
            // strike.
            EXPECT_EQ(nodes(zp->slotrecs[4].st), (std::vector<Node>{{3, 64, true, 1}, {3, 64, false, 1}}))
                << "the note held at the stop is released there";
        }
        zp->realing = false;
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
    }
}

TEST_F(P2Files, ButtonsCaptionsAndHints)
{
    EXPECT_EQ(zp->OpenButts->Caption(), "Open sng");
    EXPECT_EQ(zp->savep->Caption(), "Save");
    EXPECT_EQ(zp->saveasp->Caption(), "Save As");
    for (TButton *b : {zp->OpenButts, zp->savep, zp->saveasp}) {
        EXPECT_EQ(b->Hint(), "Deactivated if Player1 is playing.");
        EXPECT_TRUE(b->Visible());
        // Top grows downwards: the buttons start at or below the lower edge of "Store Undo", and
        // the next check keeps their full height inside the window.
        EXPECT_GE(b->Top(), zp->undostore->Top() + zp->undostore->Height()) << "at the bottom";
        EXPECT_LE(b->Top() + b->Height(), zp->ClientHeight());
    }
}

}  // namespace
