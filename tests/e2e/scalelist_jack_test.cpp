// End to end over JACK: dragging from one Scale List row onto the next sounds the new row's
// scale on the generator's channel, a step along the row re-voices it, and the release leaves
// nothing sounding.
#include "common/ProgramFixture.h"
#include "e2e/jack_support.h"
#include "e2e/program_output.h"

#include "generator/KeyPick.h"
#include "generator/Unit2.h"
#include "midi/layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace e2e;

namespace {
class ScaleListOnJack : public ProgramOnJackTest {
protected:
    void tidy() override
    {
        KeyPickForm->play->setChecked(false);
        KeyPickForm->Hide();
    }
};

// Pitch class of a note, counted from D as the scales are.
int classof(int note) { return (note - 2) % 12 + 1; }
}  // namespace

TEST_F(ScaleListOnJack, DragOntoARowSoundsItsScaleAndTheReleaseEndsEveryNote)
{
    TKeyPickForm *w = KeyPickForm;
    bool ok = false;
    std::string why;
    for (int attempt = 1; attempt <= Attempts && !ok; ++attempt) {
        Listener listener(unique("qv-scales-dump") + "-" + std::to_string(attempt));
        GIVE_UP_ATTEMPT_UNLESS(routeOutputTo(listener));
        pcset cmajor = 0;
        for (int pc : {11, 1, 3, 4, 6, 8, 10})
            pcAdd(cmajor, pc);
        w->Show();
        w->NKeys(cmajor);
        w->play->setChecked(true);
        w->KeyPickList->setItemIndex(0);
        w->KeyPickListMouseDown(w->KeyPickList, mbLeft, {ssLeft}, 100, 10);
        w->KeyPickList->setItemIndex(1);
        w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 111, 30);  // onto the second row
        runFor(std::chrono::milliseconds(100));
        w->KeyPickListMouseMove(w->KeyPickList, {ssLeft}, 127, 30);  // a step along it
        runFor(std::chrono::milliseconds(100));
        w->KeyPickListMouseUp(w->KeyPickList, mbLeft, {}, 127, 30);
        const pcset scale = w->rowScale(2);
        runFor(std::chrono::milliseconds(100));
        LayoutForm->closePort();
        const std::vector<Bytes> got = listener.readThrough(PortResetEnd);
        const int ch = Generate->outputchan - 1;
        std::map<int, int> open;
        int ons = 0;
        bool inscale = true;
        std::string heard;
        for (const Bytes &b : got) {
            if (b.size() != 3 || (b[0] & 0x0F) != ch)
                continue;
            if ((b[0] & 0xF0) == 0x90 && b[2] > 0) {
                heard += " " + std::to_string(b[1]);
                ++ons;
                ++open[b[1]];
                inscale = inscale && pcHas(scale, classof(b[1]));
            } else if ((b[0] & 0xF0) == 0x80 || (b[0] & 0xF0) == 0x90) {
                open[b[1]] = 0;
            }
        }
        int left = 0;
        for (const auto &[note, n] : open)
            left += n > 0;
        ok = ons >= 6 && inscale && left == 0;
        if (!ok)
            why = "note-ons " + std::to_string(ons) + ", all in the row's scale " + std::to_string(inscale) +
                  ", left sounding " + std::to_string(left) + "; heard" + heard;
    }
    EXPECT_TRUE(ok) << why;
}
