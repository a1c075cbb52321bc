// Screenshots for people to look at: the main window, the keyboard view, the generator with
// a list of rows and both players, then the main window once the generator is closed, under the
// start skin and a light one. Written only when QV_SCREENSHOTS names a folder (outside the
// repository); otherwise skipped.
#include "ui/ui_support.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Shots : public ProgramTest {};

TEST_F(Shots, MainKeyboardAndGeneratorUnderTwoSkins)
{
    const char *dir = std::getenv("QV_SCREENSHOTS");
    if (!dir)
        GTEST_SKIP() << "QV_SCREENSHOTS is not set";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(dir))) << dir;
    for (const std::string skin : {"Fluent Night", "Air"}) {
        ASSERT_TRUE(ui::useSkin(skin));
        Form1->Edit[1]->setText("C  E  G  ");
        Form1->Edit[2]->setText("A  C  E  ");
        Form1->Edit[3]->setText("D  F# A  C  ");
        Form1->Show();
        Form1->run2->Click();
        Form1->KeyboardButton->Click();
        processEvents();
        std::string stem = std::string(dir) + "/";
        for (char ch : skin)
            stem += ch == ' ' ? '-' : ch;
        const std::pair<const char *, TForm *> windows[] = {{"main", Form1},
                                                            {"keyboard", PianoGraph},
                                                            {"generator", Generate},
                                                            {"player", midiplayer},
                                                            {"player2", zmidiplayer}};
        for (const auto &[name, form] : windows) {
            const QImage img = form->widget()->grab().toImage();
            ASSERT_FALSE(img.isNull()) << name;
            EXPECT_TRUE(img.save(QString::fromStdString(stem + "-" + name + ".png"))) << name;
        }
        EXPECT_GT(Generate->outlist->Count(), 3) << "the generator shows a list of rows";
        // The generator borrows the main window's input scale list; closing it gives it back.
        Generate->Close();
        processEvents();
        const QImage back = Form1->widget()->grab().toImage();
        EXPECT_TRUE(back.save(QString::fromStdString(stem + "-main-after-generator.png")));
    }
}

}  // namespace
