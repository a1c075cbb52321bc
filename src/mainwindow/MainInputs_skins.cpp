// Display > "Skins": the look of every window, the dark flag the lists and the keyboard read,
// and Player 1's label colour.
#include "mainwindow/MainInputs.h"

#include "arps/Arp.h"
#include "arps/SyncUnit.h"
#include "controls/Skins.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "fretboard/Guitgraph.h"
#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "keyboard/piangraph.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/ShellLinks.h"
#include "midi/layout.h"
#include "player/PlayerClock.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"

#include <algorithm>
#include <chrono>
#include <functional>

void TForm1::skinItemClick(int index)
{
    if (index < 0 || index >= skinItemCount)
        return;
    // A change still under way completes first.
    finishSkinChange();
    const SkinItem *skin = &skinItems()[static_cast<size_t>(index)];
    // While the clock runs (a loop or an arpeggiator plays), the windows take the new look
    // one at a time between ticks: restyling them all at once holds the tick for as long.
    // A window's turn comes just after a tick, so it has the whole gap to the next one.
    const bool stepwise = midiplayer->Timer1->Enabled() || storeplay;
    sSkinManager1->setStepwise(stepwise);
    setRestyleStepWait([] {
        const TPlayerClock *clk = midiplayer ? midiplayer->Timer1 : nullptr;
        if (!clk || !clk->Enabled())
            return 0;
        using namespace std::chrono;
        // Between ticks the clock's deadline is the next tick's.
        const auto left = duration_cast<milliseconds>(clk->deadline() - TPlayerClock::clock::now()).count();
        // Just after a tick; or a clock far behind its deadline, which ticks no more.
        if (left >= int(clk->Interval()) * 3 / 4 || left < -2 * int(clk->Interval()) - 20)
            return 0;
        return int(std::max<long long>(left, 0)) + 1;  // an overdue tick first
    });
    // Closing or showing a window costs milliseconds: while the clock runs, from the first of
    // them on, the change goes on one piece per restyle step, in the same order.
    bool later = false;
    auto run = [&](std::function<void()> piece) {
        if (later)
            skinChangeLater(std::move(piece));
        else
            piece();
    };
    auto close = [&](std::initializer_list<TForm *> windows) {
        for (TForm *w : windows)
            if (w && w->Showing()) {
                later = later || stepwise;
                run([w] {
                    if (w->Showing())
                        w->Close();
                });
            }
    };
    // Windows closed and shown again are drawn anew under the new look.
    auto show = [&](std::initializer_list<TForm *> windows) {
        for (TForm *w : windows) {
            later = later || (stepwise && (!w->Showing() || w->WindowState() == wsMinimized));
            run([w] { showRestored(w); });
        }
    };
    if (index == 0) {
        close({midiplayer, zmidiplayer, PianoGraph, Generate, LayoutForm, GuitarGraph, pianoroll, voiceinfo});
        close({ArpForm, ArpF3, ArpF2, syncarps});
        run([this] {
            drkskn = false;
            sSkinManager1->setActive(false);
        });
        show({midiplayer, PianoGraph, voiceinfo});
    } else {
        if (!sSkinManager1->Active())
            close({midiplayer, PianoGraph, Generate, LayoutForm, GuitarGraph, pianoroll, voiceinfo});
        run([this, skin] {
            drkskn = skin->dark;
            sSkinManager1->setSkinName(skin->skin);
            sSkinManager1->setActive(true);
            sSkinManager1->UpdateSkin();
            if (!sSkinManager1->SkinLoaded())
                ShowMessage("The skin file " + sSkinManager1->SkinFile() +
                            " could not be read; the windows keep the plain look.");
        });
        show({midiplayer, voiceinfo, PianoGraph});
    }
    run([skin] {
        midiplayer->labcolor = skin->label;
        shelllink::setlabelcolor();
        KeyPickForm->skinChanged();
    });
}
