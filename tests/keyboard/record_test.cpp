// Chords recorded into the Player's stored lists, and the rows of the Export Record list.
#include "editors/voiceinfoUnit.h"
#include "KbFixture.h"
#include "common/GenSwitches.h"

namespace {
// One stored note cut down to the fields the tests compare, so a whole list can be checked with a
// single EXPECT_EQ. Fields left out here, such as midii and midioct, are read from the node itself
// where a test needs them.
struct Node {
    int time, note, chan;
    bool on;
    int vol;
    bool operator==(const Node &) const = default;
};

// GoogleTest picks this up to print readable nodes when a comparison fails.
std::ostream &operator<<(std::ostream &o, const Node &n)
{
    return o << "{" << n.time << ", " << n.note << ", ch" << n.chan << (n.on ? ", on" : ", off")
             << ", vol " << n.vol << "}";
}

// The nodes before the end node.
std::vector<Node> nodes(midifpointer head)
{
    std::vector<Node> v;
    // The last node has no link and is dropped, so a closing node shows up in the result only once
    // something follows it. A null head or a lone end node gives an empty vector.
    for (midifpointer p = head; p && p->link; p = p->link)
        v.push_back({p->miditime, p->midinum, p->midichan, p->midion, p->vol});
    return v;
}

struct Row {
    int note, pc, oct, chan, vol;
    bool on;
    unsigned time;
    bool operator==(const Row &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Row &r)
{
    return o << "{" << r.note << ", pc" << r.pc << ", oct" << r.oct << ", ch" << r.chan << ", vol "
             << r.vol << (r.on ? ", on" : ", off") << ", t" << r.time << "}";
}

std::vector<Row> rows()
{
    std::vector<Row> v;
    // As in nodes(), the chain's last node is left out, and a null mr1st gives no rows.
    for (recpointer p = miditextform->mr1st; p && p->link; p = p->link)
        v.push_back({p->midinum, p->midinote, p->midioct, p->midichan, p->vol, p->midion, p->miditime});
    return v;
}
}  // namespace

// The list is 192 long and a section 48, so a chord pressed at count 10 falls at 10, 58, 106 and
// 154. New nodes go to the list's end, so the expected lists follow the order of recording, not of
// time.
class RecordTest : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        genswitch::play(true);
        genswitch::rec(true);
        playMain({{0, 50, 1}, {20, 50, 0}}, 192);
        mp->mtimercnt = 10;
        mp->numinloop = 48;
        // The chord test looks for this value as the index set in linkms, and for the 2, 3 and 4
        // below as a recorded note's midii, midij and midik.
        mp->buttnon = 3;
        posbar = 2;
        posbeat = 3;
        postick = 4;
    }
    const std::vector<Node> original{{0, 50, 1, true, 0}, {20, 50, 1, false, 0}};
    // A recording's closing node: loop length 192 + 5000, nothing else.
    const Node closing{5192, 0, 0, false, 0};

    // Expects note 62 on channel 4, which is what the D chord gives when pressed with
    // notplayeddn(4), once for each time and after the two notes already there.
    std::vector<Node> withNew(std::initializer_list<int> times, bool on = true, int vol = 80)
    {
        std::vector<Node> v = original;
        for (int t : times)
            v.push_back({t, 62, 4, on, vol});
        return v;
    }
};

TEST_F(RecordTest, ChordGoesIntoEverySectionByTheRecordStyle)
{
    struct Case {
        const char *what;
        int style, section;
        std::vector<int> times;
    };
    // Against the straight times, style 1 puts the third note 24 later (106 to 130), style 2 the
    // fourth 36 later (154 to 190), and style 3 the second 12 later and the fourth 36 later. With
    // section 2 chosen only 10 + 48 = 58 is left, whatever the style.
    const std::vector<Case> cases = {
        {"Straight Repeat", 0, 0, {10, 58, 106, 154}},
        {"Style 1: even sections long", 1, 0, {10, 58, 130, 154}},
        {"Style 2: every third long", 2, 0, {10, 58, 106, 190}},
        {"Style 3: two of three long", 3, 0, {10, 70, 106, 190}},
        {"one section chosen: straight", 1, 2, {58}},
    };
    for (const auto &c : cases) {
        // Recording appends to mainst, so each case needs a new list or it would also see the
        // notes of the case before.
        freelist(ownedMain);
        playMain({{0, 50, 1}, {20, 50, 0}}, 192);
        // Cleared so that the check of linkms[3] below proves this case's recording set it.
        mp->linkms.fill(false);
        genswitch::recStyle(c.style);
        mp->atloopSpin->setValue(c.section);
        show(classes({D}));  // D of slot 5 (62) lies in the window
        pg->notplayeddn(4);
        std::vector<Node> expect = original;
        for (int t : c.times)
            expect.push_back({t, 62, 4, true, 80});
        EXPECT_EQ(nodes(mainst), expect) << c.what;
        midifpointer end = lastnode(mainst);
        EXPECT_EQ(end->miditime, 192 + 5000) << c.what << ": the closing node";
        EXPECT_EQ(end->link, nullptr);
        EXPECT_TRUE(mp->linkms[3]) << c.what;
    }
    // The other fields of a recorded note.
    midifpointer p = mainst->link->link;
    // mainst is still the last case's list; two links on from its head, past the two notes of
    // playMain, stands the recorded one.
    EXPECT_EQ(p->midinote, D);
    // In these lists midioct holds the pitch class again, while a pressed key's row in the Export
    // Record list has the slot, 5, there.
    EXPECT_EQ(p->midioct, D);
    EXPECT_TRUE(p->midimoveud);
    EXPECT_EQ(p->midii, 2);
    EXPECT_EQ(p->midij, 3);
    EXPECT_EQ(p->midik, 4);
}

