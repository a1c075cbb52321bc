/*
 * Gives song loading and saving one view of the slots of both players, chosen by a Player
 * argument. Loading calls beginSection first, which sets the target slot and loop length, then
 * storeTake, which installs a recording list and runs that player's own store function. The
 * readers check the slot number before touching a player. Both store paths also keep the shared
 * Main list from pointing at a list that was replaced.
 */
#include "songfile/SongSlots.h"

#include "arps/Arp.h"

#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

namespace songslots {

namespace {

bool validSlot(int slot)
{
    return (slot >= 1 && slot <= 16) || (slot >= 18 && slot <= 33) || (slot >= 41 && slot <= 56) ||
           (slot >= 58 && slot <= 73);
}

// cursor returns a reference, so it needs a real pointer to refer to when the slot is invalid.
midifpointer nullCursor = nullptr;

// The recording list the store functions read becomes `list`; the one before is dropped.
void setRecording(recpointer list)
{
    // Takes ownership of `list`, which must not be null or the list already installed, since that
    // one is freed first. Both cursors end on the empty last entry, the state of a finished
    // recording.
    Tmiditextform &rec = *miditextform;
    freereclist(rec.mr1st);
    recpointer end = list;
    while (end->link)
        end = end->link;
    rec.mr1st = list;
    rec.mr1c = rec.mr1n = end;
}

void storeP1(recpointer list)
{
    Tmidiplayer &pl = *midiplayer;
    const int n = pl.storepat;
    // The list belongs to this function, so it is freed when there is no slot to receive it.
    if (!Tmidiplayer::isslot(n)) {
        freereclist(list);
        return;
    }
    // Noted before the store, because afterwards the slot may already hold a different head.
    const midifpointer old = pl.slothead(n);
    const bool mainWasOld = old && mainst == old;
    // A slot whose flag the reset cleared still holds its old list, which the store would
    // otherwise lose track of.
    if (!pl.slotsaved(n) && old) {
        // The slot lets go of the old list before it is retired, so it does not keep pointing at
        // it during the store.
        pl.slothead(n) = pl.slotcursor(n) = nullptr;
        pl.retirelist(old);
    }
    setRecording(list);
    pl.storearp(n);
    // The Main list follows its slot instead of holding on to the replaced list.
    if (mainWasOld && pl.slothead(n) != old) {
        mainst = mainc = pl.slothead(n);
        pl.freedetached();
    }
}

// The same steps as storeP1 on Player 2's slot records: check the target, detach an unsaved old
// list, store, then move Main along if it showed the old list.
void storeP2(recpointer list)
{
    Tzmidiplayer &pl = *zmidiplayer;
    const int n = pl.storepat;
    if (!p2slot::valid(n)) {
        freereclist(list);
        return;
    }
    p2slotrec &slot = pl.slotrecs[n];
    const midifpointer old = slot.st;
    const bool mainWasOld = old && mainst == old;
    if (!slot.saved && old) {
        slot.st = slot.c = nullptr;
        pl.releaseslot(old);
    }
    setRecording(list);
    pl.storearptake();
    if (mainWasOld && slot.st != old)
        pl.setmain(slot.st);
}

}  // namespace

const std::array<int, 64> &slotOrder()
{
    // Built once, on first use: 1..16, 18..33, 41..56, 58..73, four runs of 16 filling the 64
    // places.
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
    return p == P1 ? midiplayer->slotsaved(slot) : zmidiplayer->slotrecs[slot].saved;
}

uint16_t length(Player p, int slot)
{
    if (!validSlot(slot))
        return 0;
    return p == P1 ? static_cast<uint16_t>(midiplayer->loopnums[slot]) : zmidiplayer->loopnums[slot];
}

midifpointer head(Player p, int slot)
{
    if (!validSlot(slot))
        return nullptr;
    return p == P1 ? midiplayer->slothead(slot) : zmidiplayer->slotrecs[slot].st;
}

midifpointer &cursor(Player p, int slot)
{
    if (!validSlot(slot))
        return nullCursor;
    return p == P1 ? midiplayer->slotcursor(slot) : zmidiplayer->slotrecs[slot].c;
}

// Clears only the flags; the lists stay in their slots, which is why the store paths look for an
// old list behind a cleared flag. Slot 1 of Player 1 is the one slot left marked as saved.
void resetFlags(Player p)
{
    for (int slot : slotOrder()) {
        if (p == P1)
            midiplayer->slotsaved(slot) = slot == 1;
        else
            zmidiplayer->slotrecs[slot].saved = false;
    }
}

void setLoopnumarp(int32_t v)
{
    midiplayer->loopnumarp = v;
    zmidiplayer->loopnumarp = v;
}

int32_t loopnumarp(Player p)
{
    return p == P1 ? midiplayer->loopnumarp : zmidiplayer->loopnumarp;
}

void beginSection(Player p, int id, int32_t loopLength)
{
    // The file identifier is one below the slot number, so id 17 selects slot 18. storeTake reads
    // this number, so this call has to come first.
    const auto pat = static_cast<int16_t>(id + 1);
    if (p == P1) {
        midiplayer->loopnumarp = loopLength;
        midiplayer->arpoverwrite = false;
        midiplayer->storepat = pat;
    } else {
        zmidiplayer->loopnumarp = loopLength;
        zmidiplayer->arpoverwrite = false;
        zmidiplayer->storepat = pat;
    }
}

void storeTake(Player p, recpointer list)
{
    // A null list does nothing. Any other list is handed over for good, and the caller must not
    // free it.
    if (!list)
        return;
    if (p == P1)
        storeP1(list);
    else
        storeP2(list);
}

ArpFileFields &arpFields()
{
    // The hidden "Sort" boxes of Arp2 and Arp3 have no behaviour and stay unchecked.
    static ArpFileFields f;
    // The one static object is refreshed on each call, so a reference kept from an earlier call
    // shows the new values. A form that does not exist gives 0.
    f.swnum = ArpForm ? ArpForm->swnum : 0;
    f.swshift2 = ArpF3 ? ArpF3->swshift->Value() : 0;
    f.swshift3 = ArpF2 ? ArpF2->swshift->Value() : 0;
    return f;
}

}  // namespace songslots
