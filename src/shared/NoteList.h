#pragma once
// Stored note lists: singly linked midiftype nodes ended by an empty node (link == nullptr).
// Allocate and free nodes only through these helpers; new nodes are always zeroed.
#include "shared/Shared.h"

// Counts the edits of stored lists: a node made, freed or copied, a list relinked, a node's time
// or on/off changed. What keeps a side structure over a list (the Main step's index) compares
// it with the count the structure was built at; every edit of a list that can play calls
// listedited() (the helpers here and the clock hold do it themselves).
inline uint64_t listgeneration = 0;
inline void listedited() { ++listgeneration; }

midifpointer newnode();
// A list holding only its end node.
midifpointer newlist();
// Frees every node of the list, the end node included. Null is allowed.
void freelist(midifpointer head);
// A full copy of the list (same field values, end node included); null gives null.
midifpointer copylist(midifpointer head);
// Number of nodes before the end node.
int listcount(midifpointer head);
// The end node of a list (the node whose link is null); null for null.
midifpointer lastnode(midifpointer head);
// True when the node carries no values (every field but `link` zero): a list's open end.
bool isemptynode(const midiftype &n);
// Appends the values at the end of the list. An empty end node takes them and a new empty end
// node follows; an end node that carries values (the closing node of an earlier recording)
// stays as it is and the values go into a new node linked after it, again followed by a new
// empty end node. No node already in the list is changed. Returns the node holding the values.
midifpointer appendnode(midifpointer head, const midiftype &values);
// Ends the list with a closing node at `miditime` (no successor): an empty end node becomes it;
// after an end node that carries values a new closing node is linked. Returns the closing node.
midifpointer closelist(midifpointer head, int32_t miditime);

// The ten values a stored note carries (time, note, velocity, channel, on/off and position),
// copied from a node of either list kind; the other fields of `to` are left as they are.
template <typename From>
void copynotefields(midiftype &to, const From &from)
{
    to.vol = static_cast<int16_t>(from.vol);
    to.midii = from.midii;
    to.midij = from.midij;
    to.midik = from.midik;
    to.midinote = static_cast<int16_t>(from.midinote);
    to.midioct = static_cast<uint8_t>(from.midioct);
    to.midinum = static_cast<int16_t>(from.midinum);
    to.miditime = static_cast<int32_t>(from.miditime);
    to.midichan = static_cast<uint8_t>(from.midichan);
    to.midion = from.midion;
}

recpointer newrecnode();
void freereclist(recpointer head);
