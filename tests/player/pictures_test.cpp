// The imported file playing: the notes of the step show on the keyboard or fretboard view as
// the player's picture, labelled with their channel or their name.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "common/MidiTextFile.h"
#include "common/ProgramFixture.h"
#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

namespace {

// Plays a one-note text file through the player's file events and checks the boxes it leaves in
// the keyboard or fretboard picture. A test shows a view and ticks its playing box before it
// imports and steps, then reads that view's playerpic. The views, the player and the layout tables
// are shared, so the fixture saves what it must restore and clears lit keys and old pictures.
constexpr int E = 3, C = 11;  // pitch classes counted from D

class FilePicture : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mp = midiplayer;
        pg = PianoGraph;
        gg = GuitarGraph;
        chanset = mp->chanset;
        tables = {LayoutForm->plonums, LayoutForm->lonums};
        clearflags();
        pg->playerpic = KeyboardPicture{};
        gg->playerpic = FretboardPicture{};
        LayoutForm->SelectMIDIPort();
    }
    void TearDown() override
    {
        for (TCheckBox *b : {mp->keyplaying, mp->fretplaying, pg->showchans})
            b->setChecked(false);
        mp->playbool = false;
        mp->mainsfv = 1;
        mp->mainsftim = 1;
        mp->chanset = chanset;
        LayoutForm->plonums = tables.first;
        LayoutForm->lonums = tables.second;
        clearflags();
        pg->Hide();
        gg->Hide();
        pg->loaddriv(0);
        gg->loaddriv(0);
        ProgramTest::TearDown();
    }
    // Both position tables count from 1, with 12 pitch classes of 6 slots each. A flag left set
    // could light a key that the file never played.
    static void clearflags()
    {
        for (int p = 1; p <= 12; ++p)
            for (int s = 1; s <= 6; ++s) {
                keypos[p]->shown[s] = keypos[p]->marked[s] = false;
                fretpos[p]->shown[s] = fretpos[p]->marked[s] = false;
            }
    }
    void import(const std::string &chan, const std::string &pitch)
    {
        const std::string p = dir.filePath("picture.txt").toStdString();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // OpenfileClick reads it. Binary mode keeps the line ending as written.
        std::ofstream(p, std::ios::binary)
            << midiTextFile("   1: 1:  0 |On Note\t | chan=" + chan + "   | pitch=" + pitch + "   | vol=100\r\n");
        dlg->files.push_back(p);
        mp->OpenfileClick(nullptr);
    }
    // Rewinds to bar 1, beat 1, tick 0, the position of the imported note, so each call plays that
    // same note again.
    void step()
    {
        posbar = posbeat = 1;
        postick = 0;
        mp->timerinc = 11000;
        mp->playbool = true;
        mp->mainsfv = 1;
        mp->mainsftim = 0;
        mp->fileevents();
    }
    Tmidiplayer *mp = nullptr;
    TPianoGraph *pg = nullptr;
    TGuitarGraph *gg = nullptr;
    QTemporaryDir dir;
    chanset32 chanset = 0;
    std::pair<voicetable, voicetable> tables;
};

std::string label(const PictureBox &b) { return std::string(b.label.view()); }

}  // namespace

TEST_F(FilePicture, KeyboardBoxCarriesTheChannelOfTheFileNote)
{
    pg->Show();
    // With no octave shift, pitch 60 falls on slot 5.
    pg->moct = 0;
    pg->showchans->setChecked(true);
    mp->keyplaying->setChecked(true);
    import(" 5", "C 3");  // C 60: the keyboard's voice 5
    step();
    // A reference, so it also shows the second step; the count stays 1 because the picture is
    // rebuilt, not added to.
    const KeyboardPicture &p = pg->playerpic;
    ASSERT_TRUE(p.active);
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.boxes[0].pc, C);
    EXPECT_EQ(p.boxes[0].slot, 5);
    EXPECT_EQ(label(p.boxes[0]), "5");

    pg->showchans->setChecked(false);
    step();
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(label(p.boxes[0]), "C ") << "no channel box: the name";
}

TEST_F(FilePicture, FretboardBoxesNameTheFileNote)
{
    gg->Show();
    gg->octRadio2->setChecked(true);
    mp->fretplaying->setChecked(true);
    import(" 2", "E 4");  // E 76 at "N": strings 2 and 3
    step();
    const FretboardPicture &p = gg->playerpic;
    ASSERT_TRUE(p.active);
    ASSERT_EQ(p.count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.boxes[i].pc, E);
        // One note fills two boxes in string order: index 0 is slot 2 and index 1 is slot 3.
        EXPECT_EQ(p.boxes[i].slot, i + 2);
        EXPECT_EQ(label(p.boxes[i]), "E ");
    }
    EXPECT_EQ(pg->playerpic.count, 0) << "the keyboard is not drawn";
}
