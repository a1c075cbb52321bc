// The Mix window and the two slicers as a user sees them: captions fit, nothing leaves the
// window at its start size, and screenshots in dark and light skins into QV_SCREENSHOTS (or
// /tmp/shots/editors).
#include "player/PlayerFixture.h"

#include "controls/Forms.h"
#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <cstdlib>
#include <functional>

namespace {
QString shotDir()
{
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so
    // asking for the path again before a later screenshot does no harm.
    const char *env = std::getenv("QV_SCREENSHOTS");
    const QString dir = env ? QString(env) : QString("/tmp/shots/editors");
    QDir().mkpath(dir);
    return dir;
}

class EditorWindows : public PlayerTest {
protected:
    // Every visible child of the window shows its whole caption and lies inside the window.
    static void checkLayout(TForm &f)
    {
        // A child's Left and Top count from its parent, so each level is compared with the w and h
        // of its direct parent; at the top that is the form's client area. A control at Left 10
        // with Width 50 in a parent 55 wide fails, as 60 > 55. The lambda is held in a
        // std::function so that it can call itself by name.
        std::function<void(TControl &, int, int, int, int)> walk = [&](TControl &c, int x0, int y0, int w, int h) {
            for (TControl *k : c.Controls()) {
                // Skipping a hidden control skips its whole subtree too, so the children of a
                // hidden panel are not checked.
                if (!k->Visible())
                    continue;
                EXPECT_GE(k->Left(), 0) << k->Name();
                EXPECT_LE(k->Left() + k->Width(), w) << k->Name() << " in " << f.Caption();
                EXPECT_LE(k->Top() + k->Height(), h) << k->Name() << " in " << f.Caption();
                // Group boxes are excused from the caption width only; their bounds are checked
                // and their children walked like the rest.
                if (!k->Caption().empty() && !dynamic_cast<TGroupBox *>(k))
                    EXPECT_GE(k->Width(), k->CaptionFitWidth()) << k->Name() << " \"" << k->Caption() << "\"";
                walk(*k, x0 + k->Left(), y0 + k->Top(), k->Width(), k->Height());
            }
        };
        walk(f, 0, 0, f.ClientWidth(), f.ClientHeight());
    }
    void fillMix()
    {
        midifpointer l = mp->mf12st;
        for (int c : {1, 2, 3, 5, 8, 11})
            add(l, c, 60 + c, true, c);
        mainst = l;
        mainloop = 16;
        voiceinfo->voiceinfookClick(nullptr);
        voiceinfo->mainClick(3);
        voiceinfo->mainClick(8);
        voiceinfo->acc2Click(4);
        voiceinfo->acc2Click(6);
        voiceinfo->acc2Click(6);
        // This style is written straight into the row, not through a click, so paint() comes after
        // it.
        voiceinfo->m.row(mix::mainrow).style[5] = mix::underline;
        voiceinfo->paint();
    }
};
}  // namespace

TEST_F(EditorWindows, LayoutAtStartSize)
{
    fillMix();
    mp->msustain = true;
    for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
        f->StayAtLp->setChecked(true);
        f->StayAtLpMouseUp(f->StayAtLp, mbRight, {}, 0, 0);
        checkLayout(*f);
    }
    checkLayout(*voiceinfo);
}

TEST_F(EditorWindows, ScreenshotsInDarkAndLightSkins)
{
    fillMix();
    mp->msustain = mp->ntrlon = true;
    for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)}) {
        f->StayAtLp->setChecked(true);
        f->StayAtLpMouseUp(f->StayAtLp, mbRight, {}, 0, 0);
        f->lMouseUp(f->llabs[3], mbLeft, {}, 0, 0);
        f->directionClick(slice::Dir::bounce);
        f->atloopSpin->setValue(3);
    }
    // The skin manager belongs to Form1 and outlasts this test, so directory and name are kept
    // here and put back at the end. The checks in between are EXPECT, not ASSERT, since a failing
    // ASSERT would return before the restore.
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory((QString(QV_SOURCE_DIR) + "/Skins/").toStdString());
    // A dark and a light skin each run; QV_ALL_SKINS=1 takes every skin of the folder.
    QStringList skins{"Fluent Night", "Air", "Material Dark", "XPLuna"};
    // Only the variable's presence counts, so an empty value or 0 also selects the whole folder.
    if (qEnvironmentVariableIsSet("QV_ALL_SKINS")) {
        skins.clear();
        for (const QFileInfo &f : QDir(QString(QV_SOURCE_DIR) + "/Skins/").entryInfoList({"*.qss"}, QDir::Files, QDir::Name))
            skins << f.completeBaseName();
    }
    for (const QString &skinname : skins) {
        const std::string skin = skinname.toStdString();
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        // The tag goes into the file names: "Fluent Night" gives mix_Fluent_Night.png.
        const QString tag = QString(skinname).replace(' ', '_');
        const std::pair<TForm *, const char *> windows[] = {{voiceinfo, "mix"}, {Form4, "accslice"}, {Form5, "acc2slice"}};
        for (auto [form, name] : windows) {
            form->Show();
            EXPECT_TRUE(grabForm(*form).save(shotDir() + "/" + name + "_" + tag + ".png")) << skin;
            form->Hide();
        }
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}
