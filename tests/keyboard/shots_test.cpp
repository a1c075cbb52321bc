// The keyboard view with its trigger, channel and bend controls in use, under a dark and a light
// skin as the skin menu sets them, saved for people to look at.
#include "KbFixture.h"
#include "mainwindow/MainCommands.h"

#include <QDir>
#include <QImage>

TEST_F(KeyboardTest, ScreenshotsWithTheTriggersOnInADarkAndALightSkin)
{
    TsSkinManager &sm = *Form1->sSkinManager1;
    const std::string oldDir = sm.SkinDirectory(), oldName = sm.SkinName();
    const bool oldDark = Form1->drkskn;
    sm.setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    QDir().mkpath(QV_SOURCE_DIR "/screenshots");
    for (const char *skin : {"Fluent Night", "Air"}) {
        sm.setSkinName(skin);
        ASSERT_TRUE(sm.SkinLoaded()) << skin;
        Form1->drkskn = skinItems()[size_t(skinIndex(skin))].dark;
        pg->FormCreate();
        genswitch::play(true);
        show(classes({D, Fs, A}));
        for (TCheckBox *b : {pg->onptchan, pg->acctrig, pg->onptLp, pg->showchans, pg->PitchBend})
            b->Click();
        pg->Show();
        processEvents();
        // Every control of the window lies inside it.
        for (TControl *c : {static_cast<TControl *>(pg->onptchan), static_cast<TControl *>(pg->acctrig),
                            static_cast<TControl *>(pg->onptLp), static_cast<TControl *>(pg->showchans),
                            static_cast<TControl *>(pg->PitchBend), static_cast<TControl *>(pg->KbdChanSpin)})
            EXPECT_LE(c->Left() + c->Width(), pg->ClientWidth()) << skin << " " << c->Name();
        const QImage img = grabForm(*pg);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QString(QV_SOURCE_DIR "/screenshots/keyboard_triggers_") +
                             QString(skin).replace(' ', '_') + ".png"));
        for (TCheckBox *b : {pg->onptchan, pg->acctrig, pg->onptLp, pg->showchans, pg->PitchBend})
            if (b->Checked())
                b->Click();
        pg->Hide();
    }
    sm.setSkinDirectory(oldDir);
    sm.setSkinName(oldName);
    Form1->drkskn = oldDark;
}
