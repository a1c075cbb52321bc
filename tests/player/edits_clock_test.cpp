// The clock while a loop edit rewrites a list: at the very moment a list the tick walks is
// rewritten the tick must be unable to run (timer stopped, or the work flag cleared under outside
// MIDI clock), and it must run again once the edit is over, also after a refusal or an early
// return. Also the output reset the Apply and shift edits send, and the "Repl Tm/Vc" button.
#include "EditsFixture.h"

#include "player/ClockHold.h"
#include "player/ListEdits.h"

#include <functional>

namespace {

enum class Clock { Timer, Midi };

using Step = void (*)(Tmidiplayer *);

struct EditCase {
    const char *name;
    Step prep;  // state before the edit (the loop below already plays)
    Step act;   // the edit
    // The edit also clears the playing flag while it rewrites (restores and whole-list rebuilds).
    bool clearsplay = false;
};

void none(Tmidiplayer *) {}
void note(midifpointer list, int32_t t, int num, bool on, int chan)
{
    midiftype n;
    n.miditime = t;
    n.midinum = static_cast<int16_t>(num);
    n.midion = on;
    n.midichan = static_cast<uint8_t>(chan);
    appendnode(list, n);
}
// The keyboard view's radios on "Acc", its list holding one note on channel 2.
void acctarget(Tmidiplayer *m)
{
    note(m->mfsustst, 5, 50, true, 2);
    note(m->mfsustst, 5, 50, false, 2);
    m->loopnums[17] = 96;
    PianoGraph->setacc->setChecked(true);
}
void snapshot(Tmidiplayer *m)
{
    m->Cop2chan();
    mainst->midinum = 62;
    mainst->link->midinum = 62;
}
void copyall(Tmidiplayer *m) { m->CopchanClick(nullptr); }
void firstsection(Tmidiplayer *m)
{
    m->atloopSpin->setValue(1);
    m->loopfromvar = 0;
    m->looptovar = 24;
    m->coptoClick(nullptr);
}
void paused(Tmidiplayer *m)
{
    playpause = true;
    storeplay = false;
    m->mtimercnt = 35;
}

class ClockEdits : public CopyEdits, public ::testing::WithParamInterface<std::tuple<Clock, EditCase>> {
protected:
    void SetUp() override
    {
        CopyEdits::SetUp();
        // The shift spins act on a change of value: start them at 0 with their design range.
        for (TSpinEdit *spin : {mp->timesftSpin, mp->notesftSpin}) {
            spin->setValue(0);
            spin->setMinValue(-99);
            spin->setMaxValue(99);
        }
        mp->timesftlast = mp->notesftlast = 0;
        play({{10, 60, true}, {20, 60, false}, {30, 64, true, 2}, {40, 64, false, 2}, {50, 67, true}, {60, 67, false}},
             96);
        mp->numinloop = 25;
        mp->chansused = (1u << 1) | (1u << 2);
    }
    void TearDown() override
    {
        edits::rewriting = nullptr;
        CopyEdits::TearDown();
    }
    // Starts the clock the way it runs in that mode: the internal timer, or outside MIDI clock
    // with the timer stopped and the tick's work flag set.
    void start(Clock c)
    {
        if (c == Clock::Timer) {
            Form1->Defain->setChecked(false);
            mp->Timer1->setEnabled(true);
        } else {
            mp->Timer1->setEnabled(false);
            Form1->Defain->setChecked(true);
            mp->dotimer = true;
        }
    }
    bool tickcanrun(Clock c) const { return c == Clock::Timer ? mp->Timer1->Enabled() : mp->dotimer; }

