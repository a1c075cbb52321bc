// The recording list of Export Record and its MIDI text export, against files written out by
// hand from the layout rules.
#include "SlotFixture.h"

#include "mainwindow/Instrument.h"
#include "player2/ZPlayerUnit.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

const std::string T = "\t";
const std::string stars = " ******************************************";

std::string readfile(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Track 0 with the meter and the tempo line's fields (the player's own step at rest: 22 ms
// ticks, a step every two, eight steps to the beat).
std::string track0(int beats, const std::string &tempo = "BPM=170   | micros\\quarter=352000")
{
    return "Track #0" + stars + "\n" + "    Time       Event\n" + "   1: 1:  0 |Track Name  | len=8     |\n" + T +
           "    0x75 0x6E 0x74 0x69 0x74 0x6C 0x65 0x64" + T + T + "   <Quorvanta>\n" + T + "    |Text" + T +
           " | len=12    |\n" + T + "    0x45 0x78 0x70 0x6F 0x72 0x74 0x20 0x54 0x61 0x6B 0x65 <-10->\n" + T +
           "    0x0A" + T + T + T + T + T + T + "   <.>\n" + T + "    |Time Sig" + T + " |  " +
           std::to_string(beats) + "/4     | MIDI-clocks\\click=24 | 32nds\\quarter=8\n" + T + "    |Key Sig" + T +
           " |  C Major  |\n" + T + "    |Tempo" + T + " | " + tempo + "\n" + T + "    |End of track|\n";
}

std::string trackhead(int n, const std::string &chan)
{
    return "\nTrack #" + std::to_string(n) + stars + "\n" + "    Time       Event\n" +
           "   1: 1:  0 |Track Name  | len=8     |\n" + T + "    0x75 0x6E 0x74 0x69 0x74 0x6C 0x65 0x64" + T + T +
           "   <untitled>\n" + T + "    |Text" + T + " | len=12    |\n" + T +
           "    0x45 0x78 0x70 0x6F 0x72 0x74 0x20 0x54 0x61 0x6B 0x65 <-10->\n" + T + "    0x0A" + T + T + T + T + T +
           T + "   <.>\n" + T + "    |Program" + T + " | chan= " + chan + " | pgm #=  2\n";
}

const std::string endtrack = T + "    |End of track|\n";

class Export : public SlotTest {
protected:
    void SetUp() override
    {
        SlotTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("qv-export-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        dlg->files.clear();
        dlg->messages.clear();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        SlotTest::TearDown();
    }
    static void at(int bar, int beat, int tick, unsigned t, int note, bool on, int chan, int vol = 0)
    {
        posbar = bar;
        posbeat = beat;
        postick = tick;
        rec(t, note, on, chan, vol);
    }
    std::string save(const std::string &name)
    {
        const std::string p = (dir / name).string();
        dlg->files.push_back(p);
        miditextform->Stoprecord->Click();
        return p;
    }
    std::filesystem::path dir;
};

TEST_F(Export, TracksInOrderOfAppearanceWithTheirNoteLines)
{
    startRecording();
    at(1, 1, 0, 1, 62, true, 3, 100);
    at(1, 1, 0, 1, 64, false, 1);  // its note-on was not recorded
    at(1, 2, 24, 4, 60, true, 1, 7);
    at(1, 3, 0, 9, 62, false, 3);
    at(1, 4, 0, 17, 20, true, 1, 64);
    at(1, 4, 12, 18, 20, false, 1);
    at(2, 1, 120, 32, 60, false, 1);
    at(12, 4, 5, 400, 110, true, 3, 127);
    at(12, 4, 10, 401, 110, false, 3);
    const std::string p = save("take.txt");
    const std::string expect =
        "MThd | Format=1 | # of Tracks=3 | Division=192\n\n" + track0(4) + trackhead(1, "3  ") +
        "   1: 1 : 0 |On Note" + T + " | chan= 3   | pitch=D 3  | vol=100 \n" +
        "   1: 3 : 0 |(Off) Note  | chan= 3   | pitch=D 3  | vol=0   \n" +
        "  12: 4 : 5 |On Note" + T + " | chan= 3   | pitch=D 7  | vol=127 \n" +
        "  12: 4 : 10|(Off) Note  | chan= 3   | pitch=D 7  | vol=0   \n" + endtrack + trackhead(2, "1  ") +
        "   1: 2 : 24|On Note" + T + " | chan= 1   | pitch=C 3  | vol=7   \n" +
        "   1: 4 : 0 |On Note" + T + " | chan= 1   | pitch=G#-1 | vol=64  \n" +
        "   1: 4 : 12|(Off) Note  | chan= 1   | pitch=G#-1 | vol=0   \n" +
        "   2: 1 :120|(Off) Note  | chan= 1   | pitch=C 3  | vol=0   \n" + endtrack;
    EXPECT_EQ(readfile(p), expect);
    EXPECT_EQ(reccount(), 0) << "the recording is consumed";
    EXPECT_FALSE(miditextform->Stoprecord->Enabled());
    EXPECT_TRUE(miditextform->Startreset->Enabled());
    EXPECT_FALSE(miditextform->recording());
    ASSERT_EQ(dlg->fileSpecs.size(), 1u);
    EXPECT_EQ(dlg->fileSpecs[0].filter, "midi text file (*.txt)|*.txt");
    EXPECT_EQ(dlg->fileSpecs[0].defaultExt, "txt");
}

TEST_F(Export, EmptyRecordingWritesTrackZeroOnly)
{
    startRecording();
    const std::string p = save("empty.txt");
    EXPECT_EQ(readfile(p), "MThd | Format=1 | # of Tracks=1 | Division=192\n\n" + track0(4));
}

TEST_F(Export, TwoDigitChannelAndTheMeterInForce)
{
    startRecording();
    mp->bpm = 3;
    mp->divsn = 96;
    at(1, 1, 0, 1, 61, true, 12, 80);
    at(1, 2, 0, 3, 61, false, 12);
    const std::string p = save("c12.txt");
    // Four steps to the beat of 96.
    const std::string expect = "MThd | Format=1 | # of Tracks=2 | Division=96\n\n" +
                               track0(3, "BPM=341   | micros\\quarter=176000") +
                               trackhead(1, "12 ") + "   1: 1 : 0 |On Note" + T +
                               " | chan= 12  | pitch=C#3  | vol=80  \n" +
                               "   1: 2 : 0 |(Off) Note  | chan= 12  | pitch=C#3  | vol=0   \n" + endtrack;
    EXPECT_EQ(readfile(p), expect);
}

TEST_F(Export, NoteLetterNamesTheNoteWhateverClassTheRowCarried)
{
    startRecording();
    // Recorded with class 0 (as the computer keys record); no row of the voicing table lies
    // within an octave of note 112, so the letter comes from the note itself.
    at(1, 1, 0, 1, 112, true, 2, 90);
    at(1, 1, 12, 2, 112, false, 2);
    const std::string p = save("e.txt");
    const std::string text = readfile(p);
    EXPECT_NE(text.find("| chan= 2   | pitch=E 7  | vol=90  \n"), std::string::npos) << text;
}

TEST_F(Export, ZeroLengthNotesLeftOutWhenTheKeyboardTriggers)
{
    for (bool acc : {false, true}) {
        SCOPED_TRACE(acc);
        startRecording();
        (acc ? PianoGraph->acctrig : PianoGraph->onptchan)->setChecked(true);
        at(1, 1, 0, 5, 60, true, 1, 90);
        at(1, 1, 0, 5, 60, false, 1);
        at(1, 1, 24, 6, 62, true, 1, 90);
        at(1, 1, 48, 9, 62, false, 1);
        // E struck again where its first strike is released: two notes, neither of no length.
        at(1, 2, 0, 10, 64, true, 1, 90);
        at(1, 2, 48, 12, 64, false, 1);
        at(1, 2, 48, 12, 64, true, 1, 91);
        at(1, 2, 96, 14, 64, false, 1);
        const std::string text = readfile(save(acc ? "a.txt" : "t.txt"));
        EXPECT_EQ(text.find("pitch=C 3"), std::string::npos);
        EXPECT_NE(text.find("   1: 1 : 24|On Note" + T + " | chan= 1   | pitch=D 3  | vol=90  \n"), std::string::npos);
        EXPECT_NE(text.find("   1: 2 : 0 |On Note" + T + " | chan= 1   | pitch=E 3  | vol=90  \n"
                            "   1: 2 : 48|(Off) Note  | chan= 1   | pitch=E 3  | vol=0   \n"
                            "   1: 2 : 48|On Note" + T + " | chan= 1   | pitch=E 3  | vol=91  \n"
                            "   1: 2 : 96|(Off) Note  | chan= 1   | pitch=E 3  | vol=0   \n"),
                  std::string::npos)
            << text;
        PianoGraph->acctrig->setChecked(false);
        PianoGraph->onptchan->setChecked(false);
    }
}

TEST_F(Export, MultitrackAppendsAfterTheOpenedFilesTracks)
{
    const std::string opened = (dir / "song.txt").string();
    {
        std::ofstream o(opened);
        o << "MThd | Format=1 | # of Tracks=4 | Division=192\n\nTrack #0 ***\nline a\nline b\n";
    }
    mp->Openmiditext.fileName = opened;
    miditextform->multit->setEnabled(true);
    miditextform->multit->setChecked(true);
    startRecording();
    miditextform->numtracks = 4;
    at(1, 1, 0, 1, 60, true, 5, 90);
    at(1, 1, 0, 1, 62, true, 6, 90);
    const std::string text = readfile(save("multi.txt"));
    const std::string expect = "MThd | Format=1 | # of Tracks=6 | Division=192\n\nTrack #0 ***\nline a\nline b\n"
                               "    Time       Event\n" +
                               trackhead(5, "5  ") + "   1: 1 : 0 |On Note" + T +
                               " | chan= 5   | pitch=C 3  | vol=90  \n" +
                               "   1: 1 : 0 |(Off) Note  | chan= 5   | pitch=C 3  | vol=0   \n" + endtrack +
                               trackhead(6, "6  ") + "   1: 1 : 0 |On Note" + T +
                               " | chan= 6   | pitch=D 3  | vol=90  \n" +
                               "   1: 1 : 0 |(Off) Note  | chan= 6   | pitch=D 3  | vol=0   \n" + endtrack;
    EXPECT_EQ(text, expect);
    miditextform->multit->setChecked(false);
}

TEST_F(Export, CancelAndSameNameRefusalKeepTheRecording)
{
    startRecording();
    at(1, 1, 0, 1, 60, true, 1, 90);
    dlg->files.push_back("");
    miditextform->Stoprecord->Click();
    EXPECT_EQ(reccount(), 1);
    EXPECT_TRUE(miditextform->Stoprecord->Enabled()) << "Stop/Save can be used again";
    EXPECT_FALSE(miditextform->recording());

    const std::string opened = (dir / "song.txt").string();
    {
        std::ofstream o(opened);
        o << "MThd | Format=1 | # of Tracks=1 | Division=192\n\nkeep me\n";
    }
    mp->Openmiditext.fileName = opened;
    miditextform->multit->setChecked(true);
    dlg->files.push_back(opened);
    miditextform->Stoprecord->Click();
    EXPECT_EQ(reccount(), 1);
    EXPECT_TRUE(miditextform->Stoprecord->Enabled());
    EXPECT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(readfile(opened), "MThd | Format=1 | # of Tracks=1 | Division=192\n\nkeep me\n");
    miditextform->multit->setChecked(false);

    const std::string p = save("after.txt");
    EXPECT_NE(readfile(p).find("pitch=C 3"), std::string::npos);
    EXPECT_EQ(reccount(), 0);
}

TEST_F(Export, UnwritableFileKeepsTheRecordingWithAMessage)
{
    startRecording();
    at(1, 1, 0, 1, 60, true, 1, 90);
    dlg->files.push_back((dir / "no-such-dir" / "x.txt").string());
    miditextform->Stoprecord->Click();
    EXPECT_EQ(reccount(), 1);
    EXPECT_EQ(dlg->messages.size(), 1u);
}

// ---------------------------------------------------------------- the recording list

class Recording : public SlotTest {};

TEST_F(Recording, StartResetStartsAnEmptyListAndTheClock)
{
    for (bool midiclock : {false, true}) {
        SCOPED_TRACE(midiclock);
        Form1->Defain->setChecked(midiclock);
        mp->Timer1->setEnabled(false);
        mp->playbool = true;
        miditextform->numtracks = 3;
        rec(5, 60, true);
        miditextform->Startreset->setEnabled(true);
        miditextform->Startreset->Click();
        EXPECT_EQ(reccount(), 0);
        EXPECT_EQ(miditextform->mr1st, miditextform->mr1c);
        EXPECT_EQ(miditextform->timercnt, 1);
        EXPECT_EQ(posbar, 1);
        EXPECT_EQ(posbeat, 1);
        EXPECT_EQ(postick, 0);
        EXPECT_FALSE(mp->playbool);
        EXPECT_EQ(miditextform->numtracks, 0);
        EXPECT_TRUE(miditextform->recording());
        EXPECT_TRUE(miditextform->Stoprecord->Enabled());
        EXPECT_FALSE(miditextform->Startreset->Enabled());
        EXPECT_EQ(mp->Timer1->Enabled(), !midiclock);
        miditextform->FormClose(nullptr);
    }
}

// Under Store Real Time the recording clock runs with the ticks; "Pause" stops the timer and
// nothing is appended meanwhile; after "Resume" the clock goes on from where it stood.
TEST_F(Recording, PausedRowsAreNotRecordedAndTheClockGoesOn)
{
    putslot(2, {{1, 60, true}, {3, 60, false}}, 8);
    mp->realing = true;
    startRecording();
    mp->playbuts[2]->Click();
    tick(4);  // step 1: note 60 on
    miditextform->PauserecordClick(nullptr);
    EXPECT_EQ(miditextform->Pauserecord->Caption(), "Resume");
    EXPECT_EQ(miditextform->recmidi->Caption(), "Paused");
    EXPECT_FALSE(mp->Timer1->Enabled());
    recordrow(90, 0, 0, 72, true, 4);  // a note another window plays now
    const unsigned stood = miditextform->timercnt;
    miditextform->PauserecordClick(nullptr);
    EXPECT_EQ(miditextform->recmidi->Caption(), "Recording");
    EXPECT_TRUE(mp->Timer1->Enabled());
    EXPECT_EQ(miditextform->timercnt, stood);
    mp->Timer1->setEnabled(false);
    tick(2);  // step 3: note 60 off
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (Row{60, 1, 90, true, r[0].time, r[0].letter}));
    EXPECT_EQ(r[1].note, 60);
    EXPECT_FALSE(r[1].on);
    EXPECT_GE(r[1].time, stood);
    EXPECT_LE(r[1].time, stood + 1);
    EXPECT_LT(r[0].time, stood);
    mp->realing = false;
}

TEST_F(Recording, ClosingStopsRecording)
{
    startRecording();
    miditextform->FormClose(nullptr);
    EXPECT_FALSE(miditextform->Pauserecord->Enabled());
    EXPECT_EQ(miditextform->Pauserecord->Caption(), "Pause");
    recordrow(90, 0, 0, 60, true, 1);
    EXPECT_EQ(reccount(), 0);
}

TEST_F(Recording, ConverterIsStartedFromTheProgramsFolder)
{
    EXPECT_EQ(Tmiditextform::converterpath(), Application.ExeDir() + "scorvex");
    EXPECT_EQ(Tmiditextform::converterpath().front(), '/');
}

// ---------------------------------------------------------------- takes that close and keep time

// Each track's program is the instrument chosen for its channel; unset or program 0 reads 2.
TEST_F(Export, ProgramLineIsTheChannelsInstrument)
{
    Instrumentform->ar[3] = 25;
    Instrumentform->ar[1] = 0;
    Instrumentform->ar[12] = 120;
    startRecording();
    at(1, 1, 0, 1, 62, true, 3, 100);
    at(1, 1, 0, 1, 60, true, 1, 100);
    at(1, 1, 0, 1, 61, true, 12, 100);
    at(1, 2, 0, 9, 62, false, 3);
    at(1, 2, 0, 9, 60, false, 1);
    at(1, 2, 0, 9, 61, false, 12);
    const std::string text = readfile(save("programs.txt"));
    Instrumentform->ar[3] = Instrumentform->ar[1] = Instrumentform->ar[12] = -1;
    for (const std::string &line : {T + "    |Program" + T + " | chan= 3   | pgm #= 25\n",
                                   T + "    |Program" + T + " | chan= 1   | pgm #=  2\n",
                                   T + "    |Program" + T + " | chan= 12  | pgm #=120\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// The player's Stop silences through the port reset, which records nothing: a note still on
// when the take ends gets its note-off there (the clock at Stop/Save, never before the last
// row), and nothing is added to the recording list itself.
TEST_F(Export, NotesStillSoundingAreReleasedAtTheEndOfTheTake)
{
    for (bool clockback : {false, true}) {
        SCOPED_TRACE(clockback);
        startRecording();
        at(1, 1, 0, 1, 60, true, 1, 90);
        at(1, 2, 0, 9, 64, true, 1, 80);
        at(1, 2, 0, 9, 64, true, 2, 80);
        at(1, 3, 0, 17, 60, false, 1);
        if (clockback) {
            posbar = 1;  // a clock moved back before the last row
            posbeat = 1;
            postick = 0;
        } else {
            posbar = 2;
            posbeat = 1;
            postick = 48;
        }
        const std::string end = clockback ? "   1: 3 : 0 " : "   2: 1 : 48";
        const std::string text = readfile(save("held.txt"));
        const std::string expect =
            "MThd | Format=1 | # of Tracks=3 | Division=192\n\n" + track0(4) + trackhead(1, "1  ") +
            "   1: 1 : 0 |On Note" + T + " | chan= 1   | pitch=C 3  | vol=90  \n" +
            "   1: 2 : 0 |On Note" + T + " | chan= 1   | pitch=E 3  | vol=80  \n" +
            "   1: 3 : 0 |(Off) Note  | chan= 1   | pitch=C 3  | vol=0   \n" + end +
            "|(Off) Note  | chan= 1   | pitch=E 3  | vol=0   \n" + endtrack + trackhead(2, "2  ") +
            "   1: 2 : 0 |On Note" + T + " | chan= 2   | pitch=E 3  | vol=80  \n" + end +
            "|(Off) Note  | chan= 2   | pitch=E 3  | vol=0   \n" + endtrack;
        EXPECT_EQ(text, expect);
    }
}

// The tempo line is the tempo the take was played at: the time the player's clock took over
// the recorded steps (whatever the interval reads when "Stop/Save" is pressed), read back from
// the file in whole beats and in microseconds, as the converter reads it.
TEST_F(Export, TheTempoIsTheTempoPlayed)
{
    struct Case {
        unsigned interval;
        int mainsfv;
        std::string tempo;
    };
    const Case cases[] = {{22, 2, "BPM=170   | micros\\quarter=352000"},
                          {25, 1, "BPM=300   | micros\\quarter=200000"},
                          {40, 3, "BPM=63    | micros\\quarter=960000"}};
    const unsigned interval = mp->Timer1->Interval();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tempo);
        mp->mainsfv = c.mainsfv;
        startRecording();
        mp->Timer1->setInterval(c.interval);
        tick(40);
        mp->Timer1->setInterval(interval + 7);  // changed after the take
        const std::string text = readfile(save("tempo.txt"));
        EXPECT_EQ(text, "MThd | Format=1 | # of Tracks=1 | Division=192\n\n" + track0(4, c.tempo));
    }
    mp->Timer1->setInterval(interval);
}

// A note the player's Stop releases is written as long as it sounded: its note-off where
// Stop was, however long the recording runs on before "Stop/Save".
TEST_F(Export, ANoteStopReleasedEndsWhereStopWas)
{
    mp->mainsfv = 1;
    putslot(2, {{1, 60, true}, {90, 60, false}}, 96);
    startRecording();
    mp->playbuts[2]->Click();
    mp->Timer1->setEnabled(false);
    tick(4);
    ASSERT_TRUE(chanon[1].has(60));
    mp->stopstoreplay->Click();
    ASSERT_EQ(std::tuple(posbar, posbeat, postick), std::tuple(1, 1, 96));
    tick(60);  // the recording runs on
    ASSERT_GT(posbar, 2);
    const std::string text = readfile(save("stopped.txt"));
    const std::string notes = text.substr(text.find("pgm #="));
    EXPECT_EQ(notes.substr(notes.find('\n') + 1),
              "   1: 1 : 24|On Note" + T + " | chan= 1   | pitch=C 3  | vol=90  \n" +
                  "   1: 1 : 96|(Off) Note  | chan= 1   | pitch=C 3  | vol=0   \n" + endtrack);
}

// Player 1's "Open Import" keeps the chosen file, so "Multitrack with opened txt (Player1)"
// copies its tracks: import, "Start / Reset" with the box checked (the file starts again in
// step), a note played, "Stop/Save".
TEST_F(Export, MultitrackCopiesTheFileOpenedByOpenImport)
{
    const std::string opened = (dir / "opened.txt").string();
    {
        std::ofstream o(opened, std::ios::binary);
        o << "MThd | Format=1 | # of Tracks=2 | Division=192\n\n"
          << track0(4) << trackhead(1, "4  ") << "   1: 1 : 0 |On Note" + T + " | chan= 4   | pitch=C 3  | vol=90  \n"
          << "   1: 2 : 0 |(Off) Note  | chan= 4   | pitch=C 3  | vol=0   \n" << endtrack;
    }
    dlg->files.push_back(opened);
    mp->OpenfileClick(nullptr);
    ASSERT_EQ(mp->Openmiditext.fileName, opened);
    ASSERT_TRUE(miditextform->multit->Enabled()) << "the program's own export carries the marker";
    EXPECT_EQ(miditextform->numtracks, 2);
    miditextform->multit->setChecked(true);
    miditextform->Startreset->Click();
    mp->Timer1->setEnabled(false);
    EXPECT_TRUE(mp->playbool) << "the opened file plays again from its start";
    EXPECT_EQ(miditextform->numtracks, 2);
    at(1, 3, 0, 20, 67, true, 5, 70);
    at(1, 4, 0, 28, 67, false, 5);
    const std::string text = readfile(save("multi-out.txt"));
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages.front();
    std::string copied = readfile(opened);
    copied = copied.substr(copied.find("\n\n") + 2);  // from its third line
    const std::string expect = "MThd | Format=1 | # of Tracks=3 | Division=192\n\n" + copied +
                               "    Time       Event\n" + trackhead(3, "5  ") + "   1: 3 : 0 |On Note" + T +
                               " | chan= 5   | pitch=G 3  | vol=70  \n" +
                               "   1: 4 : 0 |(Off) Note  | chan= 5   | pitch=G 3  | vol=0   \n" + endtrack;
    EXPECT_EQ(text, expect);
    mp->StopClick(nullptr);
    mp->StopMouseUp(nullptr, mbLeft, {}, 0, 0);
    freelist(mp->mf1st);
    mp->mf1st = mp->mf1c = mp->mf1n = newlist();
    miditextform->multit->setChecked(false);
    miditextform->multit->setEnabled(false);
}

// After a song file is opened the song step is 25; a recording keeps the step whose whole
// steps fill a beat (24 for 192), so notes played every 12 steps are 288 ticks apart.
TEST_F(Recording, StartResetKeepsAStepThatFillsTheBeat)
{
    struct Case {
        uint16_t div, step, want;
    } cases[] = {{192, 25, 24}, {192, 24, 24}, {192, 12, 12}, {96, 25, 24}, {256, 24, 16}, {100, 30, 25}};
    for (const Case &c : cases)
        EXPECT_EQ(fittingstep(c.div, c.step), c.want) << c.div << " " << c.step;

    freelist(mp->mf1st);  // no imported file: the song values apply
    mp->mf1st = mp->mf1c = mp->mf1n = newlist();
    mp->sngdivsn = 192;
    mp->sngbpm = 4;
    mp->sngfvar = 25;
    mp->mainsfv = 1;
    startRecording();
    EXPECT_EQ(mp->fvar, 24);
    EXPECT_EQ(mp->divsn, 192);
    std::vector<std::string> positions;
    for (int n = 0; n < 4; ++n) {
        recordrow(90, 1, 3, 60, true, 1);
        tick(6);
        recordrow(0, 1, 3, 60, false, 1);
        tick(6);
    }
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link)
        if (r->midion)
            positions.push_back(std::to_string(r->midii) + ":" + std::to_string(r->midij) + ":" +
                                std::to_string(r->midik));
    EXPECT_EQ(positions, (std::vector<std::string>{"1:1:0", "1:2:96", "1:4:0", "2:1:96"}));
    miditextform->FormClose(nullptr);
}

// The program's own export opened again with "Open Import": every track opens with its name
// line at 1:1:0, so each track comes back at the times it was recorded, the second track with
// the first, and the note released at the end of the take keeps that end.
TEST_F(Export, OwnExportOpensAgainAtItsTimes)
{
    startRecording();
    at(1, 1, 0, 1, 62, true, 3, 100);
    at(1, 2, 48, 9, 57, true, 1, 64);
    at(1, 4, 0, 17, 57, false, 1);
    at(2, 1, 24, 21, 59, true, 1, 70);
    at(2, 2, 0, 25, 59, false, 1);
    at(3, 1, 0, 33, 62, false, 3);
    at(3, 2, 0, 37, 64, true, 1, 80);
    posbar = 3;  // the take ends while the last note sounds
    posbeat = 3;
    postick = 0;
    const std::string p = save("again.txt");
    dlg->files.push_back(p);
    mp->OpenfileClick(nullptr);
    std::vector<std::tuple<int32_t, bool, int, int, int>> got;
    for (midifpointer n = mp->mf1st; n && n->link; n = n->link)
        got.emplace_back(n->miditime, n->midion, n->midichan, n->midinum, n->vol);
    const std::vector<std::tuple<int32_t, bool, int, int, int>> want = {
        {11000, true, 3, 62, 100}, {31000, false, 3, 62, 0}, {12048, true, 1, 57, 64}, {14000, false, 1, 57, 0},
        {21024, true, 1, 59, 70},  {22000, false, 1, 59, 0}, {32000, true, 1, 64, 80}, {33000, false, 1, 64, 0}};
    EXPECT_EQ(got, want) << readfile(p);
    EXPECT_EQ(mp->divsn, 192);
    EXPECT_EQ(mp->bpm, 4);
    freelist(mp->mf1st);
    mp->mf1st = mp->mf1c = mp->mf1n = newlist();
    miditextform->multit->setEnabled(false);
}

// While Player 2 owns the tick its song step counts the take's positions, so the export
// carries its division and meter, not those of a file Player 1 has imported.
TEST_F(Export, DivisionAndMeterOfThePlayerThatOwnsTheClock)
{
    mp->divsn = 480;
    mp->bpm = 3;
    p2active = true;
    startRecording();
    at(1, 1, 0, 1, 61, true, 12, 80);
    at(1, 4, 96, 7, 61, false, 12);
    const std::string p = save("p2.txt");
    p2active = false;
    mp->divsn = 192;
    mp->bpm = 4;
    const std::string expect = "MThd | Format=1 | # of Tracks=2 | Division=192\n\n" + track0(4) +
                               trackhead(1, "12 ") + "   1: 1 : 0 |On Note" + T +
                               " | chan= 12  | pitch=C#3  | vol=80  \n" +
                               "   1: 4 : 96|(Off) Note  | chan= 12  | pitch=C#3  | vol=0   \n" + endtrack;
    EXPECT_EQ(readfile(p), expect);
}

}  // namespace
