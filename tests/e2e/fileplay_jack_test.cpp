// End to end through a running JACK server: a MIDI text file opened with "Open Import" and
// started with "Play" reaches an outside listener note by note, in the file's order; Stop then
// resets the port.
#include "common/MidiTextFile.h"
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;

namespace {

class FilePlayOnJack : public ProgramOnJackTest {
protected:
    void tidy() override { mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0); }
};

}  // namespace

TEST_F(FilePlayOnJack, PlayedFileReachesAnOutsideListenerInOrder)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("tune.txt").toStdString();
    std::ofstream(path, std::ios::binary)
        << midiTextFile("   1: 1:  0 |On Note\t | chan= 1   | pitch=C 3   | vol=100\r\n"
                        "   1: 1: 96 |Off Note\t | chan= 1   | pitch=C 3   | vol=0\r\n"
                        "   1: 2:  0 |On Note\t | chan= 2   | pitch=E 3   | vol=90\r\n"
                        "   1: 2: 48 |On Note\t | chan= 2   | pitch=G 3   | vol=80\r\n"
                        "   1: 2: 96 |Off Note\t | chan= 2   | pitch=E 3   | vol=0\r\n"
                        "   1: 2:120 |Off Note\t | chan= 2   | pitch=G 3   | vol=0\r\n");
    std::vector<Bytes> expected{{0x90, 60, 100}, {0x80, 60, 0}, {0x91, 64, 90},
                                {0x91, 67, 80},  {0x81, 64, 0}, {0x81, 67, 0}};
    appendPortReset(expected);
    std::vector<Bytes> got;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-file-dump") + "-" + std::to_string(++made));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        dlg->files.push_back(path);
        mp->Openfile->Click();
        ASSERT_TRUE(mp->Playfile->Enabled());
        mp->Playfile->Click();
        ASSERT_TRUE(mp->Timer1->Enabled());
        // The real clock plays the file: one step every second tick, eight steps a beat.
        ASSERT_TRUE(waitFor(
            [&] {
                processEvents();
                return mp->timerinc >= 12144;
            },
            std::chrono::milliseconds(10000)));
        mp->Stop->Click();
        mp->StopMouseUp(mp->Stop, mbLeft, TShiftState{}, 0, 0);
        mp->Timer1->setEnabled(false);
        got = listener.readThrough(PortResetEnd);
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}
