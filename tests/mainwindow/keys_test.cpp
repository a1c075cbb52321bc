// The computer-keyboard modes, the Shift-wheel zoom, Step Transpose and the Main-list replace.
#include "form_fixture.h"

#include "editors/pianorollUnit.h"
#include "mainwindow/Help.h"
#include "mainwindow/KeyModes.h"
#include "mainwindow/MainReplace.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {
enum : int { D = 1, E = 3 };
}  // namespace

class KeysTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Tmidiplayer *m = midiplayer;
        m->nm = m->nm2 = m->lastnm = m->mnote = m->oc = m->sentnm = 0;
        m->vplayed = false;
        midiplayer->vo = 124;
        midiplayer->ch = 4;
        midiplayer->chanset = ALLBUT10;
        LayoutForm->NoteOn(60, 0, 1);  // opens the port
        mem->clearSent();
    }
    void TearDown() override
    {
        f().S2->setChecked(true);
        midiplayer->chanset = ALLBUT10;
        MainWindowTest::TearDown();
    }
    void press(char c) { f().FormKeyPress(&f(), c); }
    // A key goes down in the window and comes up again there.
    void release(uint16_t k)
    {
        uint16_t down = k;
        if (f().OnKeyDown)
            f().OnKeyDown(&f(), down, {});
        f().FormKeyUp(&f(), k, {});
    }
};

TEST(KeyModeTables, StorePlayAndChannelKeys)
{
    const std::string store = "1234567890qwertyuopasdfgjklzxc";
    const std::vector<int> buttons = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36};
    for (size_t i = 0; i < store.size(); ++i)
        EXPECT_EQ(keymodes::storeButton(store[i]), buttons[i]) << store[i];
    EXPECT_EQ(keymodes::storeButton('i'), 0);
    EXPECT_EQ(keymodes::storeButton('h'), -1);
    EXPECT_EQ(keymodes::storeButton('Q'), -1) << "upper case is no key";
    const std::string play = "awqsedfrtgyhujkiolp";
    const std::vector<int> notes = {60, 61, 61, 62, 63, 64, 65, 66, 66, 67,
                                    68, 69, 70, 71, 72, 73, 73, 74, 76};
    for (size_t i = 0; i < play.size(); ++i)
        EXPECT_EQ(keymodes::playNote(play[i]), notes[i]) << play[i];
    EXPECT_EQ(keymodes::playNote('b'), 0);
    EXPECT_EQ(keymodes::selectChannel('9'), 9);
    EXPECT_EQ(keymodes::selectChannel('u'), 16);
    EXPECT_EQ(keymodes::selectChannel('0'), 0);
}

TEST_F(KeysTest, PlayModeSoundsOnceAndReleasesWhatItStruck)
{
    f().P1->OnClick(f().P1);
    ASSERT_TRUE(f().P1->Checked());
    press('a');
    press('a');  // held: no repeat
    press('s');
    EXPECT_EQ(mem->sentBytes(), (std::vector<Bytes>{{0x93, 60, 124}, {0x93, 62, 124}}));
    // The mode plays on Player 1's own fields.
    EXPECT_EQ(midiplayer->nm, 62);
    EXPECT_EQ(midiplayer->lastnm, 62);
    EXPECT_EQ(midiplayer->sentnm, 62);
    EXPECT_TRUE(midiplayer->vplayed);
    mem->clearSent();
    release(65);
    EXPECT_FALSE(midiplayer->vplayed);
    EXPECT_EQ(midiplayer->lastnm, 0);
    // Of the key band's sweep only the notes the keys struck go out.
    EXPECT_EQ(mem->sentBytes(), (std::vector<Bytes>{{0x83, 60, 0}, {0x83, 62, 0}}));
    // A digit changes the channel and sounds nothing.
    mem->clearSent();
    press('7');
    EXPECT_EQ(midiplayer->ch, 7);
    EXPECT_TRUE(mem->sentBytes().empty());
    // Velocity and octave steps.
    for (int k = 0; k < 6; ++k)
        press('c');
    EXPECT_EQ(midiplayer->vo, 4);
    for (int k = 0; k < 7; ++k)
        press('v');
    EXPECT_EQ(midiplayer->vo, 124);
    for (int k = 0; k < 4; ++k)
        press('x');
    EXPECT_EQ(midiplayer->oc, 36);
    for (int k = 0; k < 6; ++k)
        press('z');
    EXPECT_EQ(midiplayer->oc, -12);
}

