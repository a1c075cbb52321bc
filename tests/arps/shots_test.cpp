// Pictures of the arpeggiator windows in every skin, for looking at: written only when
// QV_SHOTS_DIR names a folder (outside the repository).
#include "ArpFixture.h"

#include "controls/Skins.h"

#include <QDir>
#include <QImage>

#include <filesystem>

TEST_F(ArpTest, WindowPicturesInEverySkin)
{
    const char *dir = std::getenv("QV_SHOTS_DIR");
    // The skip returns from the test, so an ordinary run loads no chords and writes no files.
    if (!dir)
        GTEST_SKIP() << "QV_SHOTS_DIR not set";
    QDir().mkpath(dir);
    load(ArpForm, {48, 52, 55, 60, 64, 67});
    load(ArpF3, {60, 64, 67});
    load(ArpF2, {55, 59, 62, 65});
    load(ArpForm2, {48, 55, 60, 64});
    load(ArpF32, {60, 63, 67});
    load(ArpF22, {50, 57, 62, 65, 69});
    for (int i = 1; i <= 6; ++i)
        arpwindow(i)->applylabcolours();
    TsSkinManager skins;
    skins.setSkinDirectory(std::string(QV_SOURCE_DIR) + "/Skins");
    // The empty name stands for the look without a skin; its pictures get "default" in their file
    // names.
    std::vector<std::string> names = {""};
    // Directory order is unspecified, which does no harm because each file name carries both the
    // window and the skin.
    for (const auto &e : std::filesystem::directory_iterator(std::string(QV_SOURCE_DIR) + "/Skins"))
        if (e.path().extension() == ".qss")
            names.push_back(e.path().stem().string());
    for (const std::string &skin : names) {
        skins.setSkinName(skin);
        // The empty name switches skinning off, so the first round shows the plain windows.
        skins.setActive(!skin.empty());
        for (TForm *f : {static_cast<TForm *>(ArpForm), static_cast<TForm *>(ArpF3),
                         static_cast<TForm *>(ArpF2), static_cast<TForm *>(syncarps),
                         static_cast<TForm *>(ArpForm2), static_cast<TForm *>(ArpF32),
                         static_cast<TForm *>(ArpF22), static_cast<TForm *>(syncarpsalt)}) {
            f->Show();
            // Showing a window only queues its layout and paint events; they have to run before
            // the picture is taken.
            processEvents();
            const QImage img = grabForm(*f);
            const std::string file = std::string(dir) + "/" + f->Name() + "-" +
                                     (skin.empty() ? "default" : skin) + ".png";
            EXPECT_TRUE(img.save(QString::fromStdString(file)));
            f->Hide();
        }
    }
    // Skinning is switched off again so that the last skin does not stay active after the loop.
    skins.setActive(false);
}
