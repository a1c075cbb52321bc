// Pointing over the keyboard view with "On Point" feeds the arpeggiator windows whose "KB Pnt"
// box is checked: which windows take the note, what they get, and "Arp1" minimised holding the
// trigger arpeggio instead.
#include "KbFixture.h"

#include "arps/Arp.h"

#include <gtest/gtest.h>

namespace {

class PointerArps : public KeyboardTest {
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        arp1run = arp1altrun = arp2run = arp2altrun = arp3run = arp3altrun = false;
        pg->moct = 0;
        pg->holdtrigarp = false;
        show(classes({D, Fs, A}));
        pg->playonmouse->setChecked(true);
    }
    void TearDown() override
    {
        pg->playonmouse->setChecked(false);
        for (TArpBase *w : all()) {
            w->KBPnt->setChecked(false);
            w->expand->setChecked(false);
            w->playstoresbool = w->recstore = w->recstoreact = false;
            w->curset.clear();
            w->setWindowState(wsNormal);
        }
        arp1run = arp1altrun = arp2run = arp2altrun = arp3run = arp3altrun = false;
        KeyboardTest::TearDown();
    }
    static std::vector<TArpBase *> all() { return {ArpForm, ArpForm2, ArpF2, ArpF3, ArpF22, ArpF32}; }
    // A window listening to the pointer: shown, "KB Pnt" checked, a chord of three notes.
    static void listening(TArpBase *w, bool &run)
    {
        w->Show();
        w->KBPnt->setChecked(true);
        w->arparcnt = 3;
        w->arprec.assign(3, arprectype{});
        w->curset.clear();
        w->curset.add(50);
        w->recstoreact = false;
        run = true;
    }
    // The real pointer moved along the middle row onto its D, then onto its A.
    void pointAtA()
    {
        const int y = keypos2[A]->pos[5].y + 20;
        for (int pc : {D, A})
            pg->FormMouseMove(pg, {}, keypos2[pc]->pos[5].x + 4, y);
    }
    static int first(const TArpBase *w) { return w->arprec.empty() ? -1 : w->arprec[0].arpnotes; }
};

}  // namespace

TEST_F(PointerArps, WindowsListeningToThePointerTakeItsNote)
{
    listening(ArpForm, arp1run);                     // "Arp1 ": takes it
    listening(ArpForm2, arp1altrun);                 // "Arp1 Alt.": not running
    arp1altrun = false;
    listening(ArpF3, arp2run);                       // "Arp2 ": expanded
    ArpF3->expand->setChecked(true);
    listening(ArpF32, arp2altrun);                   // "Arp2 Alt.": plays its stored chords
    ArpF32->playstoresbool = true;                   // while recording them
    ArpF32->recstore = true;
    listening(ArpF22, arp3altrun);                   // "Arp3 Alt.": plays stored, not recording
    ArpF22->playstoresbool = true;
    listening(ArpF2, arp3run);                       // "Arp3": "KB Pnt" unchecked
    ArpF2->KBPnt->setChecked(false);
    pointAtA();
    const int a = TPianoGraph::rownote(A, 5);
    struct Want {
        TArpBase *w;
        bool fed;
    } const wants[] = {{ArpForm, true}, {ArpForm2, false}, {ArpF3, false},
                       {ArpF32, true}, {ArpF22, false}, {ArpF2, false}};
    for (const Want &c : wants) {
        SCOPED_TRACE(c.w->Caption());
        EXPECT_EQ(first(c.w), c.fed ? a : 0);
        EXPECT_EQ(c.w->arprec[0].zz, c.fed ? A : 0);
        EXPECT_EQ(c.w->recstoreact, c.fed);
        EXPECT_EQ(c.w->curset.empty(), c.fed);
    }
    EXPECT_FALSE(pg->holdtrigarp);
}

TEST_F(PointerArps, ArpOneMinimisedHoldsTheTriggerArpeggio)
{
    listening(ArpForm, arp1run);
    ArpForm->setWindowState(wsMinimized);
    pointAtA();
    EXPECT_EQ(first(ArpForm), 0);
    EXPECT_FALSE(ArpForm->recstoreact);
    EXPECT_TRUE(pg->holdtrigarp);
    // With "KB Pnt" unchecked it only takes no note.
    ArpForm->KBPnt->setChecked(false);
    pg->holdtrigarp = false;
    pointAtA();
    EXPECT_FALSE(pg->holdtrigarp);
}
