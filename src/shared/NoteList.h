#pragma once
// Stored note lists: singly linked midiftype nodes ended by an empty node (link == nullptr).
// Allocate and free nodes only through these helpers; new nodes are always zeroed.
#include "shared/Shared.h"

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
// Appends a node before the end node: the end node takes the values, a new end node follows.
// Returns the node that now holds the values.
midifpointer appendnode(midifpointer head, const midiftype &values);

recpointer newrecnode();
void freereclist(recpointer head);