// The list is not kept in time order: the second chord's 20 stands behind the first closing node's
// 5192. Code walking the list must not take that node for the end; only a null link marks it.
TEST_F(RecordTest, SecondChordFollowsTheClosingNodeOfTheFirst)
{
    show(classes({D}));
    pg->notplayeddn(4);
    mp->mtimercnt = 20;
    pg->notplayeddn(4);
    // The first recording's closing node keeps its place and its time.
    std::vector<Node> expect = withNew({10, 58, 106, 154});
    expect.push_back(closing);
    for (int t : {20, 68, 116, 164})
        expect.push_back({t, 62, 4, true, 80});
    EXPECT_EQ(nodes(mainst), expect);
    EXPECT_EQ(lastnode(mainst)->miditime, 5192);
}

TEST_F(RecordTest, ChordGoesIntoTheListTheRadiosChoose)
{
    midifpointer acc = newlist(), acc2 = newlist();
    mp->mfsustst = acc;
    mp->ntrlst = acc2;
    // With samSpin at 1 a press leaves one note, at 10, instead of one for each section.
    mp->samSpin->setValue(1);
    pg->setacc->setChecked(true);
    show(classes({D}));
    pg->notplayeddn(4);
    pg->setacc2->setChecked(true);
    pg->notplayeddn(5);
    EXPECT_EQ(nodes(mainst), original);
    EXPECT_EQ(nodes(acc), (std::vector<Node>{{10, 62, 4, true, 80}}));
    EXPECT_EQ(nodes(acc2), (std::vector<Node>{{10, 62, 5, true, 80}}));
    // Both list pointers are cleared before the lists are freed, so the Player never holds a freed
    // one. The press between them also checks that a null list is tolerated.
    mp->ntrlst = nullptr;
    pg->notplayeddn(5);  // no Acc2 list: nothing to record into
    mp->mfsustst = nullptr;
    freelist(acc);
    freelist(acc2);
}

TEST_F(RecordTest, NothingIsRecordedWithoutItsConditions)
{
    struct Case {
        const char *what;
        std::function<void()> set;
    };
    // Each case breaks a single condition, and the end of the loop puts them all back, so a
    // failure points to that condition alone.
    const std::vector<Case> cases = {
        {"generator Rec off", [] { genswitch::rec(false); }},
        {"neither Play nor Strum", [] { genswitch::play(false); }},
        {"Repeat Count runs", [this] { mp->repeatbool = true; }},
        {"Player 2 owns the tick", [] { p2active = true; }},
        {"the loop is paused", [] { playpause = true; }},
    };
    for (const auto &c : cases) {
        c.set();
        show(classes({D}));
        pg->notplayeddn(4);
        EXPECT_EQ(nodes(mainst), original) << c.what;
        genswitch::rec(true);
        genswitch::play(true);
        mp->repeatbool = p2active = playpause = false;
    }
    genswitch::play(false);
    genswitch::strum(true);  // Strum records too
    pg->notplayeddn(4);
    // The paused loop recorded no notes but closed the list; the new notes follow that node.
    std::vector<Node> expect = original;
    expect.push_back(closing);
    for (int t : {10, 58, 106, 154})
        expect.push_back({t, 62, 4, true, 80});
    EXPECT_EQ(nodes(mainst), expect);
}

TEST_F(RecordTest, SnapToPutsAnOffAndAnOnAtTheLastPatternTime)
{
    struct Case {
        int count;
        std::vector<int> pattern;
        int time;
    };
    // The note goes to the latest pattern time not after the count, wrapped into the loop. At
    // count 10 that is 9, as 12 is still to come; at 250 it is 240, giving 48; at 300 it is 40 +
    // 250 = 290, giving 98; at 600 it is 540, giving 156.
    const std::vector<Case> cases = {
        {10, {5, 9, 12}, 9},
        {250, {240, 251}, 240 % 192},
        {300, {40}, (40 + 250) % 192},
        {600, {40}, (40 + 500) % 192},
    };
    genswitch::snapTo(true);
    for (const auto &c : cases) {
        freelist(ownedMain);
        playMain({{0, 50, 1}, {20, 50, 0}}, 192);
        // Times left from the case before could lie nearer to the count and be chosen instead.
        pg->tmonlyset.reset();
        for (int t : c.pattern)
            pg->tmonlyset.set(static_cast<size_t>(t));
        mp->mtimercnt = static_cast<uint16_t>(c.count);
        show(classes({D}));
        pg->notplayeddn(4);
        std::vector<Node> expect = original;
        expect.push_back({c.time, 62, 4, false, 80});
        expect.push_back({c.time, 62, 4, true, 80});
        EXPECT_EQ(nodes(mainst), expect) << "count " << c.count;
        EXPECT_EQ(lastnode(mainst)->miditime, 5192);
    }
}