TEST_F(KeysTest, PlayReleaseEndsTheNoteActuallySentAndRecordsBothEnds)
{
    f().P1->OnClick(f().P1);
    struct Case {
        const char *what;
        int oc;
        int fitted;                // the note the harmonizing sounded as well, 0: none
        std::vector<Bytes> ends;   // the note-offs of the release
    };
    const Case cases[] = {
        {"the key's own note", 12, 0, {{0x83, 76, 0}}},
        {"a fitted note inside the sweep", 0, 70, {{0x83, 64, 0}, {0x83, 70, 0}}},
        {"a fitted note below the sweep", 0, 57, {{0x83, 64, 0}, {0x83, 57, 0}}},
        {"a fitted note above the sweep an octave up", 12, 90, {{0x83, 76, 0}, {0x83, 90, 0}}},
    };
    for (const Case &c : cases) {
        midiplayer->oc = static_cast<int16_t>(c.oc);
        midiplayer->lastnm = 0;
        mem->clearSent();
        press('d');
        EXPECT_EQ(mem->sentBytes(), (std::vector<Bytes>{{0x93, uint8_t(64 + c.oc), 124}})) << c.what;
        if (c.fitted) {  // as harmckeyb would leave it, the note sounding
            midiplayer->sentnm = static_cast<int16_t>(c.fitted);
            playerkeys::playkeynotes.strike(c.fitted, 124, 4);
        }
        mem->clearSent();
        release(68);
        EXPECT_EQ(mem->sentBytes(), c.ends) << c.what;
        EXPECT_EQ(midiplayer->sentnm, 0) << c.what;
    }
    // Step 2 asks the Grid's "Harmonize Add/Move": with it ticked the key goes through harmckeyb.
    pianoroll->harmv->setChecked(true);
    midiplayer->oc = 0;
    mem->clearSent();
    press('g');
    EXPECT_EQ(mem->sentBytes(), (std::vector<Bytes>{{0x93, uint8_t(midiplayer->nm), 124}}));
    EXPECT_EQ(midiplayer->nm2, 67) << "the key's own note is kept for the release";
    EXPECT_EQ(midiplayer->lastnm, 67);
    pianoroll->harmv->setChecked(false);
    release(71);
}

TEST_F(KeysTest, SelectChannelAndItsRelease)
{
    f().S1->OnClick(f().S1);
    press('r');
    EXPECT_EQ(midiplayer->chanset, chanset32{1} << 13);
    release('R');
    EXPECT_EQ(midiplayer->chanset, chanset32{1} << 13);
    press('b');
    EXPECT_EQ(midiplayer->chanset, 0u);
    release('B');
    EXPECT_EQ(midiplayer->chanset, ALLBUT10);
}

TEST_F(KeysTest, StoreModeTicksStoreRealTimeAndArrowsMoveTheAccList)
{
    f().S2->OnClick(f().S2);
    midiplayer->LinearStore->setChecked(false);
    press('m');
    EXPECT_TRUE(midiplayer->LinearStore->Checked());
    // The help key opens the help instead and leaves "Store Real Time" alone.
    midiplayer->LinearStore->setChecked(false);
    press('h');
    EXPECT_FALSE(midiplayer->LinearStore->Checked());
    EXPECT_EQ(HelpForm->prevform, 1);
    HelpForm->Hide();
    HelpForm->FindDialog1->Hide();
    const int32_t accloop = midiplayer->loopnums[17];
    midiplayer->loopnums[17] = 96;
    // An empty Acc loop: the arrows do nothing.
    midifpointer saved = midiplayer->mfsustst;
    midiplayer->mfsustst = newlist();
    release(37);
    midiftype v;
    v.miditime = 10;
    v.midion = true;
    appendnode(midiplayer->mfsustst, v);
    release(39);
    release(39);
    EXPECT_EQ(midiplayer->mfsustst->miditime, 12);
    release(40);
    EXPECT_EQ(midiplayer->mfsustst->miditime, 11);
    // The main window's keys wrap within the Acc loop: below 0 is its last tick.
    midiplayer->mfsustst->miditime = 0;
    release(37);
    EXPECT_EQ(midiplayer->mfsustst->miditime, 95);
    release(38);
    EXPECT_EQ(midiplayer->mfsustst->miditime, 0);
    midiplayer->loopnums[17] = accloop;
    freelist(midiplayer->mfsustst);
    midiplayer->mfsustst = saved;
}