    struct Seen {
        int rewrites = 0;  // times a list was rewritten
        int open = 0;      // ... while the tick could have run
        int playing = 0;   // ... while the playing flag was set
    };
    // Watches every list rewrite of the edit.
    void watch(Clock c, Seen &seen)
    {
        edits::rewriting = [this, c, &seen] {
            ++seen.rewrites;
            seen.open += tickcanrun(c);
            seen.playing += storeplay;
        };
    }
};

const EditCase rewriting[] = {
    {"Undo", snapshot, [](Tmidiplayer *m) { m->undoButClick(nullptr); }, true},
    {"UndoChannels", snapshot, [](Tmidiplayer *m) { m->undoButMouseUp(nullptr, mbRight, {}, 0, 0); }, true},
    {"UndoStore",
     [](Tmidiplayer *m) {
         note(m->stmfcop2st, 30, 72, true, 4);
         m->Cop2chanstore();
         m->sloopnumbu = 48;
     },
     [](Tmidiplayer *m) { m->sUndo1Click(); }, true},
    {"UndoAcc",
     [](Tmidiplayer *m) {
         acctarget(m);
         m->Cop2chan();
         m->mfsustst->midinum = 52;
     },
     [](Tmidiplayer *m) { m->undoButClick(nullptr); }, true},
    {"ApplyAcc", acctarget, [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
    {"HalvingAcc", acctarget, [](Tmidiplayer *m) { m->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0); }},
    {"ApplyLength", none, [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
    {"ApplyVelocity", [](Tmidiplayer *m) { m->chnlength = false; }, [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
    {"ApplyZeroLength", [](Tmidiplayer *m) { m->DurSpin->setValue(0); },
     [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
    {"ApplyMiddleClick", none, [](Tmidiplayer *m) { m->fixoffsMouseUp(nullptr, mbMiddle, {}, 0, 0); }},
    {"ApplyMiddleClickTwice", [](Tmidiplayer *m) { m->fixoffsMouseUp(nullptr, mbMiddle, {}, 0, 0); },
     [](Tmidiplayer *m) { m->fixoffsMouseUp(nullptr, mbMiddle, {}, 0, 0); }, true},
    {"ApplyRightClick", none, [](Tmidiplayer *m) { m->fixoffsMouseUp(nullptr, mbRight, {}, 0, 0); }},
    {"TimeShift", none, [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"TimeShiftTmOnly", [](Tmidiplayer *m) { m->sto->setChecked(true); },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(-1); }},
    {"TimeShiftSwing", [](Tmidiplayer *m) { m->swing->setChecked(true); },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"TimeShiftByLp", [](Tmidiplayer *m) { m->bylp->setChecked(true); },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"NoteShift", none, [](Tmidiplayer *m) { m->notesftSpin->setValue(1); }},
    {"Halving", none, [](Tmidiplayer *m) { m->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0); }},
    {"Doubling", none, [](Tmidiplayer *m) { m->lengthx2Click(nullptr); }},
    {"Stretch", [](Tmidiplayer *m) { m->Stretch->setChecked(true); },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"Compress", [](Tmidiplayer *m) { m->Stretch->setChecked(true); },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(-1); }},
    {"PitchReversal", none, [](Tmidiplayer *m) { m->reverse2Click(nullptr); }},
    {"TimeReversal", none, [](Tmidiplayer *m) { m->reversetmClick(nullptr); }},
    {"Mirror", none, [](Tmidiplayer *m) { m->reversetmMouseUp(nullptr, mbRight, {}, 0, 0); }},
    {"PasteChan", copyall, [](Tmidiplayer *m) { m->PasteChanClick(nullptr); }},
    {"PasteChanBlendIn", copyall, [](Tmidiplayer *m) { m->BlendInClick(m->BlendIn); }},
    {"PasteChanAtSection", firstsection, [](Tmidiplayer *m) { m->PasteFromClick(nullptr); }},
    {"PasteChanAtSectionBlendIn", firstsection, [](Tmidiplayer *m) { m->BlendInatloopClick(nullptr); }},
    {"InsertChanBeforeSection", firstsection, [](Tmidiplayer *m) { m->InsertBeforeLoopClick(nullptr); }, true},
    {"SwitchCopiedSection", firstsection, [](Tmidiplayer *m) { m->SwitchClick(nullptr); }},
    {"DeleteChan", none, [](Tmidiplayer *m) { m->DeleteChan1Click(nullptr); }},
    {"DeleteChanAtSection", firstsection, [](Tmidiplayer *m) { m->DeleteChanatLoop1Click(nullptr); }},
    {"DeleteAllAtSectionCutHole", firstsection, [](Tmidiplayer *m) { m->DeleteCutHoleClick(nullptr); }, true},
    {"SwitchButton",
     [](Tmidiplayer *m) {
         m->playchanspin->setValue(1);
         m->targetchan->setValue(2);
     },
     [](Tmidiplayer *m) { m->swithClick(nullptr); }, true},
    {"CopyButton", [](Tmidiplayer *m) { m->targetchan->setValue(6); },
     [](Tmidiplayer *m) { m->copytoClick(nullptr); }},
    {"TruncateAtPaused", paused, [](Tmidiplayer *m) { m->AttenuateAt1Click(nullptr); }},
    {"InsertNoteOffsAtPaused", paused, [](Tmidiplayer *m) { m->InsertChanNoteOffsatPaused1Click(nullptr); }},
};

// Edits that end before they touch a list: refused, or nothing to do.
const EditCase refused[] = {
    {"HalvingALoopOfOneTick", [](Tmidiplayer *) { mainloop = 1; },
     [](Tmidiplayer *m) { m->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0); }},
    {"StretchBeyondTheLongestLoop",
     [](Tmidiplayer *m) {
         mainloop = 60000;
         mainst->miditime = 50000;
         m->Stretch->setChecked(true);
     },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"TruncateAtTickZero",
     [](Tmidiplayer *m) {
         paused(m);
         m->mtimercnt = 0;
     },
     [](Tmidiplayer *m) { m->AttenuateAt1Click(nullptr); }},
    {"InsertBeyondTheLongestLoop",
     [](Tmidiplayer *m) {
         firstsection(m);
         mainloop = 65530;
     },
     [](Tmidiplayer *m) { m->InsertBeforeLoopClick(nullptr); }},
    {"CutHoleLeavingNoLoop",
     [](Tmidiplayer *m) {
         firstsection(m);
         m->numinloop = 96;
     },
     [](Tmidiplayer *m) { m->DeleteCutHoleClick(nullptr); }},
    {"TimeShiftWhileNothingPlays", [](Tmidiplayer *) { storeplay = false; },
     [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
    {"NoteShiftWhileNothingPlays", [](Tmidiplayer *) { storeplay = false; },
     [](Tmidiplayer *m) { m->notesftSpin->setValue(1); }},
    {"UndoWhileNothingPlays", [](Tmidiplayer *) { storeplay = false; },
     [](Tmidiplayer *m) { m->undoButClick(nullptr); }},
    {"SwitchButtonOnAnUnusedChannel",
     [](Tmidiplayer *m) {
         m->playchanspin->setValue(1);
         m->targetchan->setValue(5);
     },
     [](Tmidiplayer *m) { m->swithClick(nullptr); }},
};

std::string casename(const ::testing::TestParamInfo<std::tuple<Clock, EditCase>> &i)
{
    return std::string(std::get<1>(i.param).name) + (std::get<0>(i.param) == Clock::Timer ? "_Timer" : "_MidiClock");
}

class ClockDuringEdit : public ClockEdits {};
class ClockAfterRefusal : public ClockEdits {};

TEST_P(ClockDuringEdit, TickCannotWalkTheListWhileItIsRewrittenAndRunsAfter)
{
    const auto &[clock, edit] = GetParam();
    edit.prep(mp);
    start(clock);
    Seen seen;
    watch(clock, seen);
    edit.act(mp);
    edits::rewriting = nullptr;

    EXPECT_GT(seen.rewrites, 0) << "the edit did not rewrite the list";
    EXPECT_EQ(seen.open, 0) << seen.open << " of " << seen.rewrites << " rewrites with the tick free to run";
    if (edit.clearsplay) {
        EXPECT_EQ(seen.playing, 0) << "the playing flag was set during a rewrite";
    }
    EXPECT_EQ(ClockHold::depth(), 0);
    EXPECT_TRUE(tickcanrun(clock)) << "the tick stays held after the edit";
    if (clock == Clock::Midi) {
        EXPECT_FALSE(mp->Timer1->Enabled()) << "the internal timer started under outside clock";
    }
}

TEST_P(ClockAfterRefusal, ListAndLengthsStayAndTheTickRunsAgain)
{
    const auto &[clock, edit] = GetParam();
    edit.prep(mp);
    start(clock);
    const auto before = list(mainst);
    const int32_t loop = mainloop;
    const uint16_t sections = mp->numinloop;
    Seen seen;
    watch(clock, seen);
    edit.act(mp);
    edits::rewriting = nullptr;

    EXPECT_EQ(seen.rewrites, 0);
    EXPECT_EQ(list(mainst), before);
    EXPECT_EQ(mainloop, loop);
    EXPECT_EQ(mp->numinloop, sections);
    EXPECT_EQ(ClockHold::depth(), 0);
    EXPECT_TRUE(tickcanrun(clock)) << "the tick stays held after the edit";
    if (clock == Clock::Midi) {
        EXPECT_FALSE(mp->Timer1->Enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ClockDuringEdit,
                         ::testing::Combine(::testing::Values(Clock::Timer, Clock::Midi), ::testing::ValuesIn(rewriting)),
                         casename);
INSTANTIATE_TEST_SUITE_P(Edits, ClockAfterRefusal,
                         ::testing::Combine(::testing::Values(Clock::Timer, Clock::Midi), ::testing::ValuesIn(refused)),
                         casename);

// ---------------------------------------------------------------- output reset

class ResetBytes : public ClockEdits {};

// Apply and the shift spins reset the output port (all notes off, then the keyboard view's
// note-off sweep) and send nothing else.
TEST_F(ResetBytes, ApplyAndShiftsSendExactlyTheOutputReset)
{
    struct Case {
        const char *name;
        Step prep, act;
    };
    const Case cases[] = {
        {"Apply, length", none, [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
        {"Apply, velocity", [](Tmidiplayer *m) { m->chnlength = false; },
         [](Tmidiplayer *m) { m->fixoffsClick(nullptr); }},
        {"time shift", none, [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
        {"time shift back", [](Tmidiplayer *m) { m->timesftSpin->setValue(1); },
         [](Tmidiplayer *m) { m->timesftSpin->setValue(0); }},
        {"time shift, Tm only", [](Tmidiplayer *m) { m->sto->setChecked(true); },
         [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
        {"stretch", [](Tmidiplayer *m) { m->Stretch->setChecked(true); },
         [](Tmidiplayer *m) { m->timesftSpin->setValue(1); }},
        {"note shift", none, [](Tmidiplayer *m) { m->notesftSpin->setValue(1); }},
        {"note shift back", [](Tmidiplayer *m) { m->notesftSpin->setValue(1); },
         [](Tmidiplayer *m) { m->notesftSpin->setValue(0); }},
        {"halving", none, [](Tmidiplayer *m) { m->lengthx2MouseUp(nullptr, mbRight, {}, 0, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prep(mp);
        const std::vector<Bytes> reset = resetBlock();
        ASSERT_FALSE(reset.empty());
        c.act(mp);
        EXPECT_EQ(sent(), reset);
        mp->sto->setChecked(false);
        mp->Stretch->setChecked(false);
        mp->chnlength = true;
        mp->timesftSpin->setValue(0);
        mp->notesftSpin->setValue(0);
        mp->timesftlast = mp->notesftlast = 0;
    }
}

// The zero-length rebuild silences each note-on it overwrites, in list order, resets the port
// when it ends, and Apply resets it once more.
TEST_F(ResetBytes, ZeroLengthApplySilencesOverwrittenNoteOnsThenResetsTwice)
{
    mp->DurSpin->setValue(0);
    const std::vector<Bytes> reset = resetBlock();
    const int sounding[][2] = {{60, 1}, {64, 2}, {67, 1}};
    for (const auto &nc : sounding)
        mp->mainnotes.mark(nc[0], nc[1]);  // the Main sounds the notes the rebuild overwrites
    mp->fixoffsClick(nullptr);
    // The work list: the three note-ons, then their note-offs at their own times.
    EXPECT_EQ(list(mainst), (std::vector<E>{{10, 60, true}, {30, 64, true, 2}, {50, 67, true}, {10, 60, false},
                                           {30, 64, false, 2}, {50, 67, false}}));
    std::vector<Bytes> want{off(1, 60), off(2, 64), off(1, 67)};
    want.insert(want.end(), reset.begin(), reset.end());
    want.insert(want.end(), reset.begin(), reset.end());
    EXPECT_EQ(sent(), want);
    EXPECT_TRUE(storeplay);
}

// ---------------------------------------------------------------- "Repl Tm/Vc"

// The undo snapshot enables the button, but only while a stored loop plays or is paused.
TEST_F(ClockEdits, ReplTmVcEnabledOnlyBySnapshotsTakenWhileALoopPlaysOrPauses)
{
    struct Case {
        bool playing, paused, enabled;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "playing " << c.playing << ", paused " << c.paused);
        mp->sncrep->setEnabled(false);
        storeplay = c.playing;
        playpause = c.paused;
        mp->Cop2chan();
        EXPECT_EQ(mp->sncrep->Enabled(), c.enabled);
    }
    playpause = false;
    storeplay = true;
    // Restores leave it as it is.
    mp->sncrep->setEnabled(false);
    mp->Undo1Click();
    EXPECT_FALSE(mp->sncrep->Enabled());
}

}  // namespace
