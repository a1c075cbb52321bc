#pragma once
// Player 1's Acc or Acc2 loop switched on to play one step a tick beside a silent Main loop,
// heard through the Mix window's row of the part.
#include "PlayerFixture.h"

#include <gtest/gtest.h>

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
