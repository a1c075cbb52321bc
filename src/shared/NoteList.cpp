/*
 * Builds, extends, copies and frees the linked note lists, raising listgeneration as it goes so
 * that a structure built over a list can tell it is stale. Appending and closing both get an empty
 * end node from openend first and then fill it, so a node that carries values is not overwritten.
 * Recording lists have their own two helpers, which leave the count alone.
 */
#include "shared/NoteList.h"

midifpointer newnode()
{
    listedited();
    return new midiftype{};
}

midifpointer newlist() { return newnode(); }

void freelist(midifpointer head)
{
    if (head)
        listedited();
    while (head) {
        midifpointer next = head->link;
        delete head;
        head = next;
    }
}

midifpointer copylist(midifpointer head)
{
    if (!head)
        return nullptr;
    midifpointer first = nullptr, last = nullptr;
    for (midifpointer p = head; p; p = p->link) {
        midifpointer n = newnode();
        *n = *p;
        // The assignment brought the source's link along; cutting it keeps the copy built so far
        // from pointing into the source list.
        n->link = nullptr;
        if (last)
            last->link = n;
        else
            first = n;
        last = n;
    }
    return first;
}

int listcount(midifpointer head)
{
    int n = 0;
    for (midifpointer p = head; p && p->link; p = p->link)
        ++n;
    return n;
}

midifpointer lastnode(midifpointer head)
{
    if (!head)
        return nullptr;
    while (head->link)
        head = head->link;
    return head;
}

bool isemptynode(const midiftype &n)
{
    midiftype probe = n;
    probe.link = nullptr;
    const midiftype zero{};
    // A field added to midiftype must be compared here too, or a node carrying only that field
    // would pass as empty and appendnode would overwrite it.
    return probe.midii == zero.midii && probe.midij == zero.midij && probe.midik == zero.midik &&
           probe.xxtmp == zero.xxtmp && probe.midinum == zero.midinum &&
           probe.tmpnum == zero.tmpnum && probe.but == zero.but && probe.but2 == zero.but2 &&
           probe.onptgroup == zero.onptgroup &&
           probe.midinote == zero.midinote && probe.vol == zero.vol &&
           probe.midioct == zero.midioct && probe.midichan == zero.midichan &&
           probe.miditime == zero.miditime && probe.mmf1coff == zero.mmf1coff &&
           probe.pld == zero.pld && probe.pld2 == zero.pld2 && probe.pld3 == zero.pld3 &&
           probe.chaned == zero.chaned && probe.midimoveud == zero.midimoveud &&
           probe.midion == zero.midion && probe.midimove == zero.midimove &&
           probe.match == zero.match && probe.proll == zero.proll;
}

namespace {
// The empty node at the end of the list, linked after the last node when that one carries values.
midifpointer openend(midifpointer head)
{
    midifpointer end = lastnode(head);
    if (end && !isemptynode(*end)) {
        end->link = newnode();
        end = end->link;
    }
    return end;
}
}  // namespace

midifpointer appendnode(midifpointer head, const midiftype &values)
{
    midifpointer end = openend(head);
    if (!end)
        return nullptr;
    *end = values;
    // The assignment also copied values.link, which this replaces.
    end->link = newnode();  // counts the edit
    return end;
}

midifpointer closelist(midifpointer head, int32_t miditime)
{
    midifpointer end = openend(head);
    if (end) {
        end->miditime = miditime;
        // Filling an end node that was already there makes no new node, so newnode has not counted
        // this change.
        listedited();
    }
    return end;
}

recpointer newrecnode() { return new rectype{}; }

void freereclist(recpointer head)
{
    while (head) {
        recpointer next = head->link;
        delete head;
        head = next;
    }
}
