// The Mix window's channel chips as the window draws them: each chip's ground is its channel's
// state and its number keeps the text colour of that state, whatever the skin and whatever the
// program did to its labels since; and a loop started while the window was hidden shows on its
// chips once the window opens, however it opens.
#include "player/SlotFixture.h"

#include "../controls/Helpers.h"
#include "common/TextInk.h"
#include "controls/Skins.h"
#include "editors/voiceinfoUnit.h"
#include "mainwindow/MainCommands.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <string>

using mix::Colour;

namespace {

std::string name(QRgb c) { return QColor(c).name().toStdString(); }

class MixChips : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        resetmix();
        Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    }
    void TearDown() override
    {
        mp->Timer1->setEnabled(false);
        storeplay = false;
        Form1->Defain->setChecked(false);
        Form1->skinItemClick(skinIndex("Fluent Night"));
        while (restyleStep()) {
        }
        resetmix();
        mp->Hide();
        SlotTest::TearDown();
    }
    static Colour colour(mix::RowId r, int c) { return voiceinfo->m.row(r).colour[c]; }
    // Each chip of the Main and MIDI-in rows looks as its state says: ground yellow, blue or
    // gray, its number black on yellow and white on the others.
    static std::string chipfaults()
    {
        std::string f;
        for (mix::RowId r : {mix::mainrow, mix::mirow})
            for (int c = 1; c <= 16; ++c) {
                TLabel *l = (r == mix::mainrow ? voiceinfo->main : voiceinfo->mi)[c];
                const Colour s = colour(r, c);
                const QRgb ground = s == Colour::yellow ? 0xffff00 : s == Colour::blue ? 0x0000ff : 0x808080;
                const QRgb ink = s == Colour::yellow ? 0x000000 : 0xffffff;
                const QImage im = l->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const TextInk k = textInk(im, im.rect());
                if (k.ground != ground || k.ink != ink)
                    f += std::string(r == mix::mainrow ? "Main " : "MIDI in ") + std::to_string(c) + ": " +
                         name(k.ink) + " on " + name(k.ground) + ", not " + name(ink) + " on " + name(ground) + "\n";
            }
        return f;
    }
};

}  // namespace

// Chips of every state, then a skin chosen (each sets a label colour, white for a dark skin), and
// "Receive Midi Clock " switched off: the chips keep the look of their states, in a dark and a
// light skin and without one.
TEST_F(MixChips, NumbersKeepTheirStatesColourThroughSkinAndClockChanges)
{
    voiceinfo->Show();
    voiceinfo->mainClick(1);  // yellow
    voiceinfo->mainClick(3);
    voiceinfo->mainClick(3);  // blue; 2 stays gray
    Form1->Defain->setChecked(true);
    voiceinfo->miClick(5);  // yellow
    ASSERT_EQ(colour(mix::mainrow, 1), Colour::yellow);
    ASSERT_EQ(colour(mix::mainrow, 3), Colour::blue);
    ASSERT_EQ(colour(mix::mirow, 5), Colour::yellow);
    for (const char *skin : {"Material Dark", "Air", "No Skin"}) {
        SCOPED_TRACE(skin);
        Form1->skinItemClick(skinIndex(skin));
        while (restyleStep()) {
        }
        processEvents();
        EXPECT_EQ(chipfaults(), "") << "after the skin change";
    }
    for (const char *skin : {"Material Dark", "Air"}) {
        SCOPED_TRACE(skin);
        Form1->skinItemClick(skinIndex(skin));
        Form1->Defain->setChecked(true);
        Form1->DefainClick(nullptr);  // off
        mp->Timer1->setEnabled(false);
        ASSERT_FALSE(Form1->Defain->Checked());
        processEvents();
        EXPECT_EQ(chipfaults(), "") << "after \"Receive Midi Clock \" went off";
    }
}

// A slot started with the play button while the Mix window is hidden turns the channels it
// plays on, as one started with the window open does; the window then opened from the View menu
// or by a skin change while the loop plays (the change shows its windows in steps between the
// ticks) shows the same chips as when it was open before the play.
TEST_F(MixChips, ALoopStartedWhileHiddenShowsHowEverTheWindowOpens)
{
    struct Case {
        const char *what;
        bool openfirst;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"open before the play", true, [] {}},
        {"opened from the View menu", false, [] { Form1->Mix1Click(nullptr); }},
        {"opened by a skin change", false,
         [] {
             Form1->skinItemClick(skinIndex("Material Dark"));
             while (restyleStep()) {
             }
         }},
    };
    mp->Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetmix();
        Form1->skinItemClick(skinIndex("Fluent Night"));
        // An earlier loop of channels 2 and 5 left its chips on.
        voiceinfo->Show();
        putslot(3, {{1, 60, true, 2}, {2, 64, true, 5}, {8, 60, false, 2}, {9, 64, false, 5}}, 16);
        qvtest::click(mp->playbuts[3]->widget());
        ASSERT_EQ(colour(mix::mainrow, 2), Colour::yellow);
        mp->Timer1->setEnabled(false);
        storeplay = false;
        if (!c.openfirst)
            voiceinfo->Close();
        putslot(2, {{1, 60, true, 1}, {2, 67, true, 3}, {8, 60, false, 1}, {9, 67, false, 3}}, 16);
        qvtest::click(mp->playbuts[2]->widget());
        ASSERT_TRUE(storeplay);
        ASSERT_TRUE(mp->Timer1->Enabled());
        c.open();
        processEvents();
        ASSERT_TRUE(voiceinfo->Showing());
        std::string row;
        for (int ch = 1; ch <= 16; ++ch)
            row += colour(mix::mainrow, ch) == Colour::yellow ? 'Y' : colour(mix::mainrow, ch) == Colour::blue ? 'B' : '-';
        EXPECT_EQ(row, "Y-Y-------------");
        EXPECT_EQ(voiceinfo->m.row(mix::mainrow).yellow(), voiceinfo->mixchns) << "the row shows the set the players read";
        EXPECT_EQ(chipfaults(), "");
        mp->Timer1->setEnabled(false);
        storeplay = false;
    }
}
