// The imported file played against the song position: which step sends which event.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "common/MidiTextFile.h"
#include "common/ProgramFixture.h"
#include "mainwindow/Instrument.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FilePlay : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        mp = midiplayer;
        saved = {mp->playbool, mp->mainsfv, mp->mainsftim, mp->mtspv, mp->chanset};
    }
    void TearDown() override
    {
        mp->playbool = saved.playbool;
        mp->mainsfv = saved.mainsfv;
        mp->mainsftim = saved.mainsftim;
        mp->mtspv = saved.mtspv;
        mp->chanset = saved.chanset;
        mp->mutechan2->setChecked(false);
        ProgramTest::TearDown();
    }
    void import(const std::string &body)
    {
        const std::string p = dir.filePath("song.txt").toStdString();
        std::ofstream(p, std::ios::binary) << midiTextFile(body);
        dlg->files.push_back(p);
        mp->OpenfileClick(nullptr);
    }
    // Runs the steps from 1:1:0 to the given count and tells, per step key, what was sent.
    std::vector<std::pair<int32_t, std::vector<Bytes>>> play(int steps)
    {
        std::vector<std::pair<int32_t, std::vector<Bytes>>> r;
        mp->playbool = true;
        mp->mainsfv = 1;
        mp->mainsftim = 0;
        posbar = 1;
        posbeat = 1;
        postick = 0;
        for (int i = 0; i < steps; ++i) {
            mp->timerinc = posbar * 10000 + posbeat * 1000 + postick;
            mem->clearSent();
            mp->fileevents();
            if (mem->sentCount())
                r.push_back({mp->timerinc, mem->sentBytes()});
            mp->songstep();
        }
        return r;
    }
    Tmidiplayer *mp = nullptr;
    QTemporaryDir dir;
    struct {
        bool playbool;
        int16_t mainsfv;
        int32_t mainsftim;
        int16_t mtspv;
        chanset32 chanset;
    } saved{};
};

const std::string kBody = "   1: 1: 12 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
                          "   1: 1: 60 |Off Note\t | chan= 1   | pitch=C 3   | vol=0\r\n"
                          "   1: 1:185 |On Note\t | chan= 2   | pitch=D 3   | vol=90\r\n"
                          "   1: 2:  0 |On Note\t | chan=10   | pitch=E 3   | vol=90\r\n";

}  // namespace

TEST_F(FilePlay, NoteOnWithinHalfAStepNoteOffInTheStepItStarts)
{
    import(kBody);
    ASSERT_EQ(mp->notelines, 4);
    EXPECT_EQ(mp->chanLabText, "Channels: 1,2,10,");
    const auto got = play(10);
    const std::vector<std::pair<int32_t, std::vector<Bytes>>> want = {
        {11024, {{0x90, 60, 100}}},  // 11012 lies in 11012 <= key < 11036
        {11048, {{0x80, 60, 0}}},    // 11060 lies in 11048 <= key < 11072
        // 11185 falls between the beat's last step (11168) and the next beat: never sent
        {12000, {{0x99, 64, 90}}}};
    EXPECT_EQ(got, want);
}

TEST_F(FilePlay, MutedChannelAndChannelRangeOnly)
{
    import(kBody);
    mp->mtspv = 1;
    mp->mutechan2->setChecked(true);
    mp->chanset = 0b11111111111111110 & ~(1u << 10);  // channels 1..16 without 10
    EXPECT_TRUE(play(10).empty());
}

TEST_F(FilePlay, NothingWhileNotPlaying)
{
    import(kBody);
    mp->playbool = false;
    mp->timerinc = 11024;
    mem->clearSent();
    mp->fileevents();
    EXPECT_EQ(mem->sentCount(), 0u);
}

TEST_F(FilePlay, SteppingByHandSoundsThePositionOnce)
{
    import(kBody);
    mp->playbool = false;
    struct Case {
        int32_t key;
        std::vector<Bytes> sent;
    } cases[] = {
        {11000, {}},
        {11024, {{0x90, 60, 100}}},
        {11048, {{0x80, 60, 0}}},
        {11168, {}},
        {12000, {{0x99, 64, 90}}},
    };
    for (const Case &c : cases) {
        mp->timerinc = c.key;
        mem->clearSent();
        mp->stepplaybool();
        EXPECT_EQ(mem->sentBytes(), c.sent) << c.key;
    }
}

// The import hands each channel's first program to the instrument window; a program 0 leaves the
// channel's instrument as it was, and a channel's later program lines are ignored.
TEST_F(FilePlay, ProgramsGoToTheInstrumentWindowButNeverProgramZero)
{
    const ProgramArray before = Instrumentform->arin;
    Instrumentform->arin[2] = 7;
    Instrumentform->arin[3] = Instrumentform->arin[11] = Instrumentform->arin[12] = -1;
    import("\t    |Program\t | chan= 2   | pgm #=  0\r\n"
           "\t    |Program\t | chan= 3   | pgm #=  5\r\n"
           "\t    |Program\t | chan=11   | pgm #=105\r\n"
           "\t    |Program\t | chan= 2   | pgm #= 40\r\n"
           "\t    |Program\t | chan=12   | pgm #=  0\r\n"
           "\t    |Program\t | chan=12   | pgm #= 33\r\n" +
           kBody);
    EXPECT_EQ(Instrumentform->arin[2], 7);
    EXPECT_EQ(Instrumentform->arin[3], 5);
    EXPECT_EQ(Instrumentform->arin[11], 105);
    EXPECT_EQ(Instrumentform->arin[12], -1) << "the first line of channel 12 counts, and it holds 0";
    Instrumentform->arin = before;
}
