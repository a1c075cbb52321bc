// The Scale List's work on the GUI thread: building the whole list (every transposition of every
// scale row, with its texts), and fitting a 10,000-note loop into a scale (the walk the players'
// "Replace", "Replace Chan Selected" and the chord list's channel replace share), alone and
// through each command that runs it on a playing loop, and the stored-note walk of a drag
// along a Scale List row.
#include "generator/KeyPick.h"
#include "generator/KeyPickModel.h"
#include "generator/ScaleFit.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordLib.h"
#include "player/PlayerReplace.h"
#include "player_common.h"
#include "shared/NoteList.h"

#include <benchmark/benchmark.h>

namespace {

void loadProgramState()
{
    resetSharedGlobals();
    fillNameTables();
    loaddefault();
    inscale = ALLCLASSES;
}

// range(0): 0 every transposition (modifykeypick of nothing); 1 around C major (NKeys).
void BM_BuildScaleList(benchmark::State &state)
{
    loadProgramState();
    keypick::KeyPickEnv env;
    env.cal = true;
    pcset cmajor = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(cmajor, pc);
    const bool all = state.range(0) == 0;
    size_t rows = 0;
    for (auto _ : state) {
        keypick::Built b = all ? keypick::build(keypick::Builder::Modify, 0, 0, env)
                               : keypick::build(keypick::Builder::NKeys, cmajor, 0, env);
        rows = b.entries.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BuildScaleList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A loop of n/2 notes over 15 channels, every note outside the scale, fitted per channel in
// both passes as the Scale List's fitting does; under "Vc Only" (`vconly`) every pitch of the
// loop is in the set and each moved note marks its new one.
void fitLoop(benchmark::State &state, bool vconly)
{
    loadProgramState();
    const int n = int(state.range(0));
    pcset scale = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(scale, pc);
    noteset vcset;
    for (int p : {61, 73, 85})
        vcset.add(p);
    for (auto _ : state) {
        state.PauseTiming();
        midifpointer head = newlist(), end = head;
        for (int i = 0; i < n; ++i) {
            midiftype v;
            v.miditime = i / 2;
            v.midion = i % 2 == 0;
            v.midichan = uint8_t(i / 2 % 15 + 1 + (i / 2 % 15 + 1 >= 10 ? 1 : 0));
            v.midinum = int16_t(61 + 12 * (i / 2 % 3));  // C#, outside the scale
            v.midinote = 12;
            end = appendnode(end, v)->link;
        }
        noteset marked = vcset;
        state.ResumeTiming();
        for (bool ons : {true, false}) {
            scalefit::WalkState st{scale, 0, scale, 1, 1};
            scalefit::PassRules r;
            r.chans = ALLBUT10;
            r.oneWayNeedsFree = true;
            r.move = scalefit::shiftNode;
            if (vconly) {
                r.pitches = scalefit::PitchGate{&marked, 0};
                r.move = [&marked](midiftype &x, int d) {
                    if (!scalefit::shiftNode(x, d))
                        return false;
                    marked.add(x.midinum);
                    return true;
                };
            }
            scalefit::mappingPass(
                head, st, scalefit::Arrow::Both, r, [ons](const midiftype &x) { return x.midion == ons; },
                [](const midiftype &) { return true; });
        }
        state.PauseTiming();
        freelist(head);
        state.ResumeTiming();
    }
}
void BM_FitLoop(benchmark::State &state) { fitLoop(state, false); }
BENCHMARK(BM_FitLoop)->Arg(10000)->Unit(benchmark::kMillisecond);
void BM_FitLoopVcOnly(benchmark::State &state) { fitLoop(state, true); }
BENCHMARK(BM_FitLoopVcOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// The program playing a Main loop of n notes on channels 1..9 over 250 steps, every pitch from
// 30 up, labelled with its class and movable by drags. Built at its end node, so that the
// building stays small beside what is timed.
void playFittableLoop(int n)
{
    static midifpointer owned = nullptr;
    freelist(owned);
    owned = newlist();
    midifpointer end = owned;
    for (int i = 0; i < n / 2; ++i) {
        midiftype v;
        v.midinum = int16_t(30 + i % 60);
        v.midinote = int16_t(noteClass(v.midinum));
        v.midichan = uint8_t(1 + i % 9);
        v.vol = 80;
        v.midimoveud = true;
        v.miditime = (i * 250) / (n / 2);
        v.midion = true;
        end = appendnode(end, v)->link;
        v.miditime += 1;
        v.midion = false;
        end = appendnode(end, v)->link;
    }
    mainst = owned;
    mainloop = 250;
    storeplay = true;
    Tmidiplayer *mp = midiplayer;
    mp->mtimercnt = 0;
    mp->lastsftim = 0;
    mp->loopfromvar = 0;
    mp->looptovar = mainloop;
    mp->chanset = ALLBUT10;
    playerbench::memory().clearSent();
}

void chooseCMajorRow()
{
    pcset cmajor = 0;
    for (int pc : {11, 1, 3, 4, 6, 8, 10})
        pcAdd(cmajor, pc);
    KeyPickForm->NKeys(cmajor);
    KeyPickForm->KeyPickList->setItemIndex(0);
}

// range(1): 0 the Scale List's "Replace" (its N13Cl), 1 its "Replace Chan Selected", 2 the
// chord list's "Replace" on a C major row. Half the loop's notes lie outside C major.
void BM_ReplaceCommand(benchmark::State &state)
{
    playerbench::startProgram();
    chooseCMajorRow();
    Tmidiplayer *mp = midiplayer;
    const int which = int(state.range(1));
    // "List/Transpose" on entry 1 of the list in front: the Scale List's C major row, or the
    // chord list's row; "Replace Chan Selected" takes the selected row itself.
    mp->listspin->setChecked(which != 1);
    mp->replacegroup->TransSpin->setValue(which != 1 ? 1 : 0);
    mp->mcrepup = false;  // "<===>"
    mp->mcrepupdn = true;
    TGenerate *g = Generate;
    genlistnum = 1;
    genlist[1] = listrowtype{};
    genlist[1].rowset = KeyPickForm->rowScale(1);
    g->outlist->Items().Clear();
    g->outlist->Items().Add("C  Major");
    g->outlist->setItemIndex(0);
    for (auto _ : state) {
        state.PauseTiming();
        playFittableLoop(int(state.range(0)));
        state.ResumeTiming();
        if (which == 0)
            KeyPickForm->N13Cl(nullptr);
        else if (which == 1)
            KeyPickForm->StoreToChan1Click(nullptr);
        else
            g->N13Cl(nullptr);
    }
    storeplay = false;
    mp->listspin->setChecked(false);
}
BENCHMARK(BM_ReplaceCommand)->Args({10000, 0})->Args({10000, 1})->Args({10000, 2})->Unit(benchmark::kMillisecond);

// One sideways step of a drag along the chosen row with "Repeat" on: every movable note of the
// loop steps to the next scale note, the clock held for the walk. The steps go right and left
// in turn, so the loop stays in range.
void BM_DragStoredNotes(benchmark::State &state)
{
    playerbench::startProgram();
    chooseCMajorRow();
    Tmidiplayer *mp = midiplayer;
    TKeyPickForm *w = KeyPickForm;
    w->play->setChecked(false);
    mp->RepClick->setChecked(true);
    PianoGraph->setmain->setChecked(true);
    playFittableLoop(int(state.range(0)));
    // Onto the row: its scale becomes the drag's target.
    w->lastindx = 0;
    w->downx = w->downy = 0;
    w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 100, 30);
    bool right = true;
    for (auto _ : state) {
        state.PauseTiming();
        playerbench::memory().clearSent();
        w->lastx = 100;
        state.ResumeTiming();
        w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, right ? 120 : 80, 30);
        right = !right;
    }
    mp->RepClick->setChecked(false);
    storeplay = false;
}
BENCHMARK(BM_DragStoredNotes)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return playerbench::runBenchmarks(argc, argv);
}
