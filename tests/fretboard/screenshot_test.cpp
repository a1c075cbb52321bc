// Offscreen pictures of the window with a voiced chord, normal and inverted neck, in a dark and
// a light skin, written outside the repository for a look by eye.
#include "FbFixture.h"
#include "common/GenSwitches.h"

#include <QDir>
#include <QImage>

TEST_F(FretboardTest, ScreenshotsOfAVoicedChord)
{
    const QString dir = "/tmp/shots/fretboard";
    QDir().mkpath(dir);
    genswitch::play(true);
    TsSkinManager *skins = Form1->sSkinManager1;
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    // The trigger strip switched on, so its r label shows too.
    gg->playonmouse->setChecked(true);
    gg->onptchan->setChecked(true);
    for (const char *skin : {"Fluent Night", "Air"}) {
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        for (bool inverted : {false, true}) {
            gg->InvertNeck->setChecked(inverted);
            fretwinlo = fretwinhi = 0;
            gg->octRadio2->setChecked(true);
            show(classes({D, Fs, A, C}));
            gg->notplayeddn(4);
            gg->setformname(1);
            gg->Show();
            processEvents();
            const QImage img = grabForm(*gg);
            ASSERT_FALSE(img.isNull());
            // The neck is black between the strings, wherever the skin puts the window.
            EXPECT_EQ(img.pixelColor(30, 30).rgb() & 0xFFFFFFu, 0u) << skin;
            const QString name = QString("%1/fretboard-%2-%3.png")
                                     .arg(dir, QString(skin).replace(' ', '-'),
                                          inverted ? "inverted" : "normal");
            EXPECT_TRUE(img.save(name)) << name.toStdString();
            gg->notplayedup(4);
        }
    }
    gg->playonmouse->setChecked(false);
    gg->Hide();
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
}
