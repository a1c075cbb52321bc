// End to end over JACK, the song path a musician takes: a loop stored in a slot plays under an
// outside MIDI clock, an Acc loop is stored from it ("Diff. Chans") and switched on, the clock's
// source stops, continues and starts again, the loop is sliced, the song is saved and opened
// again and the loop and its Acc play on. An outside listener hears the program and, through a
// second connection, the clock source itself, so every judgement counts clocks rather than
// milliseconds: each Acc chord comes within one step (three clocks) of its Main chord, pass
// after pass; no note is released twice at once; nothing sounds at the end.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "editors/voiceinfoUnit.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "mididevice/RtMidiBackend.h"
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace e2e;
using namespace std::chrono;

namespace {

constexpr int MainChan = 1;
constexpr int StepClocks = 3;                  // one step of the player under an outside clock
constexpr int PassClocks = 9 * StepClocks;     // a loop of 8 steps plays steps 0..8

class SongOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        mp->stopstoreplayClick(mp->stopstoreplay);
        if (mp->StayAtLp->Checked())
            mp->StayAtLp->Click();
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mp->midiinchans = 0;
    }
    // Slot 1: C E G at step 0 and F A C at step 4, each held three steps, on channel 1.
    void storeloop()
    {
        midifpointer l = newlist();
        for (auto [t, n, on] : std::initializer_list<std::tuple<int, int, bool>>{
                 {0, 60, true}, {0, 64, true}, {0, 67, true}, {3, 60, false}, {3, 64, false}, {3, 67, false},
                 {4, 65, true}, {4, 69, true}, {4, 72, true}, {7, 65, false}, {7, 69, false}, {7, 72, false}}) {
            midiftype v;
            v.miditime = t;
            v.midinum = static_cast<int16_t>(n);
            v.midion = on;
            v.midichan = MainChan;
            v.vol = on ? 90 : 0;
            v.midinote = static_cast<int16_t>(n % 12 + 1);
            appendnode(l, v);
        }
        if (mp->slotsaved(1) && mp->slothead(1) && mp->slothead(1) != mainst)
            freelist(mp->slothead(1));
        mp->slothead(1) = l;
        mp->slotcursor(1) = lastnode(l);
        mp->slotsaved(1) = true;
        mp->loopnums[1] = 8;
    }
    void playslot()
    {
        TButton *b = mp->playbuts[1];
        b->doMouseDown(mbLeft, {}, 5, 5);
        b->Click();
        b->doMouseUp(mbLeft, {}, 5, 5);
    }
    // "Diff. Chans" stores the playing loop as the Acc on a channel of its own; the Mix window's
    // Acc row lets it sound; the Acc switch starts it where the loop is.
    ::testing::AssertionResult accfromloop()
    {
        mp->contplayClick(nullptr);
        mp->contplayMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
        if (!mp->mfsustst || !mp->mfsustst->link)
            return ::testing::AssertionFailure() << "no Acc list stored";
        accchan = mp->mfsustst->midichan;
        if (accchan == MainChan)
            return ::testing::AssertionFailure() << "the Acc list kept the Main channel";
        voiceinfo->mixchns2 = mp->chans2used;
        mp->playsust->Click();
        mp->playsustMouseUp(mp->playsust, mbLeft, TShiftState{}, 0, 0);
        if (!mp->msustain)
            return ::testing::AssertionFailure() << "the Acc does not sound";
        return ::testing::AssertionSuccess();
    }
    // n clocks from the outside source, one every 8 ms, the program running meanwhile.
    void clocks(int n)
    {
        const uint8_t clk[] = {0xF8};
        auto next = Clock::now();
        for (int i = 0; i < n; ++i) {
            source->out.sendMessage(clk, 1);
            next += milliseconds(8);
            while (Clock::now() < next) {
                processEvents();
                std::this_thread::sleep_for(microseconds(500));
            }
        }
    }
    void transport(uint8_t status)
    {
        source->out.sendMessage(&status, 1);
        runFor(milliseconds(30));
    }

    std::unique_ptr<OutsideSender> source;
    int accchan = 0;
};

struct Judged {
    bool ok = true;
    std::string why;
    void fail(const std::string &w)
    {
        ok = false;
        if (why.empty())
            why = w;
    }
};

bool isOn(const Bytes &b) { return b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0; }
bool isOff(const Bytes &b) { return b.size() == 3 && ((b[0] & 0xF0) == 0x80 || ((b[0] & 0xF0) == 0x90 && b[2] == 0)); }

