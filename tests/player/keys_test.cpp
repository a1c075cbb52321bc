// Player 1's computer keyboard: store keys, played notes fitted to the Grid's chord, channel
// keys, the Acc shift keys and the context help.
#include "PlayerFixture.h"

#include "editors/pianorollUnit.h"
#include "mainwindow/Help.h"
#include "player/PlayerOptions.h"
#include "shared/NoteList.h"

#include <string>

namespace {

// Starts each test with empty chord sets, no key held, channel 4 and velocity 124, then drives the
// window's key handlers directly through press() and release(). The store, play and channel tests
// first pick a mode on Form1, because the same key does different work in each.
class PlayerKeys : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        pianoroll->orig.clear();
        pianoroll->origall.clear();
        pianoroll->origonly2 = false;
        // Zero stands for no note here: lastnm holds the key's note while it is down and returns
        // to 0 on release.
        mp->nm = mp->nm2 = mp->lastnm = mp->sentnm = mp->oc = 0;
        midiplayer->ploptions.sentch = 0;
        mp->ch = 4;
        mp->vo = 124;
    }
    void TearDown() override
    {
        // Tests switch to P1 or S1, so the mode is put back to S2 for whatever runs next.
        Form1->S2->setChecked(true);
        pianoroll->orig.clear();
        pianoroll->origall.clear();
        pianoroll->origonly2 = false;
        HelpForm->Hide();
        HelpForm->FindDialog1->Hide();
        PlayerTest::TearDown();
    }
    void mode(TMenuItem *m) { m->setChecked(true); }
    void press(char c) { mp->undoButKeyPress(mp, c); }
    // Takes a key code where press() takes the typed character: 'A' releases the key that 'a'
    // pressed, and 38 is the Up arrow.
    void release(uint16_t k) { mp->undoButKeyUp(mp, k, {}); }
    static noteset notes(std::initializer_list<int> l)
    {
        noteset s;
        for (int n : l)
            s.add(n);
        return s;
    }
};

// Which store button each key clicks, with the banks in either page.
TEST_F(PlayerKeys, StoreKeysClickTheButtonInTheirPlaceInEitherBank)
{
    mode(Form1->S2);
    struct Case {
        char key;
        TButton *button;
    };
    // Places follow the rows of the computer keyboard: '1' to '0' are 1..10, 'q' to 'y' are
    // 11..16, and from 'u' the bank buttons start at 18. 'g' is 26 and 'j' 28, because the place
    // between them belongs to 'h', the help key.
    const Case cases[] = {
        {'1', mp->storebuts[1]},       {'0', mp->storebuts[10]},      {'q', mp->storebuts[11]},
        {'y', mp->storebuts[16]},      {'u', mp->bankstorebuts[18]},  {'o', mp->bankstorebuts[20]},
        {'g', mp->bankstorebuts[26]},  {'j', mp->bankstorebuts[28]},  {'c', mp->bankstorebuts[33]},
    };
    // The second pass turns both pages. Button 1 then carries Tag 41, yet '1' must still click the
    // same button: keys map to places, not to store numbers.
    for (bool paged : {false, true}) {
        if (paged) {
            mp->butturn->Click();
            mp->butturn2->Click();
            ASSERT_EQ(mp->storebuts[1]->Tag(), 41);
        }
        for (const Case &c : cases) {
            TButton *clicked = nullptr;
            // The real handlers are swapped for ones that only note which button was clicked, so
            // nothing is stored. They capture the local variable clicked by reference, so they
            // must be replaced before this pass of the loop ends.
            std::vector<TNotifyEvent> saved;
            std::vector<TButton *> all;
            for (int i = 1; i <= 16; ++i)
                all.push_back(mp->storebuts[i]);
            for (int i = 18; i <= 33; ++i)
                all.push_back(mp->bankstorebuts[i]);
            for (TButton *b : all) {
                saved.push_back(b->OnClick);
                b->OnClick = [&clicked, b](TObject *) { clicked = b; };
            }
            mp->LinearStore->setChecked(false);
            press(c.key);
            for (size_t i = 0; i < all.size(); ++i)
                all[i]->OnClick = saved[i];
            EXPECT_EQ(clicked, c.button) << c.key << (paged ? " paged" : "");
            EXPECT_TRUE(mp->LinearStore->Checked()) << c.key;
        }
    }
    // Turns both pages back, so the buttons carry their first tags again.
    mp->butturn->Click();
    mp->butturn2->Click();
    EXPECT_EQ(mp->storebuts[1]->Tag(), 1);
}

