// The keyboard popup's list items and the windows they bring up.
#include "KbFixture.h"
#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"

#include <functional>

// Each list item of the popup brings its window up, a minimized one restored, under the
// caption its search gives it.
TEST_F(KeyboardTest, ListItemsShowTheirWindowRestoredWhenMinimized)
{
    graphset = classes({C, E, G});
    pg->setCaption("C");
    struct Case {
        const char *item;
        std::function<void()> click;
        TForm *window;
        const char *caption;  // nullptr: the search's own
    };
    const Case cases[] = {
        {"Scale List", [this] { pg->ScaleList1Click(nullptr); }, KeyPickForm, "Scales"},
        {"Extensions", [this] { pg->Extensions1Click(nullptr); }, extsubchords, "Ext. of C"},
        {"Extensions Modulate", [this] { pg->ExtensionsModulate1Click(nullptr); }, extsubchords, nullptr},
        {"Variance 1", [this] { pg->N11Click(nullptr); }, Varianceform, nullptr},
        {"Variance Modulate 2", [this] { pg->N22Click(nullptr); }, Varianceform, nullptr},
    };
    for (const Case &c : cases) {
        for (bool minimized : {false, true}) {
            c.window->Hide();
            c.window->setWindowState(minimized ? wsMinimized : wsNormal);
            c.click();
            EXPECT_TRUE(c.window->Visible()) << c.item;
            EXPECT_EQ(c.window->WindowState(), wsNormal) << c.item << (minimized ? ", minimized" : "");
            if (c.caption) {
                EXPECT_EQ(c.window->Caption(), c.caption) << c.item;
            }
        }
        c.window->Hide();
    }
}