// In one stretch of what the listener heard (between two Starts), counted in the source's own
// clocks: every Acc chord has its Main chord within one step, over at least `passes` passes.
void judgeinstep(const std::vector<Listener::Timed> &got, size_t from, size_t to, int accchan, int passes,
                 const char *what, Judged &j)
{
    struct Hit {
        int clock, note;
    };
    std::vector<Hit> main, acc;
    int clock = 0;
    for (size_t i = from; i < to; ++i) {
        const Bytes &b = got[i].bytes;
        if (b.size() == 1 && b[0] == 0xF8)
            ++clock;
        else if (isOn(b) && (b[1] == 60 || b[1] == 65)) {  // the chords' lowest notes
            const int ch = (b[0] & 15) + 1;
            (ch == MainChan ? main : acc).push_back({clock, b[1]});
        }
    }
    if (int(main.size()) < 2 * passes || int(acc.size()) < 2 * passes) {
        j.fail(std::string(what) + ": " + std::to_string(main.size()) + " Main and " + std::to_string(acc.size()) +
               " Acc chords, want " + std::to_string(2 * passes) + " of each");
        return;
    }
    // Each Acc chord against the nearest Main chord of the same notes, in clocks (Acc - Main).
    std::vector<int> d;
    for (const Hit &a : acc) {
        int best = 1 << 30;
        for (const Hit &m : main)
            if (m.note == a.note && std::abs(a.clock - m.clock) < std::abs(best))
                best = a.clock - m.clock;
        d.push_back(best);
    }
    std::vector<int> sorted = d;
    std::sort(sorted.begin(), sorted.end());
    const int typical = sorted[sorted.size() / 2];
    if (std::abs(typical) > StepClocks) {
        j.fail(std::string(what) + ": the Acc chords come " + std::to_string(typical) + " clocks from the Main's");
        return;
    }
    // A loaded machine may hand a clock's output over a clock or two late, or lose a period's
    // messages; a loop that drifts moves a whole step (three clocks) a pass, so that after ten
    // passes most of its chords lie far from where the first ones did.
    size_t apart = 0;
    for (size_t k = 0; k < d.size(); ++k)
        if (std::abs(d[k] - typical) > 1) {
            std::fprintf(stderr, "%s: the Acc chord of %d at clock %d is %d clocks from its Main chord, the others %d\n",
                         what, acc[k].note, acc[k].clock, d[k], typical);
            ++apart;
        }
    if (apart > d.size() / 10)
        j.fail(std::string(what) + ": " + std::to_string(apart) + " of " + std::to_string(d.size()) +
               " Acc chords away from their Main chords");
}

// Over the whole run: no note's note-off reaches the wire twice within a millisecond (one
// note-off ends a note; a loaded machine may lose a period's messages, never double one), and
// nothing sounds at the end.
void judgesounding(const std::vector<Listener::Timed> &got, Judged &j)
{
    std::array<std::bitset<128>, 16> sounding{};
    std::array<std::array<double, 128>, 16> lastoff{};
    for (auto &ch : lastoff)
        ch.fill(-1e12);
    for (const auto &t : got) {
        const Bytes &b = t.bytes;
        if (b.size() != 3)
            continue;
        const int ch = b[0] & 15;
        if (isOn(b)) {
            sounding[ch].set(b[1]);
            lastoff[ch][b[1]] = -1e12;
        } else if (isOff(b)) {
            if (t.frames - lastoff[ch][b[1]] < JackSampleRate / 1000)
                j.fail("channel " + std::to_string(ch + 1) + " note " + std::to_string(b[1]) +
                       " released twice within a millisecond, at frame " + std::to_string(long(t.frames)));
            lastoff[ch][b[1]] = t.frames;
            sounding[ch].reset(b[1]);
        } else if ((b[0] & 0xF0) == 0xB0 && (b[1] == 123 || b[1] == 120)) {
            sounding[ch].reset();
        }
    }
    for (int ch = 0; ch < 16; ++ch)
        if (sounding[ch].any())
            j.fail("channel " + std::to_string(ch + 1) + " still sounds at the end");
}

}  // namespace

