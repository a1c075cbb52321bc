#pragma once
// What a store of Player 1 sets in the Arp1 window for a take that an arpeggiator drives:
// the window counts its cycles while stpstoring is set and then ends the take itself.
// PENDING(arps): fields of the Arp1 window (stpstoring, gooo2); its cycle count ends the take.
struct Arp1Storing {
    bool stpstoring = false;
    bool gooo2 = false;
};
extern Arp1Storing arp1storing;
