// End to end for the store slots: a slot's play button sounds through JACK and "Stop" releases
// it, as an outside listener hears; and a loop recorded while it plays is saved by "Stop/Save",
// converted by Scorvex and read back by an outside MIDI file reader (python3-mido).
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/midifile_reader.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace e2e;

namespace {

class SlotsOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        storeplay = false;
        mp->dotimer = false;
    }
    // Slot n holds {time, note, on} events on the given channel.
    void putslot(int n, std::initializer_list<std::array<int, 4>> evs, int loop)
    {
        midifpointer l = newlist();
        for (const auto &e : evs) {
            midiftype v;
            v.miditime = e[0];
            v.midinum = static_cast<int16_t>(e[1]);
            v.midion = e[2] != 0;
            v.midichan = static_cast<uint8_t>(e[3]);
            v.vol = static_cast<int16_t>(e[2] ? 60 + e[3] * 10 : 0);
            appendnode(l, v);
        }
        if (mp->slothead(n) && mp->slothead(n) != mainst)
            freelist(mp->slothead(n));
        mp->slothead(n) = l;
        mp->slotcursor(n) = lastnode(l);
        mp->slotsaved(n) = true;
        mp->loopnums[n] = loop;
    }
};

// One note event as the MIDI file holds it: track order, absolute tick, channel 1..16, note,
// velocity (0 = released).
using Note = std::tuple<int, long, int, int, int>;

}  // namespace

TEST_F(SlotsOnJack, RecordedLoopSavedConvertedAndReadBack)
{
    const std::string py = pythonWithMido();
    if (py.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    const QString scorvex = QStringLiteral(QV_BINARY_DIR "/src/scorvex");
    ASSERT_TRUE(QFileInfo(scorvex).isExecutable());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Two channels; the note of channel 2 is still sounding when the recording starts its
    // second pass, and the first note-off of channel 3 comes before any note-on of it.
    putslot(2, {{1, 60, 1, 1}, {3, 60, 0, 1}, {2, 67, 1, 2}, {6, 67, 0, 2}, {1, 48, 0, 3}, {4, 48, 1, 3},
                {5, 48, 0, 3}, {5, 12, 1, 3}, {6, 12, 0, 3}},
            6);
    if (Form1->Defain->Checked())
        Form1->DefainClick(nullptr);
    mp->mainsfv = 2;
    mp->ww10 = mp->wwtmp = 0;
    mp->taddspin->setValue(1);
    mp->lastsftim = 0;
    mp->mainsftim = 0;
    miditextform->Startreset->Click();
    mp->playbuts[2]->Click();
    mp->Timer1->setEnabled(false);  // the test runs the ticks itself
    // Three whole passes (two ticks a step, steps 0..6): every note is released at the end.
    for (int i = 0; i < 3 * 14; ++i)
        mp->Timer1Timer(mp->Timer1);
    mp->stopstoreplay->Click();
    // What the file must hold: the recording list after the export's pairing (a note-off
    // without a note-on before it, on its channel, is left out), by channel in order of
    // appearance.
    std::vector<int> order;
    std::map<int, std::vector<Note>> bychan;
    std::map<std::pair<int, int>, int> count;
    int rows = 0;
    for (recpointer r = miditextform->mr1st; r && r->link; r = r->link) {
        ++rows;
        if (std::find(order.begin(), order.end(), r->midichan) == order.end())
            order.push_back(r->midichan);
        int &c = count[{r->midichan, r->midinum}];
        if (!r->midion && c == 0)
            continue;
        c += r->midion ? 1 : -1;
        if (r->midinum < 12)
            continue;
        const long tick = (long(r->midii - 1) * mp->bpm + (r->midij - 1)) * mp->divsn + r->midik;
        bychan[r->midichan].push_back({0, tick, r->midichan, r->midinum, r->midion ? r->vol : 0});
    }
    ASSERT_GT(rows, 10);
    std::vector<Note> expected;
    for (size_t k = 0; k < order.size(); ++k)
        for (Note n : bychan[order[k]]) {
            std::get<0>(n) = int(k) + 1;
            expected.push_back(n);
        }
    ASSERT_EQ(order.size(), 3u);

    const std::string txt = dir.filePath("take.txt").toStdString();
    dlg->files.push_back(txt);
    miditextform->Stoprecord->Click();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(txt)).isFile());

    const ProcessRun conv = convertToMidi(scorvex, dir, "take.txt");
    ASSERT_TRUE(conv.finished);
    EXPECT_EQ(conv.exit, 0);
    EXPECT_EQ(conv.err, "Making the MIDI file...\nSuccessfully created MIDI from Text.\n");

    const ProcessRun reader = readWithMido(py, dir, "take.mid");
    ASSERT_TRUE(reader.finished);
    ASSERT_EQ(reader.exit, 0) << reader.err;
    std::istringstream out(reader.out);
    int division = 0, tracks = 0;
    out >> division >> tracks;
    EXPECT_EQ(division, mp->divsn);
    EXPECT_EQ(tracks, 4);
    std::vector<Note> got;
    int t, ch, note, vel;
    long at;
    while (out >> t >> at >> ch >> note >> vel)
        got.push_back({t, at, ch, note, vel});
    EXPECT_EQ(got, expected);
}

TEST_F(SlotsOnJack, PlayButtonSoundsTheSlotAndStopReleasesIt)
{
    putslot(3, {{1, 60, 1, 1}, {30, 60, 0, 1}}, 40);
    std::vector<Bytes> expected{{0x90, 60, 70}, {0x80, 60, 0}};
    appendPortReset(expected);
    std::vector<Bytes> got;
    static int made = 0;
    for (int attempt = 1; attempt <= Attempts && got != expected; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Listener listener(unique("qv-slot-dump") + "-" + std::to_string(++made));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        mp->playbuts[3]->Click();
        ASSERT_TRUE(mp->Timer1->Enabled());
        ASSERT_TRUE(waitFor([&] {
            processEvents();
            return chanon[1].has(60);
        }));
        mp->stopstoreplay->Click();
        mp->Timer1->setEnabled(false);
        got = listener.readThrough(PortResetEnd);
        report(attempt, got, expected);
    }
    EXPECT_EQ(got, expected);
}
