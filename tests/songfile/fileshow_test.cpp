// The playing imported file shown on the keyboard and fretboard views: which cells light, the
// re-strike of the keyboard's on-point notes, and when the view is redrawn.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <functional>
#include <tuple>

#include "common/MidiTextFile.h"
#include "common/ProgramFixture.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"

namespace {

using Bytes = std::vector<uint8_t>;
// A lit cell: view ('K' keyboard, 'F' fretboard), pitch class (1 = D), slot, channel flag.
using Cell = std::tuple<char, int, int, bool>;

constexpr chanset32 kAllBut10 = 0b11111111111111110 & ~(1u << 10);

class FileShow : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mp = midiplayer;
        pg = PianoGraph;
        gg = GuitarGraph;
        tables = {LayoutForm->plonums, LayoutForm->lonums};
        kbmoct = pg->moct;
        fbmoct = gg->moct;
        kbshown = pg->Showing();
        fbshown = gg->Showing();
        clearflags();
        mp->chanset = kAllBut10;
        mp->mtspv = 0;
        mp->accumset = 0;
        mp->vollast = 90;
        // Note-offs never open the port themselves.
        LayoutForm->SelectMIDIPort();
    }
    void TearDown() override
    {
        for (TCheckBox *b : {mp->keyplaying, mp->fretplaying, mp->Showloop, mp->allvcchan,
                             mp->mutechan2, pg->onptchan})
            b->setChecked(false);
        mp->playbool = false;
        mp->mainsfv = 1;
        mp->mainsftim = 1;
        mp->chanplay = 0;
        mp->grdseltrig = false;
        mp->midiintrig = false;
        mp->midiinchans = 0;
        mp->accumset = 0;
        mp->chanset = kAllBut10;
        mp->vollast = 80;
        mainc = nullptr;
        pg->onpointing = false;
        pg->onpt = {};
        pg->mocttr = 0;
        pg->pianochan = 4;
        pg->moct = kbmoct;
        gg->moct = fbmoct;
        LayoutForm->plonums = tables.first;
        LayoutForm->lonums = tables.second;
        clearflags();
        if (miditextform->recording())
            miditextform->FormClose(nullptr);
        if (!kbshown)
            pg->Hide();
        if (!fbshown)
            gg->Hide();
        ProgramTest::TearDown();
    }
    static void clearflags()
    {
        for (int p = 1; p <= 12; ++p)
            for (int s = 1; s <= 6; ++s) {
                keypos[p]->shown[s] = keypos[p]->marked[s] = false;
                fretpos[p]->shown[s] = fretpos[p]->marked[s] = false;
            }
    }
    void import(const std::string &body)
    {
        const std::string p = dir.filePath("show.txt").toStdString();
        std::ofstream(p, std::ios::binary) << midiTextFile(body);
        dlg->files.push_back(p);
        mp->OpenfileClick(nullptr);
    }
    // One clock step of the playing file at the song position bar:beat:tick.
    std::vector<Bytes> step(int bar, int beat, int tick)
    {
        posbar = bar;
        posbeat = beat;
        postick = tick;
        mp->timerinc = bar * 10000 + beat * 1000 + tick;
        mp->playbool = true;
        mp->mainsfv = 1;
        mp->mainsftim = 0;
        mem->clearSent();
        mp->fileevents();
        return mem->sentBytes();
    }
    // The shown cells of both views, with their channel flags, fretboard first.
    static std::vector<Cell> lit()
    {
        std::vector<Cell> r;
        for (int p = 1; p <= 12; ++p)
            for (int s = 1; s <= 6; ++s) {
                if (keypos[p]->shown[s])
                    r.emplace_back('K', p, s, keypos[p]->marked[s]);
                if (fretpos[p]->shown[s])
                    r.emplace_back('F', p, s, fretpos[p]->marked[s]);
            }
        std::sort(r.begin(), r.end());
        return r;
    }
    Tmidiplayer *mp = nullptr;
    TPianoGraph *pg = nullptr;
    TGuitarGraph *gg = nullptr;
    QTemporaryDir dir;
    std::pair<voicetable, voicetable> tables;
    int16_t kbmoct = 0, fbmoct = 0;
    bool kbshown = false, fbshown = false;
};

