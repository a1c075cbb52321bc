#pragma once
// Player 1's Acc or Acc2 loop switched on to play one step a tick beside a silent Main loop,
// heard through the Mix window's row of the part.
#include "PlayerFixture.h"

#include "editors/pianorollUnit.h"

#include <gtest/gtest.h>

#include <functional>

inline void playbesidemain(Tmidiplayer *mp, bool acc2, int len, chanset32 mixon)
{
    mainst = mp->mf12st;
    mainloop = 200;
    storeplay = true;
    mp->mtimercnt = 0;
    if (acc2) {
        acc2loop = len;
        mp->storesavedntrl = true;
        voiceinfo->mixchns3 = mixon;
        mp->acc2sfv = 1;
        mp->ntrlon = false;
        mp->ntrlplayClick(nullptr);
        ASSERT_TRUE(mp->ntrlon);
    } else {
        mp->loopnums[17] = len;
        mp->msustinit = true;
        voiceinfo->mixchns2 = mixon;
        mp->playsustClick();
        ASSERT_TRUE(mp->msustain);
        mp->accsfv = 1;
    }
}

// The Acc or Acc2 playing beside a silent Main loop, on channel 2; each test leaves the parts,
// their slicers and the Grid's Acc mute as it found them.
class AccBesideMain : public PlayerTest {
protected:
    void TearDown() override
    {
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
            f->st.stayslice = false;
            f->StayAtLp->setChecked(false);
            f->slicenl->setValue(0);
        }
        pianoroll->Mute1->setChecked(false);
        pianoroll->Mute2->setChecked(false);
        pianoroll->marks2.clear();
        mp->tadd2 = 1;
        mp->loopnums[17] = 0;
        acc2loop = 0;
        mp->msustain = mp->ntrlon = mp->storesavedntrl = false;
        mp->playsust->setCaption("Off");
        mp->ntrlplay->setCaption("Off");
        mp->stopstoreplayClick(nullptr);
        PlayerTest::TearDown();
    }
    static TSliceForm &slicer(bool acc2)
    {
        return acc2 ? static_cast<TSliceForm &>(*Form5) : static_cast<TSliceForm &>(*Form4);
    }
    void startpart(bool acc2, int len)
    {
        playbesidemain(mp, acc2, len, chanset32{1} << 2);
        mem->clearSent();
    }
    int position(bool acc2) const { return acc2 ? mp->mtimercntntrl : mp->mtimercnt2; }
    // Ticks until the part's position reads `at` (at most 200), `heard` after each; false when
    // it never does.
    bool playto(bool acc2, int at, const std::function<void()> &heard = [] {})
    {
        for (int i = 0; i < 200 && position(acc2) != at; ++i) {
            tick();
            heard();
        }
        return position(acc2) == at;
    }
};