TEST_F(PlayerKeys, StoreModeOtherKeysAndHelp)
{
    mode(Form1->S2);
    // An unmapped key ticks "Store Real Time" and stores nothing; the help key leaves it alone.
    mp->LinearStore->setChecked(false);
    const int16_t mem0 = mp->lastnm;
    press('m');
    EXPECT_TRUE(mp->LinearStore->Checked());
    press('M');
    mp->LinearStore->setChecked(false);
    HelpForm->prevform = 0;
    // The control that the help key looks up; its caption becomes the search text checked below.
    mp->globhelpobj = mp->LinearStore;
    press('h');
    EXPECT_FALSE(mp->LinearStore->Checked());
    EXPECT_EQ(HelpForm->prevform, 1);
    EXPECT_EQ(HelpForm->FindDialog1->FindText->Text(), "[Store Real Time");
    EXPECT_TRUE(HelpForm->FindDialog1->Visible());
    EXPECT_EQ(mp->lastnm, mem0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(PlayerKeys, FittingTiesOctavesAndFallBacks)
{
    struct Case {
        const char *what;
        std::initializer_list<int> orig, all;
        // The value for origonly2, which widens the search in orig beyond 11 semitones.
        bool wide;
        int note, want;
    };
    // From 60, {58, 70} gives 58, since 2 steps down beat 10 up, while {58, 62} is a tie and gives
    // 62. 80 is 20 away: without origonly2 the search moves on to origall and finds 61, with it 80
    // itself is taken. 93 is 33 away, the furthest reach shown, and 100 is 40 away, so the note
    // stays 60.
    const Case cases[] = {
        {"in the chord", {60, 64}, {}, false, 64, 64},
        {"nearest above", {63, 70}, {}, false, 62, 63},
        {"nearest below", {58, 70}, {}, false, 60, 58},
        {"a tie goes up", {58, 62}, {}, false, 60, 62},
        {"beyond 11 without origonly2 falls to origall", {80}, {61}, false, 60, 61},
        {"beyond 11 with origonly2 searches 12..22", {80}, {61}, true, 60, 80},
        {"23..33 with origonly2", {93}, {}, true, 60, 93},
        {"nothing near: unchanged", {100}, {}, false, 60, 60},
        {"no set note above 127", {}, {}, false, 127, 127},
    };
    for (const Case &c : cases) {
        pianoroll->orig = notes(c.orig);
        pianoroll->origall = notes(c.all);
        pianoroll->origonly2 = c.wide;
        // Cleared because harmckeyb both returns the fitted note and leaves it in nm; an old value
        // must not pass for the new one.
        mp->nm = 0;
        EXPECT_EQ(mp->harmckeyb(int16_t(c.note)), c.want) << c.what;
        EXPECT_EQ(mp->nm, c.want) << c.what;
    }
}

TEST_F(PlayerKeys, PlayKeysSoundOnceFittedAndEndTheNoteSent)
{
    mode(Form1->P1);
    pianoroll->orig = notes({64, 67, 72});
    press('a');  // 60 fits up to 64
    press('a');  // held: auto-repeat plays nothing
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 64, 124)}));
    // These keep the key's own note, 60, while the note sent was the fitted 64. The release
    // therefore cannot work out the note-off from them alone.
    EXPECT_EQ(mp->nm2, 60);
    EXPECT_EQ(mp->lastnm, 60);
    mem->clearSent();
    // The channel changes while the key is held: the release still ends the note on channel 4.
    press('7');
    EXPECT_EQ(mp->ch, 7);
    EXPECT_TRUE(sent().empty());
    release('A');
    // Of the key band only the note the key struck ends, on the channel it sounds on.
    EXPECT_EQ(sent(), (std::vector<Bytes>{off(4, 64)}));
    EXPECT_EQ(mp->lastnm, 0);
    // A fitted note below the key range gets its own note-off.
    mp->ch = 2;
    pianoroll->orig = notes({50});
    mem->clearSent();
    press('a');  // 60 -> 50
    release('A');
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(2, 50, 124), off(2, 50)}));
}

