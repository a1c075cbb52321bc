// Song files written from and read into the players' own store slots.
#include "player2/P2Fixture.h"

#include "files.h"

#include "../controls/Helpers.h"

#include "mainwindow/Instrument.h"
#include "songfile/SongFile.h"

#include <QTemporaryDir>

#include <filesystem>
#include <map>

namespace {

// A node of a slot list with every field the file carries but the pitch class, which the
// store functions name again from the voicing table.
struct FileNode {
    int bar, beat, tick, oct, num, time, chan;
    bool on;
    int vol;
    bool operator==(const FileNode &) const = default;
};

std::ostream &operator<<(std::ostream &o, const FileNode &n)
{
    return o << "{" << n.bar << "." << n.beat << "." << n.tick << " o" << n.oct << " n" << n.num << " t" << n.time
             << " ch" << n.chan << (n.on ? " on" : " off") << " v" << n.vol << "}";
}

std::vector<FileNode> fileNodes(midifpointer l)
{
    std::vector<FileNode> v;
    for (; l && l->link; l = l->link)
        v.push_back({l->midii, l->midij, l->midik, l->midioct, l->midinum, l->miditime, l->midichan, l->midion, l->vol});
    return v;
}

midiftype node(const FileNode &n)
{
    midiftype v;
    v.midii = static_cast<uint16_t>(n.bar);
    v.midij = static_cast<uint16_t>(n.beat);
    v.midik = static_cast<uint16_t>(n.tick);
    v.midioct = static_cast<uint8_t>(n.oct);
    v.midinum = static_cast<int16_t>(n.num);
    v.miditime = n.time;
    v.midichan = static_cast<uint8_t>(n.chan);
    v.midion = n.on;
    v.vol = static_cast<int16_t>(n.vol);
    v.midinote = 2;
    return v;
}

// What the slots of one player hold: flag, loop length and nodes.
struct Slot {
    bool saved;
    int length;
    std::vector<FileNode> nodes;
    bool operator==(const Slot &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Slot &s)
{
    o << (s.saved ? "stored" : "empty") << " len " << s.length << " [";
    for (const FileNode &n : s.nodes)
        o << n;
    return o << "]";
}

const std::vector<int> bankSlots = {2, 16, 18, 33, 41, 56, 58, 73};

class SongSlots : public P2Test {
protected:
    void SetUp() override
    {
        P2Test::SetUp();
        Form1->openZplayer = false;
        midiplayer->OpenButtsonly = false;
        midiplayer->setCaption("");
        zmidiplayer->setCaption("");
        for (int c = 1; c <= 16; ++c)
            Instrumentform->ar[c] = Instrumentform->arin[c] = -1;
    }
    void TearDown() override
    {
        Form1->openZplayer = false;
        P2Test::TearDown();
    }
    std::string path(const std::string &name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    static void fillSlot(bool player2, int n, const std::vector<FileNode> &nodes, int loop)
    {
        midifpointer l = newlist();
        for (const FileNode &f : nodes)
            appendnode(l, node(f));
        if (player2) {
            zmidiplayer->releaseslot(zmidiplayer->slotrecs[n].st);
            zmidiplayer->slotrecs[n] = {l, lastnode(l), true};
            zmidiplayer->loopnums[n] = static_cast<uint16_t>(loop);
        } else {
            midiplayer->retirelist(midiplayer->slothead(n));
            midiplayer->slothead(n) = l;
            midiplayer->slotcursor(n) = lastnode(l);
            midiplayer->slotsaved(n) = true;
            midiplayer->loopnums[n] = loop;
        }
    }
    static Slot slot(bool player2, int n)
    {
        if (player2)
            return {zmidiplayer->slotrecs[n].saved, zmidiplayer->loopnums[n], fileNodes(zmidiplayer->slotrecs[n].st)};
        return {midiplayer->slotsaved(n), midiplayer->loopnums[n], fileNodes(midiplayer->slothead(n))};
    }
    static midifpointer cursorOf(bool player2, int n)
    {
        return player2 ? zmidiplayer->slotrecs[n].c : midiplayer->slotcursor(n);
    }
    static midifpointer headOf(bool player2, int n)
    {
        return player2 ? zmidiplayer->slotrecs[n].st : midiplayer->slothead(n);
    }
    // Opens the file through File > Open into the player.
    void open(bool player2, const std::string &p)
    {
        Form1->openZplayer = player2;
        dlg->files.push_back(p);
        Form1->Open1Click(nullptr);
    }

    QTemporaryDir dir;
};

// A slot's nodes as the file gives them back: note-ons keep their velocity only in Player 1.
std::vector<FileNode> readBack(std::vector<FileNode> v, bool player2)
{
    for (FileNode &n : v)
        n.vol = !n.on ? 0 : player2 ? 97 : n.vol;
    return v;
}

}  // namespace

// Every bank of either player through Save and Open: flags, loop lengths, every field of every
// event up to the loop length, negative times, and the identifiers the file names them by.
TEST_F(SongSlots, RoundTripThroughEveryBankOfBothPlayers)
{
    for (bool player2 : {false, true}) {
        SCOPED_TRACE(player2 ? "Player 2" : "Player 1");
        reset();
        reset2();
        std::map<int, std::vector<FileNode>> put;
        int k = 0;
        for (int n : bankSlots) {
            ++k;
            const int loop = 24 * k;
            put[n] = {{1, 1, 0, 4, 60 + k, -k, k, true, 100 + k},   // before the loop start
                      {2, 3, 17, 5, 60 + k, loop, k, false, 0},     // at the loop length: kept
                      {3, 4, 100, 3, 40 + k, loop + 1, k, true, 90}};  // past it: not written
            fillSlot(player2, n, put[n], loop);
        }
        // Player 1's slot 1 is stored from the start; Player 2's is not.
        const Slot slot1 = slot(player2, 1);
        const std::string p = path(player2 ? "p2.sng" : "p1.sng");
        Form1->openZplayer = player2;
        ASSERT_TRUE(Form1->Savechords(p));

        songfile::ParseResult r = songfile::parse(readAll(p));
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<int> ids;
        for (const songfile::SongSection &s : r.song.sections)
            ids.push_back(s.id);
        EXPECT_EQ(ids, player2 ? std::vector<int>({1, 15, 17, 32, 40, 55, 57, 72})
                               : std::vector<int>({0, 1, 15, 17, 32, 40, 55, 57, 72}));
        for (int n : bankSlots)
            EXPECT_EQ(cursorOf(player2, n), lastnode(headOf(player2, n))) << "the walk leaves the cursor at the end";

        // Other contents in between: the file's slots replace them, a slot it does not name
        // ends up empty.
        for (int n : bankSlots)
            fillSlot(player2, n, {{9, 9, 9, 9, 30, 5, 16, true, 1}}, 7);
        fillSlot(player2, 5, {{9, 9, 9, 9, 30, 5, 16, true, 1}}, 7);
        open(player2, p);
        for (int n : bankSlots) {
            std::vector<FileNode> want = put[n];
            const int loop = want[1].time;
            want.pop_back();
            EXPECT_EQ(slot(player2, n), (Slot{true, loop, readBack(want, player2)})) << n;
            EXPECT_EQ(cursorOf(player2, n), lastnode(headOf(player2, n))) << n;
        }
        EXPECT_FALSE(slot(player2, 5).saved);
        if (!player2)
            EXPECT_EQ(slot(player2, 1), slot1) << "slot 1 came back with the list it had";
        EXPECT_EQ(midiplayer->loopnumarp, -1);
        EXPECT_EQ(zmidiplayer->loopnumarp, -1);
    }
}

// Identifiers go to slot identifier + 1 in either player; a length of 0 leaves the slot the
// recording counter; a length above 32767 is kept whole; an identifier that names no slot
// stores nothing anywhere.
TEST_F(SongSlots, IdentifiersLengthsAndSlotsNamedByNothing)
{
    songfile::SongFile s;
    const songfile::SongEvent e{1, 1, 0, 3, 4, 62, 6, 2, true, 100};
    struct Sec {
        int id, length, slot, want;  // want: the slot's loop length, -1 not stored
    } secs[] = {
        {3, 0, 4, 77},   {17, 40000, 18, 40000}, {40, 48, 41, 48},
        {57, 12, 58, 12}, {72, 96, 73, 96},      {16, 24, 17, -1},
        {33, 24, 34, -1}, {39, 24, 40, -1},      {56, 24, 57, -1},
    };
    for (const Sec &x : secs)
        s.sections.push_back({x.id, static_cast<uint16_t>(x.length), {e}});
    const std::string p = path("ids.sng");
    writeAll(p, songfile::write(s));
    for (bool player2 : {false, true}) {
        SCOPED_TRACE(player2 ? "Player 2" : "Player 1");
        reset();
        reset2();
        miditextform->timercnt = 77;
        const Slot slot1 = slot(player2, 1);
        open(player2, p);
        for (const Sec &x : secs) {
            if (x.want < 0)
                continue;
            EXPECT_TRUE(slot(player2, x.slot).saved) << x.slot;
            EXPECT_EQ(slot(player2, x.slot).length, x.want) << x.slot;
            EXPECT_EQ(slot(player2, x.slot).nodes.size(), 1u) << x.slot;
        }
        int stored = 0;
        for (int n = 1; n <= 73; ++n)
            stored += p2slot::valid(n) && slot(player2, n).saved && n != 1;
        EXPECT_EQ(stored, 5) << "only the five named slots";
        if (!player2)
            EXPECT_EQ(slot(player2, 1), slot1);
        else
            EXPECT_FALSE(slot(player2, 1).saved);
        EXPECT_EQ(player2 ? zmidiplayer->storepat : midiplayer->storepat, 73) << "the last slot stored";
        EXPECT_FALSE(player2 ? zmidiplayer->arpoverwrite : midiplayer->arpoverwrite);
        EXPECT_EQ(miditextform->mr1st, miditextform->mr1c) << "the recording list ends empty";
        EXPECT_EQ(miditextform->mr1st->link, nullptr);
    }
}

// The duplicate filter works per section: a note-on repeating channel, note and time of an
// earlier one in its section is dropped, the same note-on in another slot is kept.
TEST_F(SongSlots, DuplicateNoteOnsDroppedPerSection)
{
    songfile::SongFile s;
    s.sections.push_back({1, 48, {{1, 1, 0, 3, 4, 62, 6, 2, true, 100}, {1, 1, 0, 3, 4, 62, 6, 2, true, 90},
                                  {1, 1, 0, 3, 4, 62, 6, 3, true, 90}, {1, 1, 0, 3, 4, 62, 9, 2, false, 0}}});
    s.sections.push_back({2, 48, {{1, 1, 0, 3, 4, 62, 6, 2, true, 80}}});
    const std::string p = path("dup.sng");
    writeAll(p, songfile::write(s));
    open(false, p);
    std::vector<std::array<int, 3>> got;
    for (const FileNode &n : slot(false, 2).nodes)
        got.push_back({n.time, n.chan, n.vol});
    EXPECT_EQ(got, (std::vector<std::array<int, 3>>{{6, 2, 100}, {6, 3, 90}, {9, 2, 0}}));
    EXPECT_EQ(slot(false, 3).nodes.size(), 1u);
}

// A note released and struck again at one tick is a strike of its own: the take comes back
// from Save As and Open whole and plays on, off, on at that tick. A note-on while its note
// still sounds is the repeat that is dropped.
TEST_F(SongSlots, ReStrikeAtOneTickKeptThroughSaveAsAndOpen)
{
    const std::vector<FileNode> take = {{1, 1, 0, 4, 65, 34, 1, true, 80},
                                        {1, 1, 0, 4, 65, 34, 1, false, 0},
                                        {1, 1, 0, 4, 65, 34, 1, true, 90},
                                        {1, 1, 0, 4, 65, 39, 1, false, 0}};
    struct Case {
        const char *what;
        std::vector<FileNode> stored, back;
    } cases[] = {
        {"re-strike", take, take},
        {"repeat while it sounds",
         {take[0], {1, 1, 0, 4, 65, 34, 1, true, 90}, take[3]},
         {take[0], take[3]}},
        {"repeat after the release of another note",
         {take[0], {1, 1, 0, 4, 66, 34, 1, false, 0}, {1, 1, 0, 4, 65, 34, 1, true, 90}, take[3]},
         {take[0], {1, 1, 0, 4, 66, 34, 1, false, 0}, take[3]}},
    };
    for (const Case &c : cases) {
        fillSlot(false, 1, c.stored, 48);
        const std::string p = path("restrike.sng");
        dlg->files.push_back(p);
        midiplayer->saveasp->Click();
        fillSlot(false, 1, {}, 48);
        open(false, p);
        EXPECT_EQ(slot(false, 1), (Slot{true, 48, c.back})) << c.what;
    }

    // The re-strike plays: on, off and on again in one tick, the release at a later one.
    fillSlot(false, 1, take, 48);
    const std::string p = path("play.sng");
    dlg->files.push_back(p);
    midiplayer->saveasp->Click();
    fillSlot(false, 1, {}, 48);
    open(false, p);
    mem->clearSent();
    qvtest::click(midiplayer->playbuts[1]->widget());
    ASSERT_TRUE(storeplay);
    std::vector<std::pair<int, Bytes>> got;
    const std::vector<std::vector<Bytes>> ticks = perTick(120);  // more than one pass of the loop
    for (size_t i = 0; i < ticks.size(); ++i)
        for (const Bytes &b : ticks[i])
            if (b.size() == 3 && b[1] == 65 && (b[0] & 0xE0) == 0x80 && got.size() < 4)
                got.push_back({int(i), b});
    ASSERT_EQ(got.size(), 4u);
    const int at = got[0].first;
    EXPECT_EQ(got[1].first, at);
    EXPECT_EQ(got[2].first, at);
    EXPECT_GT(got[3].first, at);
    std::vector<Bytes> bytes;
    for (const auto &g : got)
        bytes.push_back(g.second);
    EXPECT_EQ(bytes, (std::vector<Bytes>{on(1, 65, 80), off(1, 65), on(1, 65, 90), off(1, 65)}));
}

// A section that replaces the slot the Main list plays from moves the Main list onto the new
// list, in either player.
TEST_F(SongSlots, MainListFollowsItsReplacedSlot)
{
    songfile::SongFile s;
    s.sections.push_back({17, 48, {{1, 1, 0, 3, 4, 62, 6, 2, true, 100}}});
    const std::string p = path("main.sng");
    writeAll(p, songfile::write(s));
    for (bool player2 : {false, true}) {
        fillSlot(player2, 18, {{1, 1, 0, 4, 50, 0, 1, true, 90}}, 24);
        mainst = mainc = headOf(player2, 18);
        open(player2, p);
        EXPECT_EQ(mainst, headOf(player2, 18)) << player2;
        EXPECT_EQ(fileNodes(mainst).size(), 1u);
        EXPECT_EQ(fileNodes(mainst)[0].num, 62);
    }
}

// File > Open while a stored loop plays: Player 1's Stop releases what sounds (the port's
// reset, then the keyboard view's sweep) before the file is read, and the file's slot replaces
// the playing one instead of being appended to it.
TEST_F(SongSlots, OpenWhileALoopPlaysStopsItFirst)
{
    songfile::SongFile s;
    s.sections.push_back({0, 48, {{1, 1, 0, 3, 4, 62, 6, 2, true, 100}}});
    const std::string p = path("playing.sng");
    writeAll(p, songfile::write(s));
    fillSlot(false, 1, {{1, 1, 0, 4, 50, 0, 1, true, 90}, {1, 1, 0, 4, 50, 5, 1, false, 0}}, 24);
    mainst = mainc = mp->mf12st;
    mainloop = 24;
    storeplay = true;
    LayoutForm->NoteOff(60, 0, 1);  // the fixture's own note
    LayoutForm->NoteOn(64, 100, 2);
    LayoutForm->NoteOn(67, 100, 3);
    mem->clearSent();

    open(false, p);
    std::vector<Bytes> want;
    for (int c = 0; c < 16; ++c) {
        if (c == 1)
            want.push_back({0x81, 64, 0});
        if (c == 2)
            want.push_back({0x82, 67, 0});
        want.push_back({uint8_t(0xB0 | c), 64, 0});
        want.push_back({uint8_t(0xB0 | c), 123, 0});
    }
    for (int note = 20; note <= 120; ++note)
        for (int c = 1; c <= 16; ++c)
            if (c != 10)
                want.push_back({uint8_t(0x80 + c - 1), uint8_t(note), 0});
    EXPECT_EQ(sent(), want);
    EXPECT_FALSE(storeplay);
    EXPECT_EQ(slot(false, 1), (Slot{true, 48, {{1, 1, 0, 4, 62, 6, 2, true, 100}}}));
}

// The stop before File > Open is the one of the player that plays, also for a paused loop.
TEST_F(SongSlots, OpenStopsThePlayerThatPlays)
{
    songfile::SongFile s;
    s.sections.push_back({0, 48, {{1, 1, 0, 3, 4, 62, 6, 2, true, 100}}});
    const std::string p = path("either.sng");
    writeAll(p, songfile::write(s));
    struct Case {
        bool p2, playing, paused;
    } cases[] = {{false, true, false}, {true, true, false}, {false, false, true}, {true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.p2 ? "Player 2" : "Player 1") + (c.paused ? " paused" : " playing"));
        midiplayer->RepClick->setChecked(true);
        zmidiplayer->RepClick->setChecked(true);
        p2active = c.p2;
        storeplay = c.playing;
        playpause = c.paused;
        open(false, p);
        EXPECT_FALSE(storeplay);
        EXPECT_FALSE(playpause);
        EXPECT_EQ(midiplayer->RepClick->Checked(), c.p2) << "Player 1's Stop unchecks its box";
        EXPECT_EQ(zmidiplayer->RepClick->Checked(), !c.p2) << "Player 2's Stop unchecks its box";
        midiplayer->RepClick->setChecked(false);
        zmidiplayer->RepClick->setChecked(false);
        p2active = false;
    }
}

// Of the trailer only the addressed player's song step, division and beats per bar change
// (to 25, 192 and 4, whatever the file says); Player 1's channel labels 1 to 7 are hidden.
TEST_F(SongSlots, TrailerResetsTheAddressedPlayersSongFieldsAndLabelsHide)
{
    songfile::SongFile s;
    s.settings[0] = 30;
    s.settings[1] = 96;
    s.settings[2] = 3;
    const std::string p = path("trailer.sng");
    writeAll(p, songfile::write(s));
    for (bool player2 : {false, true}) {
        SCOPED_TRACE(player2 ? "Player 2" : "Player 1");
        mp->sngfvar = zp->sngfvar = 7;
        mp->sngdivsn = zp->sngdivsn = 9;
        mp->sngbpm = zp->sngbpm = 2;
        for (TLabel *l : mp->clabs)
            if (l)
                l->setVisible(true);
        open(player2, p);
        const auto fields = [](auto *pl) { return std::array<int, 3>{pl->sngfvar, pl->sngdivsn, pl->sngbpm}; };
        EXPECT_EQ(fields(mp), player2 ? (std::array<int, 3>{7, 9, 2}) : (std::array<int, 3>{25, 192, 4}));
        EXPECT_EQ(fields(zp), player2 ? (std::array<int, 3>{25, 192, 4}) : (std::array<int, 3>{7, 9, 2}));
        for (int i = 1; i <= 12; ++i)
            if (mp->clabs[i])
                EXPECT_EQ(mp->clabs[i]->Visible(), i > 7) << i;
    }
}