TEST_F(SongOnJack, AccStaysWithItsLoopThroughTheClocksTransportSlicingAndReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string song = (dir.path() + "/song.sng").toStdString();
    Judged j;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        j = Judged{};
        Listener listener(unique("qv-song-dump") + "-" + std::to_string(attempt), true);
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        // The player's steps as a new window has them, whatever an earlier test left: one step
        // per two ticks (three clocks once the clock is followed), Acc steps of one, no rests.
        if (Form1->Defain->Checked())
            Form1->DefainClick(nullptr);
        mp->mainsfv = mp->mainsfvtmp = mp->accsfv = mp->acc2sfv = 2;
        mp->tadd = mp->tadd2 = 1;
        for (TSpinEdit *s : {mp->taddspin, mp->taddspin2, mp->addmodspin, mp->addmodspin2, mp->jazzspin, mp->jazzspin2})
            s->setValue(1);
        const std::string client = unique("qv-song-clock") + "-" + std::to_string(attempt);
        source = std::make_unique<OutsideSender>(client);
        GIVE_UP_ATTEMPT_UNLESS(connect(client + ":out", listener.port()));
        GIVE_UP_ATTEMPT_UNLESS(takeInputFrom(client, true));
        mp->midiinchans = 0;
        runFor(milliseconds(100));

        // The loop and its Acc, ten passes and more.
        storeloop();
        playslot();
        ASSERT_TRUE(storeplay);
        clocks(2 * StepClocks);
        ASSERT_TRUE(accfromloop());
        mp->Timer1->setEnabled(false);  // the outside clock drives the player
        transport(0xFA);
        clocks(11 * PassClocks);
        // The source stops, its clock going on; continues; starts again.
        transport(0xFC);
        clocks(PassClocks);
        transport(0xFB);
        clocks(2 * PassClocks + 5);
        // Slicing: the first of two sections held, then sliced with the second.
        mp->samSpin->setValue(2);
        mp->numinloop = 4;
        mp->atloopSpin->setMaxValue(2);
        mp->atloopSpin->setValue(1);
        mp->StayAtLp->Click();
        mp->StayAtLpMouseUp(mp->StayAtLp, mbLeft, {}, 0, 0);
        clocks(2 * PassClocks);
        mp->StayAtLpMouseUp(mp->StayAtLp, mbRight, {}, 0, 0);
        mp->L1MouseDown(mp->llabs[2], mbLeft, {}, 0, 0);
        mp->L1MouseUp(mp->llabs[2], mbLeft, {}, 0, 0);
        clocks(2 * PassClocks);
        mp->StayAtLp->Click();  // slicing ends
        ASSERT_FALSE(mp->StayAtLp->Checked());
        transport(0xFA);
        clocks(2 * PassClocks);
        transport(0xFC);

        // Save, open again, play on.
        Form1->openZplayer = false;
        ASSERT_TRUE(Form1->Savechords(song));
        dlg->files.push_back(song);
        Form1->Open1Click(nullptr);
        ASSERT_TRUE(mp->slotsaved(1));
        ASSERT_EQ(mp->loopnums[1], 8);
        playslot();
        ASSERT_TRUE(storeplay);
        transport(0xFA);
        clocks(2 * StepClocks);  // the loop sounds: its channels are the used ones
        ASSERT_TRUE(accfromloop());
        mp->Timer1->setEnabled(false);
        clocks(12 * PassClocks);
        transport(0xFC);
        runFor(milliseconds(300));
        LayoutForm->closePort();
        const auto got = listener.readThroughTimed(PortResetEnd);
        source.reset();
        tidy();

        // The stretches that follow a Start: the first and the last hold ten passes each.
        std::vector<size_t> starts;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].bytes.size() == 1 && got[i].bytes[0] == 0xFA)
                starts.push_back(i);
        if (starts.size() != 3) {
            j.fail("the listener heard " + std::to_string(starts.size()) + " Starts, want 3");
        } else {
            size_t stop = starts[0];
            while (stop < got.size() && !(got[stop].bytes.size() == 1 && got[stop].bytes[0] == 0xFC))
                ++stop;
            judgeinstep(got, starts[0], stop, accchan, 10, "before slicing", j);
            judgeinstep(got, starts[2], got.size(), accchan, 10, "after opening the song again", j);
        }
        judgesounding(got, j);
        if (j.ok)
            break;
        std::fprintf(stderr, "attempt %d: %s\n", attempt, j.why.c_str());
    }
    EXPECT_TRUE(j.ok) << j.why;
}
