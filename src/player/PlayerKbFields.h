#pragma once
// Player 1's fields that the keyboard view's trigger, on-point and Repeat Count controls set as
// often as the player itself: the section trigger's fired flag, the Repeat Count position sets of
// the three lists with their companions and ranges, and the counts the keyboard's wheel edits read.
// Tmidiplayer inherits it, so the names below are the player's own fields.
#include <bitset>
#include <cstdint>

struct PlayerKbFields {
    bool secdancebool = false;
    int16_t trigrstp = 0, accmos = 0;
    // Repeat Count position sets of Main (the player's repeatkps), Acc and Acc2, the positions
    // already used, their ranges, and which count the counter shows (1 Main, 2 Acc, 3 Acc2).
    std::bitset<256> repeatkpstmp, repeatkpsdub, repeatkpsdubtmp, repeatkpsdub2;
    int16_t repeatkpslow = 0, repeatkpshi = 255, repeatkpsdublow = 0, repeatkpsdubhi = 255;
    int16_t rcnumb = 1;
    bool lpKbChan = false;  // "KB Chan" of the Lp menu
    bool gswgb13 = false;   // how often getsectionsets / qgetsectionsets ran
    int16_t cint2 = -1;     // the time edit's count of the loop's notes
    bool usevollp = false;  // the Lp trigger takes the node's velocity
    // The second position sets of Acc and Acc2 and the value copies per list.
    std::bitset<256> repeatkps2dub, repeatkps2dub2;
    uint8_t repeatvv = 2, repeatvvdub = 2, repeatvvdub2 = 2;
    bool filldown = false;  // the keyboard view's "Fill" held down
    // The hidden Acc filter boxes (their checked state) and the reversals of their time filter.
    bool Accex = false, accexr = false, accneg = false, accharm = false, Accex2 = false;
    bool revacc = false, revacc2 = false;
};