TEST_F(KeysTest, ShiftWheelZoomsOncePerClockCount)
{
    f().setWidth(1000);
    f().setHeight(600);
    bool h = false;
    midiplayer->arpseqtim = midiplayer->lastarpseqtim + 1;
    f().FormMouseWheelUp(&f(), TShiftState{ssShift}, 0, 0, h);
    f().FormMouseWheelUp(&f(), TShiftState{ssShift}, 0, 0, h);
    EXPECT_EQ(f().Width(), 1050);
    ++midiplayer->arpseqtim;
    f().FormMouseWheelDown(&f(), {}, 0, 0, h);
    EXPECT_EQ(f().Width(), 1050) << "without Shift the wheel does nothing";
    f().FormMouseWheelDown(&f(), TShiftState{ssShift}, 0, 0, h);
    EXPECT_EQ(f().Width(), 997);
}

TEST_F(KeysTest, StepTransposeMovesEachFilledInputWithItsMarks)
{
    put(1, "D  F# A  ");
    put(3, "C# ");  // input 2 is empty
    f().getscreen();
    curpage.voicemrkd[3][12][4] = true;
    chordpages[curpagenum] = curpage;
    f().setscreen();
    f().StepTransposeClick(nullptr);
    EXPECT_EQ(f().Edit[1]->Text(), "D#  G   A#  ");
    EXPECT_EQ(f().Edit[2]->Text(), "");
    EXPECT_EQ(f().Edit[3]->Text(), "D   ");
    EXPECT_TRUE(curpage.voicemrkd[3][1][4]);
    EXPECT_FALSE(curpage.voicemrkd[3][12][4]);
    EXPECT_EQ(pageclip.chords[1], "D  F# A  ") << "the page before the step";
    // Seven notes: 27 characters, the last blank cut.
    put(1, "D  E  F# G  A  B  C# ");
    f().StepTransposeClick(nullptr);
    EXPECT_EQ(f().Edit[1]->Text().size(), 27u);
}

namespace {
midifpointer list(std::initializer_list<std::array<int, 4>> nodes)  // time, note, chan, on
{
    midifpointer h = newlist();
    for (const auto &n : nodes) {
        midiftype v;
        v.miditime = n[0];
        v.midinum = static_cast<int16_t>(n[1]);
        v.midinote = static_cast<int16_t>(noteClass(n[1]));
        v.midichan = static_cast<uint8_t>(n[2]);
        v.midion = n[3] != 0;
        appendnode(h, v);
    }
    return h;
}
std::vector<int> notesof(midifpointer h)
{
    std::vector<int> v;
    for (midifpointer n = h; n && n->link; n = n->link)
        v.push_back(n->midinum);
    return v;
}
}  // namespace

