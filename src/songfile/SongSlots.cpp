#include "songfile/SongSlots.h"

#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

namespace songslots {

namespace {

bool validSlot(int slot)
{
    return (slot >= 1 && slot <= 16) || (slot >= 18 && slot <= 33) || (slot >= 41 && slot <= 56) ||
           (slot >= 58 && slot <= 73);
}

// Slots whose player field is not there yet are held here, so what a song opens is saved again.
struct Held {
    bool stored = false;
    uint16_t length = 0;
    midifpointer list = nullptr;
    midifpointer cur = nullptr;
};
std::array<std::array<Held, 74>, 2> held{};
std::array<int32_t, 2> loopnumarps{-1, -1};
midifpointer nullCursor = nullptr;

midifpointer nodesFrom(recpointer list)
{
    midifpointer head = newlist();
    for (recpointer r = list; r && r->link; r = r->link) {
        midiftype v;
        copynotefields(v, *r);
        appendnode(head, v);
    }
    return head;
}

bool playerSlot1(Player p, int slot)
{
    return p == P1 && slot == 1 && midiplayer;
}

}  // namespace

const std::array<int, 64> &slotOrder()
{
    static const std::array<int, 64> order = [] {
        std::array<int, 64> o{};
        int k = 0;
        for (int first : {1, 18, 41, 58})
            for (int s = first; s < first + 16; ++s)
                o[k++] = s;
        return o;
    }();
    return order;
}

bool stored(Player p, int slot)
{
    if (!validSlot(slot))
        return false;
    if (playerSlot1(p, slot))
        return midiplayer->storesaved;
    // PENDING(player): storesaved2..16 and the bank flags of Player 1 (PENDING(player2) for Player 2)
    return held[p][slot].stored;
}

uint16_t length(Player p, int slot)
{
    if (!validSlot(slot))
        return 0;
    if (playerSlot1(p, slot))
        return static_cast<uint16_t>(midiplayer->loopnums[1]);
    // PENDING(player): loopnums of Player 1's other slots (PENDING(player2) for Player 2)
    return held[p][slot].length;
}

midifpointer head(Player p, int slot)
{
    if (!validSlot(slot))
        return nullptr;
    if (playerSlot1(p, slot))
        return midiplayer->mf12st;
    // PENDING(player): mf22st..mf162st, mf1732st, mf41st, mf61st (PENDING(player2) for Player 2)
    return held[p][slot].list;
}

midifpointer &cursor(Player p, int slot)
{
    if (!validSlot(slot))
        return nullCursor;
    if (playerSlot1(p, slot))
        return midiplayer->mf12c;
    // PENDING(player): mf22c..mf162c and the bank cursors (PENDING(player2) for Player 2)
    return held[p][slot].cur;
}

void resetFlags(Player p)
{
    for (int slot : slotOrder())
        held[p][slot].stored = false;
    if (p == P1 && midiplayer)
        midiplayer->storesaved = true;
    // PENDING(player): clear storesaved2..16 and the bank flags (PENDING(player2): all of Player 2's)
}

void setLoopnumarp(int32_t v)
{
    // PENDING(player): Tmidiplayer.loopnumarp (PENDING(player2): Tzmidiplayer.loopnumarp)
    loopnumarps = {v, v};
}

int32_t loopnumarp(Player p)
{
    return loopnumarps[p];
}

void storeTake(Player p, int slot, recpointer list, int32_t fallbackLength)
{
    if (!validSlot(slot))
        return;
    const int32_t lna = loopnumarps[p];
    const uint16_t len = static_cast<uint16_t>(lna > 0 ? lna : fallbackLength);
    midifpointer nodes = nodesFrom(list);
    if (playerSlot1(p, slot)) {
        // PENDING(player): storearp: recompute midinote from plonums, append while a stored loop plays
        Tmidiplayer &pl = *midiplayer;
        midifpointer old = pl.mf12st;
        if (mainst == old)
            mainst = mainc = nodes;
        pl.mf12st = pl.mf12c = nodes;
        pl.loopnums[1] = len;
        pl.storesaved = true;
        pl.linkms[1] = true;
        freelist(old);
        return;
    }
    // PENDING(player): storearp2..16, storearp1732/41/61 with storepat (PENDING(player2): Player 2's)
    Held &h = held[p][slot];
    freelist(h.list);
    h.list = h.cur = nodes;
    h.length = len;
    h.stored = true;
}

ArpFileFields &arpFields()
{
    // PENDING(arps): swnum, altsort..alt4sort and swshift2/3 as the arpeggiator windows' own fields
    static ArpFileFields f;
    return f;
}

void clearHeld()
{
    for (auto &pl : held)
        for (Held &h : pl) {
            freelist(h.list);
            h = Held{};
        }
    loopnumarps = {-1, -1};
}

}  // namespace songslots
