/*
 * Copies events between the linked lists of the players and the plain values of the song file.
 * Both kinds of list close with an extra node that holds no event.
 */
#include "songfile/SongNodes.h"

#include "shared/NoteList.h"

namespace songfile {

SongSection sectionFromList(int id, uint16_t length, midifpointer head, midifpointer &cursor)
{
    SongSection s;
    s.id = id;
    s.length = length;
    cursor = head;
    // The end node is known by its null link and is not copied. A null head gives an empty
    // section.
    while (cursor && cursor->link) {
        const midiftype &n = *cursor;
        // The loop length itself is included: with length 768, time 768 stays and 769 is left out.
        if (n.miditime <= static_cast<int32_t>(length)) {
            SongEvent e;
            e.midii = n.midii;
            e.midij = n.midij;
            e.midik = n.midik;
            e.midinote = n.midinote;
            e.midioct = n.midioct;
            e.midinum = n.midinum;
            e.miditime = n.miditime;
            e.midichan = n.midichan;
            e.midion = n.midion;
            e.vol = n.vol;
            s.events.push_back(e);
        }
        cursor = cursor->link;
    }
    return s;
}

recpointer recordingList(const std::vector<TakeEvent> &events)
{
    recpointer head = newrecnode();
    recpointer c = head;
    for (const TakeEvent &e : events) {
        c->midii = e.midii;
        c->midij = e.midij;
        c->midik = e.midik;
        c->midioct = e.midioct;
        c->midinote = e.midinote;
        c->midichan = e.midichan;
        c->midinum = e.midinum;
        c->vol = e.vol;
        c->miditime = static_cast<uint32_t>(e.miditime);
        c->midion = e.midion;
        // The next node is added as soon as one is filled, so the list always ends in an empty
        // entry, and no events still give one node.
        c->link = newrecnode();
        c = c->link;
    }
    return head;
}

}  // namespace songfile
