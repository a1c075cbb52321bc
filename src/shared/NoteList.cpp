#include "shared/NoteList.h"

midifpointer newnode() { return new midiftype{}; }

midifpointer newlist() { return newnode(); }

void freelist(midifpointer head)
{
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

midifpointer appendnode(midifpointer head, const midiftype &values)
{
    midifpointer end = lastnode(head);
    if (!end)
        return nullptr;
    *end = values;
    end->link = newnode();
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
