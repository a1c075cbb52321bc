// Player 1's channel-number labels beside "THRU" and "and": each group of channels (1-3, 4,
// 5-7, 8-12) shows the channel the Main loop played last in it, through play, Stop and a skin
// change.
#include "SlotFixture.h"

#include "../controls/Helpers.h"
#include "mainwindow/MainCommands.h"

#include <set>
#include <string>

namespace {

class ChannelLabels : public SlotTest {
protected:
    void TearDown() override
    {
        Form1->skinItemClick(skinIndex("Fluent Night"));
        mp->Hide();
        SlotTest::TearDown();
    }
    std::set<int> shown() const
    {
        std::set<int> s;
        for (int c = 1; c <= 12; ++c)
            if (mp->clabs[c] && mp->clabs[c]->Visible())
                s.insert(c);
        return s;
    }
};

// Slots played one after the other with the play button, each to its end, then stopped: the
// labels show the channels each slot played, whatever the labels showed before, and keep them
// after Stop and after a change to a light skin and back.
TEST_F(ChannelLabels, EachGroupShowsTheChannelPlayedLastInIt)
{
    struct Case {
        const char *name;
        std::vector<int> chans;  // a note-on on each, in this order
        std::set<int> expect;
    };
    const Case cases[] = {
        {"the groups' first channels", {1, 4, 5, 8}, {1, 4, 5, 8}},
        {"the last of each group wins", {2, 3, 6, 9, 12, 13}, {3, 6, 12}},
        {"back to channels shown before", {3, 1, 7, 8}, {1, 7, 8}},
        {"channels 10 and 13-16 show none", {10, 13, 16}, {}},
    };
    mp->Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Ev> evs;
        int t = 1;
        for (int ch : c.chans)
            evs.push_back({t++, 60, true, ch});
        for (int ch : c.chans)
            evs.push_back({t++, 60, false, ch});
        putslot(2, evs, 16);
        qvtest::click(mp->playbuts[2]->widget());
        ASSERT_TRUE(storeplay);
        tick(17);
        qvtest::click(mp->stopstoreplay->widget());
        ASSERT_FALSE(storeplay);
        EXPECT_EQ(shown(), c.expect);
        Form1->skinItemClick(skinIndex("Air"));
        Form1->skinItemClick(skinIndex("Fluent Night"));
        EXPECT_EQ(shown(), c.expect) << "after a skin change and back";
    }
}

}  // namespace