TEST_F(PlayerKeys, PlaySettingsKeysAndTheirBounds)
{
    mode(Form1->P1);
    struct Case {
        const char *keys;
        int ch, oc, vo;
    };
    // 'z' and 'x' move the octave by 12 between -12 and 36, so a fourth 'x' changes nothing. 'c'
    // and 'v' move the velocity by 20: six 'c' give 124 - 120 = 4, and 'v' does not go above 124.
    const Case cases[] = {
        {"9", 9, 0, 124},   {"z", 4, -12, 124}, {"zz", 4, -12, 124}, {"xxxx", 4, 36, 124},
        {"xxxxx", 4, 36, 124}, {"c", 4, 0, 104}, {"cccccc", 4, 0, 4}, {"vv", 4, 0, 124},
        {"cv", 4, 0, 124},
    };
    for (const Case &c : cases) {
        // Presses add up, so each case starts again from the same settings.
        mp->ch = 4;
        mp->oc = 0;
        mp->vo = 124;
        for (const char *k = c.keys; *k; ++k)
            press(*k);
        EXPECT_EQ(mp->ch, c.ch) << c.keys;
        EXPECT_EQ(mp->oc, c.oc) << c.keys;
        EXPECT_EQ(mp->vo, c.vo) << c.keys;
        EXPECT_EQ(mp->nm, 0) << c.keys;
    }
    EXPECT_TRUE(sent().empty()) << "settings keys sound nothing";
}

TEST_F(PlayerKeys, PlayedNotesAreRecordedAndOffTheKeyboardNeither)
{
    mode(Form1->P1);
    startRecording();
    // Differs from mp->ch, which is 4, so the channel in the recorded rows shows which of the two
    // is used.
    PianoGraph->pianochan = 1;
    mp->oc = 12;
    pianoroll->orig = notes({69});
    press('s');  // 62 -> 69, +12 = 81
    release('S');
    // Octave 36 and a note fitted up to 109: 145 is off the keyboard.
    mp->oc = 36;
    pianoroll->orig = notes({109});
    pianoroll->origonly2 = true;
    mem->clearSent();
    press('p');
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mp->sentnm, 0);
    release('P');
    EXPECT_TRUE(sent().empty()) << "nothing sounded, nothing is released";
    const std::vector<Row> r = rows();
    // Both rows come from the 's' key; 'p' adds neither a note-on nor a note-off.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].note, 81);
    EXPECT_TRUE(r[0].on);
    EXPECT_EQ(r[0].vol, 124);
    EXPECT_EQ(r[0].chan, 4);
    EXPECT_EQ(r[1].note, 81);
    EXPECT_FALSE(r[1].on);
    EXPECT_EQ(r[1].vol, 0);
}

TEST_F(PlayerKeys, ChannelKeysSelectOneChannelOrAll)
{
    mode(Form1->S1);
    // Bit n stands for channel n: 'q' follows '9' as channel 10, and 'u', six keys further, is 16.
    // Both 'm' and '0' select ALLBUT10.
    const std::pair<char, chanset32> cases[] = {
        {'1', chanset32{1} << 1}, {'9', chanset32{1} << 9}, {'q', chanset32{1} << 10},
        {'u', chanset32{1} << 16}, {'m', ALLBUT10},          {'0', ALLBUT10},
    };
    for (const auto &[key, want] : cases) {
        // Starts with channels 1 and 2 selected, so a key that added its channel instead of
        // replacing the set would show: '9' would give 518, not 512.
        mp->chanset = 6;
        press(key);
        release(uint16_t(key));
        EXPECT_EQ(mp->chanset, want) << key;
    }
}

