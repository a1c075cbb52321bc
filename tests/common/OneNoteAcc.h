#pragma once
// Player 1's Acc list swapped for one of a single note-on for a test, and put back after:
// what the Acc voicing copy writes shows on that note.
#include "player/PlayerUnit.h"
#include "shared/NoteList.h"

struct OneNoteAcc {
    midifpointer was;
    OneNoteAcc(int note, int chan) : was(midiplayer->mfsustst)
    {
        midiplayer->mfsustst = newlist();
        midiftype on;
        on.midion = true;
        on.midinum = int16_t(note);
        on.midichan = uint8_t(chan);
        appendnode(midiplayer->mfsustst, on);
    }
    ~OneNoteAcc()
    {
        freelist(midiplayer->mfsustst);
        midiplayer->mfsustst = was;
    }
    OneNoteAcc(const OneNoteAcc &) = delete;
    midiftype &note() { return *midiplayer->mfsustst; }
    // The pitch of the Main list's first note-on, -1 when it has none.
    static int firstMainOn()
    {
        for (midifpointer p = mainst; p && p->link; p = p->link)
            if (p->midion)
                return p->midinum;
        return -1;
    }
};
