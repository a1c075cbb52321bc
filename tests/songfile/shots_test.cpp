// Screenshots of the close question and the saving window in every skin, for a look by eye.
// Written only when QV_SCREENSHOTS names a folder outside the repository; otherwise skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QWidget>

#include "common/ProgramFixture.h"
#include "controls/Skins.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "songfile/SavingUnit.h"

// Shows the close question and the saving window under five skins and writes each as a PNG, ten
// images in a full run. The program is started first, then the environment variable decides
// between skipping and drawing. What it checks is that each skin loads, each grab gives an image
// and each file is written; the looks are left to the eye.
TEST(SongShots, CloseQuestionAndSavingWindowInEverySkin)
{
    startProgram();
    const char *dir = std::getenv("QV_SCREENSHOTS");
    if (!dir)
        GTEST_SKIP() << "QV_SCREENSHOTS is not set";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(dir))) << dir;
    TsSkinManager *skins = Form1->sSkinManager1;
    // Kept because the skin manager belongs to the main form, which outlives this loop; the folder
    // is put back at the end.
    const std::string skinDir = skins->SkinDirectory();
    skins->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    for (const char *skin : {"Fluent Night", "Air", "DeepPurple", "Emerald", "Material Dark"}) {
        skins->setSkinName(skin);
        ASSERT_TRUE(skins->SkinLoaded()) << skin;
        for (TForm *f : {static_cast<TForm *>(SaveForm), static_cast<TForm *>(SavingForm)}) {
            f->Show();
            // Lets the pending show and paint events run before the form is grabbed.
            processEvents();
            const QImage img = grabForm(*f);
            ASSERT_FALSE(img.isNull());
            std::string name = std::string(dir) + "/" + (f == SaveForm ? "close-" : "saving-") + skin + ".png";
            for (char &c : name)
                if (c == ' ')
                    c = '-';
            EXPECT_TRUE(img.save(QString::fromStdString(name))) << name;
            f->Hide();
        }
    }
    skins->setSkinDirectory(skinDir);
    skins->setSkinName("Fluent Night");
}
