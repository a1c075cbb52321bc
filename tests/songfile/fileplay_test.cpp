// The imported file played against the song position: which step sends which event.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <fstream>
#include <functional>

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
    // Runs the steps from 1:1:0 to the given count and tells, per step key, what was sent;
    // `before` runs ahead of each step with its number.
    std::vector<std::pair<int32_t, std::vector<Bytes>>> play(int steps,
                                                             const std::function<void(int)> &before = {})
    {
        std::vector<std::pair<int32_t, std::vector<Bytes>>> r;
        mp->playbool = true;
        mp->mainsfv = 1;
        mp->mainsftim = 0;
        posbar = 1;
        posbeat = 1;
        postick = 0;
        for (int i = 0; i < steps; ++i) {
            if (before)
                before(i);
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

// A file of 256 ticks a beat in 5/4 keeps its own division, meter and step when Export Record
// starts: "Start / Reset" before Play or while it plays changes nothing that is heard, even
// after a song file has set the song values to 192, 4 and 25.
TEST_F(FilePlay, StartResetNeverChangesHowTheLoadedFilePlays)
{
    const std::string text = "MThd | Format=1 | # of Tracks=1 | Division=256\r\n\r\nTrack #0 ***\r\n"
                             "    Time       Event\r\n"
                             "   1: 1:  0 |Time Sig\t |  5/4      | MIDI-clocks\\click=24\r\n"
                             "\t    |End of track| \r\n"
                             "   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
                             "   1: 1:216 |Off Note\t | chan= 1   | pitch=C 3   | vol=0\r\n"
                             "   1: 4:192 |On Note\t | chan= 2   | pitch=D 3   | vol=90\r\n"
                             "   1: 5:  0 |Off Note\t | chan= 2   | pitch=D 3   | vol=0\r\n"
                             "   1: 5: 48 |On Note\t | chan= 1   | pitch=E 3   | vol=80\r\n"
                             "   2: 1:  0 |Off Note\t | chan= 1   | pitch=E 3   | vol=0\r\n";
    const std::string p = dir.filePath("five.txt").toStdString();
    std::ofstream(p, std::ios::binary) << text;
    mp->sngdivsn = 192;
    mp->sngbpm = 4;
    mp->sngfvar = 25;
    // Steps from 1:1:0 with "Start / Reset" pressed before the first step, at step `at`, or
    // never (-1); what each step sent, keyed by the step's position.
    auto run = [&](int at) {
        dlg->files.push_back(p);
        mp->OpenfileClick(nullptr);
        const auto r = play(60, [&](int i) {
            if (i == at) {
                miditextform->Startreset->setEnabled(true);
                miditextform->Startreset->Click();
                mp->Timer1->setEnabled(false);
            }
        });
        miditextform->FormClose(nullptr);
        EXPECT_EQ(mp->divsn, 256);
        EXPECT_EQ(mp->bpm, 5);
        EXPECT_EQ(mp->fvar, 24);
        return r;
    };
    const auto plain = run(-1);
    const std::vector<std::pair<int32_t, std::vector<Bytes>>> want = {
        {11000, {{0x90, 60, 100}}}, {11216, {{0x80, 60, 0}}}, {14192, {{0x91, 62, 90}}},
        {15000, {{0x81, 62, 0}}},   {15048, {{0x90, 64, 80}}}, {21000, {{0x80, 64, 0}}}};
    EXPECT_EQ(plain, want);
    EXPECT_EQ(run(0), plain) << "pressed before the first step";
    EXPECT_EQ(run(20), plain) << "pressed while the file plays";
    mp->divsn = mp->sngdivsn = 192;
    mp->bpm = mp->sngbpm = 4;
    mp->fvar = mp->sngfvar = 24;
    freereclist(miditextform->mr1st);
    miditextform->mr1st = miditextform->mr1c = miditextform->mr1n = newrecnode();
}

// Export Record records what is heard: the file's notes while it plays, at their steps. With
// "Multitrack" the export copies the file's own tracks, so its notes are not recorded again.
TEST_F(FilePlay, ExportRecordTakesTheFilesNotesWhileItPlays)
{
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        import(kBody);
        miditextform->multit->setEnabled(true);
        miditextform->multit->setChecked(multi);
        miditextform->Startreset->setEnabled(true);
        miditextform->Startreset->Click();
        mp->Timer1->setEnabled(false);
        ASSERT_TRUE(miditextform->recording());
        play(12);
        std::vector<std::array<int, 6>> rows;
        for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
            rows.push_back({r->midinum, r->midichan, r->midion ? r->vol : -1, r->midii, r->midij, r->midik});
        const std::vector<std::array<int, 6>> want = {
            {60, 1, 100, 1, 1, 24}, {60, 1, -1, 1, 1, 48}, {64, 10, 90, 1, 2, 0}};
        const std::vector<std::array<int, 6>> none;
        EXPECT_EQ(rows, multi ? none : want);
        miditextform->FormClose(nullptr);
        miditextform->multit->setChecked(false);
        miditextform->multit->setEnabled(false);
        mp->StopClick(nullptr);
        mp->StopMouseUp(nullptr, mbLeft, {}, 0, 0);
        freereclist(miditextform->mr1st);
        miditextform->mr1st = miditextform->mr1c = miditextform->mr1n = newrecnode();
    }
}

// A converter file of three tracks, each opening with its first event at 1:1:0 (a note, a
// program, a track name): opened with "Open Import" and played, the tracks sound together at
// their own times, not one after another.
TEST_F(FilePlay, ConverterTracksPlayTogether)
{
    const QString program = QStringLiteral(QV_BINARY_DIR "/src/scorvex");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the scorvex program is not built";
    // Format 1, 192 ticks a beat. Track 1: C3 on channel 1 at 0, off at 96.
    // Track 2: program 25, E3 on channel 2 at 0, off at 192. Track 3: named "Lead", G3 on
    // channel 3 at 192, off at 288.
    const std::string midi("MThd\0\0\0\6\0\1\0\3\0\xC0"
                           "MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\x40\0\xFF\x2F\0"
                           "MTrk\0\0\0\x10\0\xC1\x18\0\x91\x40\x50\x81\x40\x81\x40\0\0\xFF\x2F\0"
                           "MTrk\0\0\0\x15\0\xFF\x03\x04Lead\x81\x40\x92\x43\x46\x60\x82\x43\0\0\xFF\x2F\0",
                           14 + 8 + 12 + 8 + 16 + 8 + 21);
    std::ofstream(dir.filePath("three.mid").toStdString(), std::ios::binary) << midi;
    QProcess conv;
    conv.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    conv.setProcessEnvironment(env);
    conv.start(program, {"three.mid"});
    ASSERT_TRUE(conv.waitForFinished(30000));
    const std::string txt = dir.filePath("three.txt").toStdString();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(txt)).isFile()) << conv.readAllStandardError().toStdString();

    const auto instruments = Instrumentform->arin;
    dlg->files.push_back(txt);
    mp->OpenfileClick(nullptr);
    Instrumentform->arin = instruments;
    ASSERT_EQ(mp->divsn, 192);
    const std::vector<std::pair<int32_t, std::vector<Bytes>>> want = {
        {11000, {{0x90, 60, 100}, {0x91, 64, 80}}},
        {11096, {{0x80, 60, 0}}},
        {12000, {{0x81, 64, 0}, {0x92, 67, 70}}},
        {12096, {{0x82, 67, 0}}}};
    EXPECT_EQ(play(24), want);
    freelist(mp->mf1st);
    mp->mf1st = mp->mf1c = mp->mf1n = newlist();
}
