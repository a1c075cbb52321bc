// The keyboard popup's list items and the windows they bring up.
#include "KbFixture.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"

// Each list item of the popup brings its window up, a minimized one restored, under the
// caption its search gives it.
TEST_F(KeyboardTest, ListItemsShowTheirWindowRestoredWhenMinimized)
{
    graphset = classes({C, E, G});
    pg->setCaption("C");
    struct Case {
        const char *item;
        void (TPianoGraph::*click)(TObject *);
        TForm *window;
        const char *caption;  // nullptr: the search's own
    };
    const Case cases[] = {
        {"Scale List", &TPianoGraph::ScaleList1Click, KeyPickForm, "Scales"},
        {"Extensions", &TPianoGraph::Extensions1Click, extsubchords, "Ext. of C"},
        {"Extensions Modulate", &TPianoGraph::ExtensionsModulate1Click, extsubchords, nullptr},
        {"Variance 1", &TPianoGraph::N11Click, Varianceform, nullptr},
        {"Variance Modulate 2", &TPianoGraph::N22Click, Varianceform, nullptr},
    };
    for (const Case &c : cases) {
        for (bool minimized : {false, true}) {
            c.window->Hide();
            c.window->setWindowState(minimized ? wsMinimized : wsNormal);
            (pg->*c.click)(nullptr);
            EXPECT_TRUE(c.window->Visible()) << c.item;
            EXPECT_EQ(c.window->WindowState(), wsNormal) << c.item << (minimized ? ", minimized" : "");
            if (c.caption)
                EXPECT_EQ(c.window->Caption(), c.caption) << c.item;
        }
        c.window->Hide();
    }
}