TEST_F(RecordTest, ReleaseRecordsNoteOffsWhereThePlayersReachThem)
{
    mp->samSpin->setValue(1);
    show(classes({D}));
    pg->notplayeddn(4);
    mp->mtimercnt = 30;
    pg->notplayedup(4);
    // The release at count 30 is stored one earlier, at 29, with volume 0. It stands behind the
    // press's closing node and gets a closing node of its own, which nodes() drops.
    EXPECT_EQ(nodes(mainst), (std::vector<Node>{original[0], original[1], {10, 62, 4, true, 80},
                                                closing, {29, 62, 4, false, 0}}));
    EXPECT_EQ(lastnode(mainst)->miditime, 5192);
}

TEST_F(RecordTest, PlayButtonRecordsThePlayedKeysPerSection)
{
    genswitch::play(false);
    genswitch::rec(false);
    pg->rec->setChecked(true);
    // Count 48 is a whole section, so the notes fall at 48, 96, 144 and 192, not at 0; the last
    // one equals the loop length.
    mp->mtimercnt = 48;  // at a section's end the key goes to its last step
    show(classes({D}));
    keypos[D]->marked[5] = true;
    pg->keepplay = true;
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    EXPECT_EQ(nodes(mainst), withNew({48, 96, 144, 192}, true, 97));
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    // Two notes from playMain and four presses. Had the release added even a closing node, the
    // press's own would no longer be last and the size would be 7.
    EXPECT_EQ(nodes(mainst).size(), 6u) << "the keyboard's Rec records the presses only";

    voiceinfo->rec->setChecked(true);
    pg->pplayButt->doMouseUp(mbLeft, {}, 5, 5);
    auto v = nodes(mainst);
    // The six from before, the press's closing node, now no longer last, and four releases.
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[6], closing) << "the press's closing node stays";
    EXPECT_EQ(v[7], (Node{48, 62, 4, false, 97})) << "the Mix window's Rec records releases";

    pg->patloop->setChecked(true);
    pg->pplayButt->doMouseDown(mbLeft, {}, 5, 5);
    v = nodes(mainst);
    // The one more entry is the closing node of the releases, which comes into view because the
    // new closing node follows it.
    ASSERT_EQ(v.size(), 12u) << "At Lp writes no per-section notes, only a closing node";
    EXPECT_EQ(v[11], closing);
}

TEST_F(RecordTest, ExportRecordRowsFollowEveryNoteSentAndReleased)
{
    storeplay = false;
    genswitch::rec(false);
    miditextform->StartresetClick(nullptr);
    // Stopped so that the counts stay where the test puts them; resuming below is followed by the
    // same step.
    mp->Timer1->setEnabled(false);
    ASSERT_TRUE(miditextform->recording());
    EXPECT_EQ(miditextform->timercnt, 1);
    EXPECT_EQ(posbar, 1);
    show(classes({D, Fs}));
    pg->notplayeddn(4);
    miditextform->timercnt = 7;
    pg->notplayedup(4);
    // Rows take timercnt as their time, 1 for the presses and 7 for the releases. A release row
    // has volume 0 and 1 for both pitch class and octave, whatever the key, and the releases come
    // in rising note order, 54 before 62.
    EXPECT_EQ(rows(), (std::vector<Row>{{62, D, 5, 4, 80, true, 1},
                                        {54, Fs, 5, 4, 80, true, 1},
                                        {54, 1, 1, 4, 0, false, 7},
                                        {62, 1, 1, 4, 0, false, 7}}))
        << "each release is logged once, by the release of the held notes";
    EXPECT_EQ(miditextform->mr1st->midii, 1);
    EXPECT_EQ(miditextform->mr1st->midik, 0);
    EXPECT_EQ(miditextform->mr1c->link, nullptr);

    const size_t before = rows().size();
    miditextform->Pauserecord->Click();
    EXPECT_EQ(miditextform->Pauserecord->Caption(), "Resume");
    pg->notplayeddn(4);
    pg->notplayedup(4);
    EXPECT_EQ(rows().size(), before) << "paused";
    miditextform->Pauserecord->Click();
    mp->Timer1->setEnabled(false);
    // The mask has one bit for each channel, so bit 4 shuts out the channel that notplayeddn(4)
    // plays on.
    mp->midiinchans = 1u << 4;
    pg->notplayeddn(4);
    EXPECT_EQ(rows().size(), before) << "a MIDI-input channel is never recorded";
    mp->midiinchans = 0;
    pg->notplayeddn(4);
    // One row for each of the two keys, D and F#.
    EXPECT_EQ(rows().size(), before + 2);
    miditextform->FormClose(nullptr);
    EXPECT_FALSE(miditextform->recording());
}
