#include "common/ProgramFixture.h"

#include "midi/ListParts.h"
#include "midi/PartNotes.h"
#include "midi/layout.h"
#include "mididevice/MemoryBackend.h"

#include <vector>

using Bytes = std::vector<uint8_t>;

class PartNotesTest : public ProgramTest {
protected:
    std::vector<Bytes> sent() { return mem->sentBytes(); }
};

TEST_F(PartNotesTest, AStrikeOfAHeldNoteEndsItFirstAndOnlyEndingTakesTheMark)
{
    PartNotes p;
    mem->clearSent();
    p.strike(60, 100, 1);
    p.strike(60, 90, 1);   // held: released, then struck again
    p.strike(64, 100, 1);
    p.strike(64, 0, 1);    // velocity 0 is a release
    p.strike(200, 90, 1);  // out of range: nothing
    p.strike(60, 90, 0);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 90}, {0x90, 64, 100}, {0x80, 64, 0}}));
    EXPECT_TRUE(p.holds(60, 1));
    EXPECT_FALSE(p.holds(64, 1));
    p.release(60, 1);
    EXPECT_FALSE(p.holds(60, 1));
    EXPECT_TRUE(p.empty());
}

// Every record sends a release for a note it holds, once; a note it does not hold (never
// struck, already ended, or struck by another part) gets none from it, a list player's record
// the same.
TEST_F(PartNotesTest, AReleaseGoesOutOnlyForANoteThePartHolds)
{
    PartNotes p, other;
    ListNotes list;
    p.strike(60, 100, 1);
    other.strike(62, 100, 1);
    list.strike(64, 100, 1);
    mem->clearSent();
    list.release(61, 1);
    list.release(62, 1);
    EXPECT_EQ(sent(), std::vector<Bytes>{}) << "a list player ends only what it struck";
    p.release(60, 1);
    p.release(60, 1);  // already ended
    p.release(61, 1);  // never struck
    p.release(62, 1);  // another part's note
    p.strike(63, 0, 1);
    list.release(64, 1);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x80, 60, 0}, {0x80, 64, 0}}));
    EXPECT_TRUE(other.holds(62, 1));
}

TEST_F(PartNotesTest, EndWhereEndsOnlyTheDueNotesOnEveryChannel)
{
    PartNotes p;
    p.strike(5, 100, 10);    // a drum note below any sweep's window
    p.strike(110, 100, 16);  // a note above it
    p.strike(60, 100, 2);
    mem->clearSent();
    std::vector<std::pair<int, int>> ended;
    p.endwhere([](int chan, int) { return chan != 2; }, [&](int c, int n) { ended.emplace_back(c, n); });
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x89, 5, 0}, {0x8F, 110, 0}}));
    EXPECT_EQ(ended, (std::vector<std::pair<int, int>>{{10, 5}, {16, 110}}));
    EXPECT_TRUE(p.holds(60, 2));
    p.endall();
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(sent().back(), (Bytes{0x81, 60, 0}));
}

// A reset that goes out silences the wire, so every record forgets what it held (the next
// strike needs no release first); a reset held back silences nothing, so the marks stay.
TEST_F(PartNotesTest, APortResetThatGoesOutClearsEveryRecordAHeldOneNone)
{
    PartNotes a, b;
    PartNotes copy = a;  // a copy is a record of its own
    a.strike(60, 100, 1);
    b.strike(36, 100, 10);
    copy.strike(70, 100, 3);
    {
        PortResetHold hold;
        LayoutForm->midiOutReset();
    }
    EXPECT_TRUE(a.holds(60, 1) && b.holds(36, 10) && copy.holds(70, 3));
    LayoutForm->midiOutReset();
    EXPECT_TRUE(a.empty() && b.empty() && copy.empty());
    mem->clearSent();
    a.strike(60, 90, 1);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x90, 60, 90}}));
}