TEST_F(KeysTest, ReplaceModesAndColumns)
{
    const voicetable &pl = LayoutForm->plonums;
    auto nooff = [](const midiftype &) {};
    mainrepl::Settings s;
    s.mainloop = 192;
    s.loopto = 192;
    s.numinloop = 48;
    // Mode 2 with Mode 0 and one section: every passing node one semitone down; C# to C.
    s.downrepl = true;
    s.mcrepup = false;
    s.mcrepupdn = false;
    midifpointer h = list({{0, 60, 1, 1}, {50, 61, 1, 1}, {60, 62, 10, 1}});
    s.chanset = ALLBUT10;
    EXPECT_EQ(mainrepl::replace(h, s, pl, nooff), 2);
    EXPECT_EQ(notesof(h), (std::vector<int>{59, 60, 62})) << "channel 10 is not selected";
    EXPECT_EQ(h->link->midinote, noteClass(60));
    freelist(h);
    // Mode 3 by sections: a node of section q moves up q.
    s.mcrepup = true;
    s.samSpin = 4;
    h = list({{10, 60, 1, 1}, {100, 60, 1, 1}, {150, 126, 1, 1}});
    EXPECT_EQ(mainrepl::replace(h, s, pl, nooff), 3);
    EXPECT_EQ(notesof(h), (std::vector<int>{60, 62, 126})) << "the first section stays; 129 is no note";
    freelist(h);

    // Mode 4a: the classes not in W move to W's new classes, on/off partners together.
    s = {};
    s.mainloop = s.loopto = 192;
    s.numinloop = 48;
    s.P = 1;
    s.C = 1;
    s.W = 0;
    pcAdd(s.W, D);
    pcAdd(s.W, E);
    h = list({{0, 60, 1, 1}, {0, 60, 1, 0}, {10, 62, 1, 1}});  // C on/off, D
    std::vector<int> offs;
    EXPECT_EQ(mainrepl::replace(h, s, pl, [&](const midiftype &o) { offs.push_back(o.midinum); }), 4);
    EXPECT_EQ(h->midinote, E);
    EXPECT_EQ(h->link->midinote, E) << "the partner follows";
    EXPECT_EQ(h->midinum, h->link->midinum);
    EXPECT_EQ(h->link->link->midinum, 62);
    EXPECT_EQ(offs, (std::vector<int>{60}));
    freelist(h);
    // W equal to the list's classes: nothing to replace.
    h = list({{0, 62, 1, 1}, {5, 64, 1, 1}});
    EXPECT_EQ(mainrepl::replace(h, s, pl, nooff), 4);
    EXPECT_EQ(notesof(h), (std::vector<int>{62, 64}));
    freelist(h);
    // P = 0: nothing changes.
    s.P = 0;
    h = list({{0, 60, 1, 1}});
    mainrepl::replace(h, s, pl, nooff);
    EXPECT_EQ(notesof(h), (std::vector<int>{60}));
    freelist(h);

    // Octave columns: nearest within 6, else the fall-backs.
    int oct = 0;
    const int k = mainrepl::column(pl, D, pl[D][4].note + 2, oct);
    EXPECT_EQ(k, 4);
    EXPECT_EQ(oct, 0);
    int far = 0;
    for (int c = 3; c <= 6; ++c)
        far = std::max<int>(far, pl[D][c].note);
    if (far + 7 <= 127 && far + 7 > 88) {
        EXPECT_EQ(mainrepl::column(pl, D, far + 7, oct), 3);
        EXPECT_EQ(oct, 12);
    }
}

TEST_F(KeysTest, ReplaceColumnsNearestWithinSixElseTheFallBacks)
{
    // D's entries in columns 3..6 are 50, 62, 74, 86.
    voicetable pl{};
    for (int k = 3; k <= 6; ++k)
        pl[D][k].note = static_cast<uint8_t>(50 + 12 * (k - 3));
    struct Case {
        int note, column, shift;
    };
    const Case cases[] = {
        {62, 4, 0},   // on an entry
        {67, 4, 0},   // 5 above 62, 7 below 74
        {68, 4, 0},   // 6 from 62 and from 74: the lower column wins the tie
        {44, 3, 0},   // 6 below the lowest entry
        {92, 6, 0},   // 6 above the highest
        {93, 3, 12},  // above 88 and farther than 6 from every entry
        {100, 3, 12},
        {43, 5, 0},   // no entry within 6, between 41 and 88
        {40, 6, -12}, // below 41
        {20, 6, -12},
    };
    for (const Case &c : cases) {
        int oct = 99;
        EXPECT_EQ(mainrepl::column(pl, D, c.note, oct), c.column) << c.note;
        EXPECT_EQ(oct, c.shift) << c.note;
    }
}

