#include "shared/NoteList.h"
#include <gtest/gtest.h>

TEST(NoteList, EmptyListIsOnlyTheEndNode)
{
    midifpointer l = newlist();
    EXPECT_EQ(listcount(l), 0);
    EXPECT_EQ(lastnode(l), l);
    freelist(l);
}

TEST(NoteList, AppendKeepsAnEndNodeAndCopyIsDeep)
{
    midifpointer l = newlist();
    for (int i = 1; i <= 3; ++i) {
        midiftype v;
        v.midinum = static_cast<int16_t>(59 + i);
        v.miditime = i * 10;
        v.midion = true;
        appendnode(l, v);
    }
    ASSERT_EQ(listcount(l), 3);
    EXPECT_EQ(lastnode(l)->midinum, 0) << "the end node stays empty";
    midifpointer c = copylist(l);
    ASSERT_EQ(listcount(c), 3);
    int t = 10;
    for (midifpointer p = c, q = l; p->link; p = p->link, q = q->link, t += 10) {
        EXPECT_NE(p, q);
        EXPECT_EQ(p->miditime, t);
        EXPECT_EQ(p->midinum, q->midinum);
    }
    freelist(l);
    freelist(c);
    freelist(nullptr);
}

TEST(NoteList, NewNodesAreZeroed)
{
    midifpointer n = newnode();
    EXPECT_EQ(n->link, nullptr);
    EXPECT_EQ(n->miditime, 0);
    EXPECT_FALSE(n->midion);
    freelist(n);
}
