/*
 * Exercises the linked note list through its helpers: build with newlist, appendnode and
 * closelist, read back by following link, release with freelist. The tests rest on one rule, that
 * a list ends in an empty node which carries no event and is left out of listcount. Appending
 * gives that node's place to the new event and leaves a fresh empty one behind it, so pointers to
 * earlier nodes stay valid.
 */
#include "shared/NoteList.h"
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
    // Expected times run 10, 20, 30 in step with both lists. Comparing the node addresses is what
    // shows the copy is deep, since equal values alone would also fit a shared list.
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

namespace {
midiftype note(int num, int time)
{
    midiftype v;
    v.midinum = static_cast<int16_t>(num);
    v.miditime = time;
    v.midion = true;
    return v;
}
}  // namespace

TEST(NoteList, AppendAfterAClosingNodeKeepsIt)
{
    // A recorded chord: two notes, then the closing node at loop length + 5000.
    midifpointer l = newlist();
    midifpointer first = appendnode(l, note(60, 0));
    appendnode(l, note(64, 0));
    midifpointer closing = closelist(l, 192 + 5000);
    ASSERT_EQ(closing, lastnode(l));
    EXPECT_EQ(closing->miditime, 5192);
    EXPECT_EQ(listcount(l), 2);

    // A second recording goes after it; the earlier nodes, the closing one included, stay.
    midifpointer added = appendnode(l, note(67, 48));
    EXPECT_NE(added, closing);
    EXPECT_EQ(closing->link, added);
    EXPECT_EQ(closing->miditime, 5192);
    EXPECT_EQ(closing->midinum, 0);
    EXPECT_EQ(l, first);
    EXPECT_EQ(l->midinum, 60);
    EXPECT_EQ(added->midinum, 67);
    EXPECT_TRUE(isemptynode(*lastnode(l)));
    midifpointer closing2 = closelist(l, 5192);
    EXPECT_EQ(added->link, closing2);

    // Closing twice in a row adds a second closing node instead of rewriting the first.
    midifpointer closing3 = closelist(l, 6000);
    EXPECT_EQ(closing2->miditime, 5192);
    EXPECT_EQ(closing2->link, closing3);
    EXPECT_EQ(closing3->miditime, 6000);

    std::vector<std::pair<int, int>> seen;
    // This walk goes on until the null link, so the closing nodes and the last one appear as well,
    // as pairs with note 0.
    for (midifpointer p = l; p; p = p->link)
        seen.emplace_back(p->midinum, p->miditime);
    const std::vector<std::pair<int, int>> want = {
        {60, 0}, {64, 0}, {0, 5192}, {67, 48}, {0, 5192}, {0, 6000}};
    EXPECT_EQ(seen, want);
    freelist(l);
}

TEST(NoteList, EmptyNodeMeansEveryFieldButTheLinkIsZero)
{
    struct Case {
        const char *what;
        // Each setter touches a single field of a fresh node, so a failure names the field that
        // isemptynode overlooks.
        void (*set)(midiftype &);
        bool empty;
    } const cases[] = {
        {"fresh", [](midiftype &) {}, true},
        {"only a link", [](midiftype &n) { n.link = &n; }, true},
        {"time", [](midiftype &n) { n.miditime = 1; }, false},
        {"channel", [](midiftype &n) { n.midichan = 1; }, false},
        {"bar", [](midiftype &n) { n.midii = 1; }, false},
        {"note-on flag", [](midiftype &n) { n.midion = true; }, false},
        {"played flag", [](midiftype &n) { n.proll = true; }, false},
        {"volume", [](midiftype &n) { n.vol = 1; }, false},
    };
    for (const Case &c : cases) {
        midiftype n;
        c.set(n);
        EXPECT_EQ(isemptynode(n), c.empty) << c.what;
    }
    // Both calls accept a null list and return null instead of starting a new list.
    EXPECT_EQ(appendnode(nullptr, note(1, 1)), nullptr);
    EXPECT_EQ(closelist(nullptr, 1), nullptr);
}