TEST_F(KeysTest, ReplaceModeOneRisesBySectionsThenFallsFromTheHalf)
{
    // 48 ticks a section over 192: the half is 96. The first pass skips the first section and
    // shifts up by the section index (after the half by the largest index met, 1); the second
    // pass takes nodes from the half down by index - max + Mode.
    struct Case {
        int modeSpin;
        std::vector<int> notes;  // for nodes at 10, 60, 100, 150 and a channel-3 node at 60
    };
    const Case cases[] = {
        {0, {60, 61, 60, 59, 60}},
        {1, {60, 62, 60, 59, 60}},
    };
    for (const Case &c : cases) {
        mainrepl::Settings s;
        s.downrepl = true;
        s.mcrepup = false;
        s.mcrepupdn = true;
        s.mainloop = s.loopto = 192;
        s.numinloop = 48;
        s.samSpin = 4;
        s.modeSpin = c.modeSpin;
        s.chanset = chanset32{1} << 1;
        midifpointer h = list({{10, 60, 1, 1}, {60, 60, 1, 1}, {100, 60, 1, 1}, {150, 60, 1, 1}, {60, 60, 3, 1}});
        EXPECT_EQ(mainrepl::replace(h, s, LayoutForm->plonums, [](const midiftype &) {}), 1);
        EXPECT_EQ(notesof(h), c.notes) << "Mode " << c.modeSpin;
        freelist(h);
    }
}

TEST_F(KeysTest, ReplaceModeFourBWalksChannelsOneToTwelveWithTheirOwnStart)
{
    const voicetable &pl = LayoutForm->plonums;
    auto nearest = [&](int t, int note) {
        int best = pl[t][3].note;
        for (int k = 4; k <= 6; ++k)
            if (std::abs(pl[t][k].note - note) < std::abs(best - note))
                best = pl[t][k].note;
        return best;
    };
    const int d = nearest(D, 60), e = nearest(E, 60);
    struct Case {
        const char *what;
        bool listchanged;
        chanset32 mixb;
        std::vector<int> notes;  // channels 1, 2, 3 (unselected), 13 (beyond 12)
    };
    const Case cases[] = {
        // channel 1 starts at class 1 (D), channel 2 at class 2 and finds E
        {"each channel's own start", false, 0, {d, e, 60, 60}},
        // listchanged: every channel starts at New's first class
        {"listchanged", true, 0, {d, d, 60, 60}},
        {"channel 2 excluded by the keyboard's mixbset", false, chanset32{1} << 2, {d, 60, 60, 60}},
    };
    for (const Case &c : cases) {
        mainrepl::Settings s;
        s.downrepl = false;  // mode 4, searching upward
        s.P = 1;
        s.C = 0;
        s.W = 0;
        pcAdd(s.W, D);
        pcAdd(s.W, E);
        s.allchn = false;
        s.chanset = (chanset32{1} << 1) | (chanset32{1} << 2) | (chanset32{1} << 13);
        s.listchanged = c.listchanged;
        s.mixbset = c.mixb;
        s.mainloop = s.loopto = 192;
        midifpointer h = list({{0, 60, 1, 1}, {0, 60, 2, 1}, {0, 60, 3, 1}, {0, 60, 13, 1}});
        std::vector<int> offs;
        EXPECT_EQ(mainrepl::replace(h, s, pl, [&](const midiftype &o) { offs.push_back(o.midichan); }), 4);
        EXPECT_EQ(notesof(h), c.notes) << c.what;
        EXPECT_EQ(offs.size(), size_t(c.mixb ? 1 : 2)) << c.what << ": one note-off per replaced note";
        freelist(h);
    }
}

TEST_F(KeysTest, ReplaceActsOnlyWhileAStoredLoopPlaysWithoutPlayer2)
{
    midifpointer h = list({{0, 60, 1, 1}});
    midifpointer savedMain = mainst;
    mainst = h;
    mainloop = 192;
    storeplay = false;
    TReplaceGroup &g = *midiplayer->replacegroup;
    g.downrepl->setChecked(true);
    midiplayer->mcrepup = false;
    midiplayer->mcrepupdn = false;
    const int samSaved = midiplayer->samSpin->Value();
    midiplayer->samSpin->setValue(1);
    midiplayer->loopfromvar = 0;
    midiplayer->looptovar = 192;
    f().N13Cl();
    EXPECT_EQ(h->midinum, 60);
    storeplay = true;
    p2active = true;
    f().N13Cl();
    EXPECT_EQ(h->midinum, 60);
    p2active = false;
    f().N13Cl();
    EXPECT_EQ(h->midinum, 59);
    storeplay = false;
    g.downrepl->setChecked(false);
    midiplayer->mcrepup = midiplayer->mcrepupdn = true;
    midiplayer->samSpin->setValue(samSaved);
    mainst = savedMain;
    mainloop = 0;
    freelist(h);
}