TEST_F(PlayerKeys, AccShiftKeysWrapWithinTheAccLoop)
{
    mode(Form1->S2);
    midifpointer saved = mp->mfsustst;
    // Works on a list of its own; the fixture's list is kept in saved and put back at the end.
    mp->mfsustst = newlist();
    for (int t : {0, 95, 5100}) {
        midiftype v;
        v.miditime = t;
        v.midion = true;
        appendnode(mp->mfsustst, v);
    }
    auto times = [&] {
        std::vector<int> v;
        for (midifpointer n = mp->mfsustst; n && n->link; n = n->link)
            v.push_back(int(n->miditime));
        return v;
    };
    mp->loopnums[17] = 96;
    // With a loop of 96, 95 + 1 wraps to 0, and 5101 lies 13 past 53 whole loops (5088).
    release(38);  // Up
    EXPECT_EQ(times(), (std::vector<int>{1, 0, 13}));
    // Two steps back. A time below 0 wraps to 96, not 95, so 1 goes to 0 and then 96, while 0 goes
    // to 96 and then 95.
    release(37);  // Left
    release(40);  // Down
    EXPECT_EQ(times(), (std::vector<int>{96, 95, 11}));
    // The main window's keys wrap within 0..L-1 instead.
    EXPECT_TRUE(playerkeys::accshiftkeys(*mp, 1, false));
    EXPECT_TRUE(playerkeys::accshiftkeys(*mp, -1, false));
    EXPECT_TRUE(playerkeys::accshiftkeys(*mp, -1, false));
    EXPECT_EQ(times(), (std::vector<int>{95, 94, 10}));
    // An Acc loop of length 0: the keys are refused and nothing moves.
    mp->loopnums[17] = 0;
    release(39);
    EXPECT_FALSE(playerkeys::accshiftkeys(*mp, -1, true));
    EXPECT_EQ(times(), (std::vector<int>{95, 94, 10}));
    freelist(mp->mfsustst);
    mp->mfsustst = saved;
    mp->loopnums[17] = 96;
}

TEST_F(PlayerKeys, ContextHelpSearchText)
{
    TLabel label(mp, "helplabel");
    TButton mix(mp, "mixhelp");
    mix.setCaption("Mix...");
    TCheckBox sync(mp, "synchelp");
    sync.setCaption("Syncop");
    TButton open(mp, "openhelp");
    open.setCaption("Open sng");
    struct Case {
        TControl *c;
        const char *want;
    };
    midiplayer->ploptions.txt.clear();
    // The order matters: the label repeats the text found for the row before it. "Mix..." loses
    // its dots and gains a bracket, "Syncop" is searched as it stands, and "Open sng" ends up with
    // the same text as no control at all.
    const Case cases[] = {
        {nullptr, "[Step Pause"},
        {mp->LinearStore, "[Store Real Time"},
        {&label, "[Store Real Time"},  // no caption of its own: the previous text again
        {&mix, "[Mix"},
        {&sync, "Syncop"},
        {&open, "[Step Pause"},
    };
    for (const Case &c : cases) {
        // Hidden each time, so its being visible afterwards is due to this call.
        HelpForm->FindDialog1->Hide();
        mp->contxthelp(c.c);
        EXPECT_EQ(HelpForm->FindDialog1->FindText->Text(), c.want);
        EXPECT_TRUE(HelpForm->Visible());
        EXPECT_TRUE(HelpForm->FindDialog1->Visible());
    }
}

// A key typed while a store button has the focus reaches the same handler as the window's.
TEST_F(PlayerKeys, FocusedControlsHandTheirKeysToTheWindowHandlers)
{
    mode(Form1->P1);
    char k = 'd';
    ASSERT_TRUE(mp->storebuts[3]->OnKeyPress);
    // The key goes down on a store button and comes up on a check box, yet it must make one
    // matched pair. The chord sets are empty, so 'd' sounds its own note, 64.
    mp->dispatchKeyPress(mp->storebuts[3], k);
    uint16_t up = 'D';
    mp->dispatchKeyUp(mp->LinearStore, up, {});
    EXPECT_EQ(sent(), (std::vector<Bytes>{on(4, 64, 124), off(4, 64)}));
}

}  // namespace
