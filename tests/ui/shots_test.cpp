// Screenshots for people to look at: the main window, the keyboard view, the generator with
// a list of rows and both players, then the main window once the generator is closed, under the
// start skin and a light one. Written only when QV_SCREENSHOTS names a folder (outside the
// repository); otherwise skipped.
#include "ui/ui_support.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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
        // A drop-down of the main menu, a message box and, under the second skin, a window shown
        // for the first time after the skin changed.
        auto *bar = Form1->widget()->findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->actions().isEmpty());
        QMenu *menu = bar->actions().front()->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(Form1->widget()->mapToGlobal(QPoint(0, 0)));
        processEvents();
        EXPECT_TRUE(menu->grab().toImage().save(QString::fromStdString(stem + "-menu.png")));
        menu->hide();
        QMessageBox box(Form1->widget());
        box.setWindowTitle("Quorvantix");
        box.setText("The skin file could not be read.");
        box.show();
        processEvents();
        EXPECT_TRUE(box.grab().toImage().save(QString::fromStdString(stem + "-message.png")));
        box.hide();
        if (skin == "Air") {
            AboutBox->Show();
            processEvents();
            EXPECT_TRUE(AboutBox->widget()->grab().toImage().save(QString::fromStdString(stem + "-about.png")));
            AboutBox->Hide();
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
