// End to end for an export made after the player's Stop, with a song file opened first (which
// sets the song step to 25): the loop plays evenly spaced notes, Stop cuts the last one while it
// sounds, "Stop/Save" writes the take, Scorvex makes a MIDI file of it and an outside reader
// (python3-mido) finds every note-on paired and the spacing even.
#include "e2e/jack_support.h"
#include "e2e/midifile_reader.h"
#include "e2e/program_output.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace e2e;

namespace {

class ExportOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        if (miditextform->Pauserecord->Enabled())
            miditextform->FormClose(nullptr);
        storeplay = false;
    }
};

}  // namespace

TEST_F(ExportOnJack, ExportAfterStopPairsEveryNoteAndKeepsEvenSpacing)
{
    const std::string py = pythonWithMido();
    if (py.empty())
        GTEST_SKIP() << "python3-mido is not installed";
    const QString scorvex = QStringLiteral(QV_BINARY_DIR "/src/scorvex");
    ASSERT_TRUE(QFileInfo(scorvex).isExecutable());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A song saved and opened again: the song step becomes 25.
    const std::string song = dir.filePath("song.sng").toStdString();
    dlg->files.push_back(song);
    Form1->SaveAs1Click(nullptr);
    dlg->files.push_back(song);
    Form1->Open1Click(nullptr);
    ASSERT_EQ(mp->sngfvar, 25);

    // Slot 2: a note every 12 steps, each 6 steps long; Stop comes while the fourth sounds.
    midifpointer l = newlist();
    for (int k = 0; k < 4; ++k)
        for (bool on : {true, false}) {
            midiftype v;
            v.miditime = 1 + 12 * k + (on ? 0 : 6);
            v.midinum = static_cast<int16_t>(60 + 2 * k);
            v.midion = on;
            v.midichan = 1;
            v.vol = static_cast<int16_t>(on ? 90 : 0);
            appendnode(l, v);
        }
    if (mp->slothead(2) && mp->slothead(2) != mainst)
        freelist(mp->slothead(2));
    mp->slothead(2) = l;
    mp->slotcursor(2) = lastnode(l);
    mp->slotsaved(2) = true;
    mp->loopnums[2] = 48;
    if (Form1->Defain->Checked())
        Form1->DefainClick(nullptr);
    mp->mainsfv = 1;
    mp->taddspin->setValue(1);
    mp->ww10 = mp->wwtmp = 0;
    mp->lastsftim = 0;
    mp->mainsftim = 0;
    miditextform->Startreset->Click();
    EXPECT_EQ(mp->fvar, 24) << "whole steps fill a beat of 192";
    mp->playbuts[2]->Click();
    mp->Timer1->setEnabled(false);  // the test runs the ticks itself
    for (int i = 0; i < 48 + 40; ++i)
        mp->Timer1Timer(mp->Timer1);
    mp->stopstoreplay->Click();
    mp->Timer1->setEnabled(false);
    for (int i = 0; i < 5; ++i)  // the take goes on a little after Stop
        mp->Timer1Timer(mp->Timer1);

    const std::string txt = dir.filePath("take.txt").toStdString();
    dlg->files.push_back(txt);
    miditextform->Stoprecord->Click();
    ASSERT_TRUE(QFileInfo(QString::fromStdString(txt)).isFile());

    const ProcessRun conv = convertToMidi(scorvex, dir, "take.txt");
    ASSERT_TRUE(conv.finished);
    EXPECT_EQ(conv.exit, 0);
    EXPECT_EQ(conv.err, "Making the MIDI file...\nSuccessfully created MIDI from Text.\n")
        << "no warning of a note left on";

    const ProcessRun reader = readWithMido(py, dir, "take.mid");
    ASSERT_TRUE(reader.finished);
    ASSERT_EQ(reader.exit, 0) << reader.err;
    std::istringstream out(reader.out);
    int division = 0, tracks = 0;
    out >> division >> tracks;
    EXPECT_EQ(division, 192);
    EXPECT_EQ(tracks, 2);
    std::vector<long> ons;
    std::map<std::pair<int, int>, int> sounding;
    long at;
    int track, ch, note, vel;
    while (out >> track >> at >> ch >> note >> vel) {
        int &n = sounding[{ch, note}];
        if (vel > 0) {
            ons.push_back(at);
            ++n;
        } else {
            EXPECT_GT(n, 0) << "a note-off without a note-on at " << at;
            --n;
        }
    }
    for (const auto &[key, n] : sounding)
        EXPECT_EQ(n, 0) << "note " << key.second << " on channel " << key.first << " is never released";
    // Two passes, the last note cut by Stop: eight note-ons, 12 steps of 24 ticks apart.
    ASSERT_EQ(ons.size(), 8u);
    // Within a pass every gap is 12 steps of 24 ticks (with the song's 25 they would drift
    // against the beat); the gap across the loop's end is the loop's own.
    for (size_t i = 1; i < ons.size(); ++i) {
        if (i % 4 != 0) {
            EXPECT_EQ(ons[i] - ons[i - 1], 288) << "note-on " << i;
        }
    }
}