std::string noteOn(const char *chan, const char *pitch, const char *time = "   1: 1:  0")
{
    return std::string(time) + " |On Note\t | chan=" + chan + "   | pitch=" + pitch + "   | vol=100\r\n";
}

constexpr int D = 1, E = 3, C = 11;

}  // namespace

// The keyboard's voices 6..3 hold its four octaves from F 41 upward (C 48, 60, 72, 84); the
// fretboard's strings 1..6 are tuned E B G D A E (64 59 55 50 45 40) with a class at its fret
// 1..12, so E 52 lies on strings 4, 5 and 6 and E 64 on strings 2 and 3. The views' octave
// offsets ("M" 0 on the keyboard, "N" 12 on the fretboard) raise the cells' notes.
TEST_F(FileShow, AFileNoteLightsTheCellsOfItsNoteOnTheChosenView)
{
    struct Case {
        const char *what;
        bool keybd, fretbd, allvc;
        int16_t kbmoct, fbmoct, chanplay;
        chanset32 chanset;
        std::string line;
        std::vector<Cell> cells;
        pcset accum;
    };
    const Case cases[] = {
        {"keyboard, C 60 in voice 5", true, false, false, 0, 12, 0, kAllBut10,
         noteOn(" 1", "C 3"), {{'K', C, 5, true}}, 1u << C},
        {"keyboard an octave up: voice 6", true, false, false, 12, 12, 0, kAllBut10,
         noteOn(" 1", "C 3"), {{'K', C, 6, true}}, 1u << C},
        {"fretboard, E 64 at N: strings 4 5 6", false, true, false, 0, 12, 0, kAllBut10,
         noteOn(" 2", "E 3"), {{'F', E, 4, true}, {'F', E, 5, true}, {'F', E, 6, true}}, 1u << E},
        {"fretboard, E 76 at N: strings 2 3", false, true, false, 0, 12, 0, kAllBut10,
         noteOn(" 2", "E 4"), {{'F', E, 2, true}, {'F', E, 3, true}}, 1u << E},
        {"both boxes: the fretboard", true, true, false, 0, 12, 0, kAllBut10,
         noteOn(" 2", "E 4"), {{'F', E, 2, true}, {'F', E, 3, true}}, 1u << E},
        {"neither box", false, false, false, 0, 12, 0, kAllBut10, noteOn(" 1", "C 3"), {}, 0},
        {"channel 10 with no chosen channel", true, false, false, 0, 12, 0, kAllBut10,
         noteOn("10", "C 3"), {}, 0},
        {"channel 10 chosen", true, false, false, 0, 12, 10, kAllBut10, noteOn("10", "C 3"),
         {{'K', C, 5, true}}, 1u << C},
        {"another channel chosen", false, true, false, 0, 12, 3, kAllBut10, noteOn(" 2", "E 4"),
         {}, 0},
        {"All+Chan Vc, channel outside the selection", true, false, true, 0, 12, 0, 1u << 3,
         noteOn(" 1", "C 3"), {{'K', C, 5, false}}, 1u << C},
        {"All+Chan Vc, channel selected", false, true, true, 0, 12, 0, 1u << 2,
         noteOn(" 2", "E 4"), {{'F', E, 2, true}, {'F', E, 3, true}}, 1u << E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes first: their handlers clear and redraw the views' flags.
        mp->keyplaying->setChecked(c.keybd);
        mp->fretplaying->setChecked(c.fretbd);
        clearflags();
        import(c.line);
        mp->allvcchan->setChecked(c.allvc);
        pg->moct = c.kbmoct;
        gg->moct = c.fbmoct;
        mp->chanplay = c.chanplay;
        mp->chanset = c.chanset;
        mp->accumset = 0;
        const std::vector<Bytes> sent = step(1, 1, 0);
        ASSERT_EQ(sent.size(), 1u) << "the note sounds whatever is shown";
        EXPECT_EQ(lit(), c.cells);
        EXPECT_EQ(mp->accumset, c.accum);
        for (const auto &[view, p, s, flag] : c.cells)
            EXPECT_EQ(LayoutForm->plonums[p][s].chan, sent[0][0] - 0x8F)
                << "the lighting channel is kept in the keyboard table, cell " << p << "," << s;
    }
}

TEST_F(FileShow, PlayedFlagsLastOneStepChannelFlagsStay)
{
    import(noteOn(" 1", "C 3") + noteOn(" 2", "E 4", "   1: 1: 48"));
    struct Case {
        const char *what;
        bool keybd;  // else "Fretbd"
        int tick;    // the step
        std::vector<Cell> after;
    };
    // Before each step: keyboard slot 2 (no drawn voice) and string 1 of D are shown, and the
    // keyboard's C 60 and the fretboard's E string 2 are left from a step before.
    const Case cases[] = {
        {"keyboard: the step's own note", true, 0,
         {{'F', D, 1, false}, {'F', E, 2, false}, {'K', D, 2, false}, {'K', C, 5, true}}},
        {"keyboard: a step without notes clears voices 3..6", true, 24,
         {{'F', D, 1, false}, {'F', E, 2, false}, {'K', D, 2, false}}},
        {"fretboard: the step's own note", false, 48,
         {{'F', E, 2, true}, {'F', E, 3, true}, {'K', D, 2, false}, {'K', C, 5, false}}},
        {"fretboard: a step without notes clears strings 1..6", false, 72,
         {{'K', D, 2, false}, {'K', C, 5, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mp->keyplaying->setChecked(c.keybd);
        mp->fretplaying->setChecked(!c.keybd);
        clearflags();
        keypos[D]->shown[2] = fretpos[D]->shown[1] = true;
        keypos[C]->shown[5] = fretpos[E]->shown[2] = true;
        step(1, 1, c.tick);
        EXPECT_EQ(lit(), c.after);
    }
    // Only the played flags go: the channel flag of the last step stays.
    mp->keyplaying->setChecked(true);
    mp->fretplaying->setChecked(false);
    clearflags();
    step(1, 1, 0);
    step(1, 1, 24);
    EXPECT_FALSE(keypos[C]->shown[5]);
    EXPECT_TRUE(keypos[C]->marked[5]);
}

TEST_F(FileShow, SteppingByHandClearsAtTheFirstNoteAndLightsKeysWithoutChannelFlags)
{
    import(noteOn(" 1", "C 3") + noteOn(" 2", "E 4", "   1: 1: 48"));
    mp->playbool = false;
    struct Case {
        const char *what;
        bool keybd;  // else "Fretbd"
        int32_t key;
        std::vector<Cell> after;
    };
    // Before each call: the keyboard's D voice 4 and the fretboard's D string 1 are shown.
    const Case cases[] = {
        {"keyboard: cleared, then lit without a channel flag", true, 11000,
         {{'F', D, 1, false}, {'K', C, 5, false}}},
        {"no note at the position: nothing cleared", true, 11024,
         {{'F', D, 1, false}, {'K', D, 4, false}}},
        {"fretboard: cleared, then lit with channel flags", false, 11048,
         {{'F', E, 2, true}, {'F', E, 3, true}, {'K', D, 4, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mp->keyplaying->setChecked(c.keybd);
        mp->fretplaying->setChecked(!c.keybd);
        clearflags();
        keypos[D]->shown[4] = fretpos[D]->shown[1] = true;
        mp->timerinc = c.key;
        mp->stepplaybool();
        EXPECT_EQ(lit(), c.after);
    }
}

TEST_F(FileShow, OnPointNotesReStruckOncePerStep)
{
    // On-point entries 1 (62) and 7 (31) are live, entry 5 (30) is not; the Trig octave adds 12.
    auto arm = [this] {
        pg->onptchan->setChecked(true);
        pg->onpointing = true;
        pg->onpt = {};
        pg->onpt[1] = 62;
        pg->onpt[5] = 30;
        pg->onpt[7] = 31;
        pg->mocttr = 12;
        pg->pianochan = 4;
        mp->midiintrig = false;
        mp->grdseltrig = false;
        mp->chanset = kAllBut10;
        mainc = nullptr;
    };
    // The note-offs are asked with velocity 87; a note-off always leaves with velocity 0.
    // The first strike finds them silent: no release goes out before it.
    const std::vector<Bytes> strike = {{0x93, 74, 90}, {0x93, 43, 90}};
    const std::vector<Bytes> restrike = {
        {0x83, 74, 0}, {0x93, 74, 90}, {0x83, 43, 0}, {0x93, 43, 90}};
    const Bytes c60 = {0x90, 60, 100}, e64ch2 = {0x91, 64, 100}, lowch1 = {0x90, 20, 100};
    midiftype selected{};
    selected.proll = true;
    midiftype unselected{};
    struct Case {
        const char *what;
        std::function<void()> change;
        std::string file;
        std::vector<Bytes> sent;
    };
    const std::string two = noteOn(" 1", "C 3") + noteOn(" 2", "E 3");
    auto with = [](std::vector<Bytes> a, const std::vector<Bytes> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"before the first note only", [] {}, two, with(strike, {c60, e64ch2})},
        {"Trig unchecked", [this] { pg->onptchan->setChecked(false); }, two, {c60, e64ch2}},
        {"not pointing", [this] { pg->onpointing = false; }, two, {c60, e64ch2}},
        {"MIDI-in triggers", [this] { mp->midiintrig = true; }, two, {c60, e64ch2}},
        {"the first note's channel not selected: before the second",
         [this] { mp->chanset = 1u << 2; }, two, with({c60}, with(strike, {e64ch2}))},
        {"a note of 20 is no trigger", [] {}, noteOn(" 1", "G#-"), {lowch1}},
        {"Grid selection, cursor node unselected",
         [&] { mp->grdseltrig = true; mainc = &unselected; }, two, {c60, e64ch2}},
        {"Grid selection, cursor node selected",
         [&] { mp->grdseltrig = true; mainc = &selected; }, two, with(restrike, {c60, e64ch2})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        import(c.file);
        arm();
        c.change();
        EXPECT_EQ(step(1, 1, 0), c.sent);
    }
    // Once more on the next step, and once per call when stepped by hand. The file's second
    // C 3 comes while its first still sounds: the player ends it before striking it again.
    import(noteOn(" 1", "C 3") + noteOn(" 1", "C 3", "   1: 1: 24"));
    arm();
    step(1, 1, 0);
    const Bytes c60off = {0x80, 60, 0};
    EXPECT_EQ(step(1, 1, 24), with(restrike, {c60off, c60}));
    mp->playbool = false;
    mp->timerinc = 11024;
    mem->clearSent();
    mp->stepplaybool();
    EXPECT_EQ(mem->sentBytes(), with(restrike, {c60off, c60}));
}

TEST_F(FileShow, ReStrikesAreRecordedUnlessTheKeyboardChannelIsMidiIn)
{
    import(noteOn(" 1", "C 3"));
    pg->onptchan->setChecked(true);
    pg->onpointing = true;
    pg->onpt = {};
    pg->onpt[3] = 50;
    pg->mocttr = 0;
    pg->pianochan = 5;
    miditextform->StartresetClick(nullptr);
    ASSERT_TRUE(miditextform->recording());
    recpointer first = miditextform->mr1c;
    EXPECT_EQ(step(1, 1, 0), (std::vector<Bytes>{{0x94, 50, 90}, {0x90, 60, 100}}));
    struct Row {
        int vol, note, num, chan;
        bool on;
    };
    // The strike, then the file's own note: Export Record records what is heard (no release
    // of the silent key before its first strike).
    const Row want[] = {{90, 3, 50, 5, true}, {100, 11, 60, 1, true}};
    recpointer p = first;
    for (const Row &r : want) {
        ASSERT_NE(p, miditextform->mr1c);
        EXPECT_EQ(p->vol, r.vol);
        EXPECT_EQ(p->midinote, r.note);
        EXPECT_EQ(p->midinum, r.num);
        EXPECT_EQ(p->midichan, r.chan);
        EXPECT_EQ(p->midion, r.on);
        EXPECT_FALSE(p->match);
        p = p->link;
    }
    EXPECT_EQ(p, miditextform->mr1c) << "nothing else recorded";

    mp->midiinchans = 1u << 5;
    first = miditextform->mr1c;
    // The file's note still sounds from the step before: ended, then struck again.
    EXPECT_EQ(step(1, 1, 0), (std::vector<Bytes>{{0x84, 50, 0}, {0x94, 50, 90}, {0x80, 60, 0}, {0x90, 60, 100}}));
    ASSERT_NE(first, miditextform->mr1c);
    EXPECT_EQ(first->midinum, 60) << "only the file's note: the re-strike is on a MIDI-input channel";
    EXPECT_EQ(first->link, miditextform->mr1c);
}

// A file whose note is still sounding gives way to another: opening the new one ends the old
// one's notes (their note-offs went with the old list).
TEST_F(FileShow, OpeningAnotherFileEndsTheNotesTheOldOneSounds)
{
    import(noteOn(" 1", "C 3") + noteOn("10", "C 1"));
    const std::vector<Bytes> struck = step(1, 1, 0);
    ASSERT_EQ(struck, (std::vector<Bytes>{{0x90, 60, 100}, {0x99, 36, 100}}));
    mem->clearSent();
    import(noteOn(" 2", "E 3"));
    const std::vector<Bytes> sent = mem->sentBytes();
    for (const Bytes &off : {Bytes{0x80, 60, 0}, Bytes{0x89, 36, 0}})
        EXPECT_NE(std::find(sent.begin(), sent.end(), off), sent.end()) << int(off[0]) << " " << int(off[1]);
    EXPECT_EQ(step(1, 1, 0), (std::vector<Bytes>{{0x91, 64, 100}})) << "the new file plays from silence";
}

TEST_F(FileShow, TheViewIsRedrawnAfterTheWalkWhenSomethingWasShown)
{
    int kbpaints = 0, fbpaints = 0;
    const TNotifyEvent kbpaint = pg->kbbox->OnPaint, fbpaint = gg->board->OnPaint;
    pg->kbbox->OnPaint = [&](TObject *s) {
        ++kbpaints;
        kbpaint(s);
    };
    gg->board->OnPaint = [&](TObject *s) {
        ++fbpaints;
        fbpaint(s);
    };
    pg->Show();
    gg->Show();
    struct Case {
        const char *what;
        bool keybd, fretbd, lp;
        std::string file;
        int kb, fb;  // redraws
    };
    const Case cases[] = {
        {"keyboard", true, false, false, noteOn(" 1", "C 3"), 1, 0},
        {"fretboard", false, true, false, noteOn(" 1", "C 3"), 0, 1},
        {"nothing shown: channel 10", true, false, false, noteOn("10", "C 3"), 0, 0},
        {"nothing shown: neither box", false, false, false, noteOn(" 1", "C 3"), 0, 0},
        {"Lp checked", true, false, true, noteOn(" 1", "C 3"), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        import(c.file);
        mp->keyplaying->setChecked(c.keybd);
        mp->fretplaying->setChecked(c.fretbd);
        mp->Showloop->setChecked(c.lp);
        processEvents();
        kbpaints = fbpaints = 0;
        step(1, 1, 0);
        processEvents();
        EXPECT_EQ(kbpaints, c.kb);
        EXPECT_EQ(fbpaints, c.fb);
    }
    // By hand only on a step the clock would draw.
    mp->Showloop->setChecked(false);
    mp->keyplaying->setChecked(true);
    mp->fretplaying->setChecked(false);
    mp->playbool = false;
    mp->timerinc = 11000;
    for (int32_t tim : {1, 2}) {
        mp->mainsfv = 2;
        mp->mainsftim = tim;
        processEvents();
        kbpaints = 0;
        mp->stepplaybool();
        processEvents();
        EXPECT_EQ(kbpaints, tim == 2 ? 1 : 0) << tim;
    }
    pg->kbbox->OnPaint = kbpaint;
    gg->board->OnPaint = fbpaint;
}
