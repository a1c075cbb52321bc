// The Mix window's mutes while Player 2 owns the clock: its Main loop, and the Acc loop that
// plays beside it, muted mid-note by a click or a right-drag over the channel's label.
#include "P2Fixture.h"

#include "common/PlayedEdit.h"
#include "editors/voiceinfoUnit.h"

namespace {
class P2MixMute : public P2Test {
protected:
    void TearDown() override
    {
        mp->loopnums[17] = 0;
        mp->msustain = false;
        mp->playsust->setCaption("Off");
        P2Test::TearDown();
    }
};
}  // namespace

// Every note the muted channel sounds ends at the mute, no note-off goes to a note of it that
// has already ended, and nothing is struck on it while it stays muted.
TEST_F(P2MixMute, MutingASoundingChannelEndsWhatItSoundsAndKeepsItSilent)
{
    Tvoiceinfo *vi = voiceinfo;
    struct Case {
        mix::RowId row;
        int note, chan;
        int ended;  // a note of the channel struck and ended before the mute
    };
    // The Acc sounds no note below 20; Player 2's loop plays from 11.
    const Case cases[] = {{mix::mainrow, 15, 3, 14}, {mix::mainrow, 60, 3, 14}, {mix::mainrow, 36, 10, 38},
                          {mix::accrow, 60, 2, 0},   {mix::accrow, 36, 10, 0}};
    for (const Case &k : cases)
        for (bool drag : {false, true}) {
            const bool acc = k.row == mix::accrow;
            SCOPED_TRACE(testing::Message() << (acc ? "Acc" : "Main") << " note " << k.note << " channel " << k.chan
                                            << (drag ? " right-drag" : " click"));
            reset();
            reset2();
            vi->Show();
            // Player 2's loop, with a note on another channel beside the muted one.
            const int mainch = acc ? 1 : k.chan;
            fill(1,
                 {{1, acc ? 62 : k.note, true, mainch},
                  {8, acc ? 62 : k.note, false, mainch},
                  {1, 64, true, 5},
                  {8, 64, false, 5}},
                 16);
            if (k.ended) {
                add(zp->slotrecs[1].st, 1, k.ended, true, k.chan);
                add(zp->slotrecs[1].st, 3, k.ended, false, k.chan);
            }
            play(1);
            mp->Timer1->setEnabled(false);
            vi->voiceinfookClick(nullptr);
            // Player 1's Acc loop steps on beside it, on a channel of its own.
            freelist(mp->mfsustst);
            mp->mfsustst = newlist();
            for (auto [n, c] : {std::pair{acc ? k.note : 67, acc ? k.chan : 6}})
                for (bool on : {true, false})
                    add(mp->mfsustst, on ? 1 : 8, n, on, c);
            mp->loopnums[17] = 16;
            mp->msustinit = true;
            mp->playsustClick();
            ASSERT_TRUE(mp->msustain);
            mp->accsfv = 1;
            vi->mixchns2 = chanset32{1} << (acc ? k.chan : 6);
            vi->m.row(mix::accrow).colour[acc ? k.chan : 6] = mix::Colour::yellow;
            ASSERT_EQ(vi->m.row(k.row).colour[k.chan], mix::Colour::yellow);
            uint16_t at = 0;
            auto position = [&] { return uint16_t(acc ? mp->mtimercnt2 : zp->mtimercnt); };
            at = position();
            bool muted = false, struck = false;
            const LoopUnderTest loop{[&] {
                                         const size_t from = sent().size();
                                         tick();
                                         at = position();
                                         const std::vector<Bytes> out = sent();
                                         for (size_t i = from; i < out.size(); ++i)
                                             struck = struck || (muted && out[i][0] == 0x90 + k.chan - 1 && out[i][2] > 0);
                                     },
                                     mem, &at};
            const PlayedEdit r = playedit(loop, 4, 12, [&] {
                muted = true;
                if (drag) {
                    vi->labelMouseDown(k.row, k.chan, mbRight, 0);
                    vi->labelMouseMove(k.row, k.chan, 1);
                    vi->labelMouseUp(k.row);
                } else if (acc) {
                    vi->accClick(k.chan);
                } else {
                    vi->mainClick(k.chan);
                }
            });
            ASSERT_TRUE(r.reached);
            EXPECT_EQ(r.faults, "") << "the wire heard a key struck again while it sounds";
            ASSERT_TRUE(r.before.count({k.chan, k.note}));
            EXPECT_EQ(vi->m.row(k.row).colour[k.chan], mix::Colour::blue);
            for (auto [c, n] : WireModel::after(r.sent, r.before, WireModel::EndsNothing))
                EXPECT_NE(c, k.chan) << n << " sounds on after the mute";
            // The output sweep after a click sends offs for notes 20..120 of the other channels.
            for (const Bytes &b : r.sent)
                if (b[0] == 0x80 + k.chan - 1 && (drag || k.chan == 10 || b[1] < 20))
                    EXPECT_TRUE(r.before.count({k.chan, b[1]})) << int(b[1]) << " ended though it did not sound";
            EXPECT_FALSE(struck) << "struck while muted";
            EXPECT_FALSE(r.later.count({k.chan, k.note})) << "a pass later";
        }
}