// The replace takes its settings from Player 1's own replace group: with "List/Transpose" the
// "Transpose" spin names the input whose chord the loop takes and whose name the group's label
// shows; "Distribute/Mode" hands that chord to the player's distribution instead, which leaves
// only the chord's classes; "Lp Up/Down" and the "Mode" spin shift by sections.
TEST_F(KeysTest, ReplaceReadsPlayerOnesReplaceGroup)
{
    Tmidiplayer *m = midiplayer;
    TReplaceGroup &g = *m->replacegroup;
    midifpointer savedMain = mainst;
    const llTchord savedPage = curpage;
    const auto savedRec = inputrecs[2];
    const std::string savedLabel = g.Label22->Caption();
    const int samSaved = m->samSpin->Value();
    pcset de = 0;  // D and E
    pcAdd(de, D);
    pcAdd(de, E);
    inputrecs[2].sixset = de;
    curpage.chnms[2] = "D E name";
    struct Case {
        const char *what;
        bool list, arrange, downrepl;
        int trans, mode;
        std::string label;             // the group's label after the replace
        bool onlyInput;                // every note's class in the input's chord
        std::vector<int> notes;        // else the exact notes (C 60 and C# 61 at times 0 and 60)
    };
    const Case cases[] = {
        {"List/Transpose off: P = 0 changes nothing", false, false, false, 2, 0, "before", false, {60, 61}},
        {"input 2's chord", true, false, false, 2, 0, "D E name", true, {}},
        {"Distribute/Mode: the distribution", true, true, false, 2, 0, "D E name", true, {}},
        {"Lp Up/Down, Mode 2: one section down plus 2", false, false, true, 2, 2, "before", false, {57, 58}},
    };
    for (const Case &c : cases) {
        midifpointer h = list({{0, 60, 1, 1}, {60, 61, 1, 1}});
        mainst = h;
        mainloop = 192;
        storeplay = true;
        m->listspin->setChecked(c.list);
        // The spins' own handlers transpose or step the mode at once: set them quietly.
        for (auto [spin, v] : {std::pair{g.TransSpin, c.trans}, std::pair{g.modeSpin, c.mode}}) {
            const TNotifyEvent h = spin->OnChange;
            spin->OnChange = nullptr;
            spin->setValue(v);
            spin->OnChange = h;
        }
        g.arrange->setChecked(c.arrange);
        g.downrepl->setChecked(c.downrepl);
        g.Label22->setCaption("before");
        m->mcrepup = m->mcrepupdn = !c.downrepl;  // with Lp Up/Down: mode 2
        m->samSpin->setValue(1);
        m->atloopSpin->setValue(0);
        m->loopfromvar = 0;
        m->looptovar = 192;
        m->chanset = ALLBUT10;
        f().N13Cl();
        EXPECT_EQ(g.Label22->Caption(), c.label) << c.what;
        if (c.onlyInput) {
            for (midifpointer n = mainst; n && n->link; n = n->link)
                EXPECT_TRUE(pcHas(de, noteClass(n->midinum))) << c.what << ": " << n->midinum;
        } else {
            EXPECT_EQ(notesof(mainst), c.notes) << c.what;
        }
        storeplay = false;
        freelist(mainst);
    }
    m->listspin->setChecked(false);
    g.arrange->setChecked(false);
    g.downrepl->setChecked(false);
    for (TSpinEdit *spin : {g.TransSpin, g.modeSpin}) {
        const TNotifyEvent h = spin->OnChange;
        spin->OnChange = nullptr;
        spin->setValue(0);
        spin->OnChange = h;
    }
    g.Label22->setCaption(savedLabel);
    m->mcrepup = m->mcrepupdn = true;
    m->samSpin->setValue(samSaved);
    curpage = savedPage;
    inputrecs[2] = savedRec;
    mainst = savedMain;
    mainloop = 0;
}
