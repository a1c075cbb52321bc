// The slot rows of the Player 1 window and the Export Record window: nothing covers anything
// at the start size, no caption is clipped, and each renders in every skin (screenshots go to
// $QV_SCREENSHOTS when it is set).
#include "SlotFixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>

namespace {

// Checks the layout of the slot controls as data: one helper gathers them into a list, and the
// geometry and caption tests walk that list. A control added to the window is covered by both only
// once it is in the list. The skin test doesn't use the list; it sets up a busy window and grabs
// whole forms.
class SlotWindow : public SlotTest {
protected:
    // The slot controls this window gained, with their captions.
    std::vector<TControl *> slotcontrols()
    {
        std::vector<TControl *> v;
        for (int i = 1; i <= 16; ++i) {
            v.push_back(mp->storebuts[i]);
            v.push_back(mp->playbuts[i]);
        }
        // The second row is indexed 18 to 33, so index 17 belongs to neither row.
        for (int i = 18; i <= 33; ++i) {
            v.push_back(mp->bankstorebuts[i]);
            v.push_back(mp->bankplaybuts[i]);
        }
        for (TControl *c : std::initializer_list<TControl *>{
                 mp->butturn, mp->butturn2, mp->LinearStore, mp->StopStoring, mp->stopstoreplay, mp->resetplay,
                 mp->clip, mp->cliplength, mp->Playfile, mp->Stop, mp->Label3, mp->Label4, mp->Label14, mp->Label15})
            v.push_back(c);
        return v;
    }
};

TEST_F(SlotWindow, SlotControlsCoverNothingAndFitTheWindow)
{
    const QRect client(0, 0, mp->ClientWidth(), mp->ClientHeight());
    // The widest texts the labels take.
    mp->Label3->setCaption("Store56");
    mp->Label4->setCaption("Play56");
    mp->Label14->setCaption("Store76");
    mp->Label15->setCaption("Play76");
    const auto mine = slotcontrols();
    std::vector<QWidget *> others;
    // Direct children only, because their geometry() shares the client coordinates of Left and
    // Top. The slot controls are among them, so they are also tested against each other.
    for (QWidget *w : mp->clientWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            others.push_back(w);
    for (TControl *c : mine) {
        const QRect r(c->Left(), c->Top(), c->Width(), c->Height());
        EXPECT_TRUE(client.contains(r)) << c->Name();
        for (QWidget *w : others) {
            // A hidden control must still fit the window, but may share its place with another.
            if (w == c->widget() || !c->Visible())
                continue;
            // Touching edges pass: a control at 10 with width 20 covers 10 to 29, so a neighbour
            // starting at 30 does not intersect it.
            EXPECT_FALSE(r.intersects(w->geometry()))
                << c->Name() << " covers " << w->objectName().toStdString();
        }
    }
}

TEST_F(SlotWindow, CaptionsAreNotClipped)
{
    mp->butturnClick(nullptr);  // the widest captions: 41..56
    mp->butturn2Click(nullptr);
    for (TControl *c : slotcontrols()) {
        const std::string cap = c->Caption();
        if (cap.empty())
            continue;
        const QFontMetrics fm(c->widget()->font());
        // Space the caption can't use is taken off: at width 60 a check box leaves 40, a label 60
        // and any other control 56.
        const int room = dynamic_cast<TCheckBox *>(c) ? c->Width() - 20 : dynamic_cast<TLabel *>(c) ? c->Width() : c->Width() - 4;
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(cap)), room) << c->Name() << " \"" << cap << "\"";
    }
}

TEST_F(SlotWindow, RendersInEverySkin)
{
    const char *dirEnv = std::getenv("QV_SCREENSHOTS");
    const QString dir = dirEnv ? QString(dirEnv) : QString();
    // The skin settings live on Form1, outside this window, so they are kept and put back at the
    // end. The checks between are EXPECTs, which let a failing run still reach the restore.
    const std::string oldDir = Form1->sSkinManager1->SkinDirectory();
    const std::string oldName = Form1->sSkinManager1->SkinName();
    Form1->sSkinManager1->setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    putslot(2, {{1, 60, true}}, 24);
    mp->playbuts[2]->Click();
    mp->Timer1->setEnabled(false);
    mp->storebuts[3]->Font().setStyle(TFontStyles{fsItalic});
    for (const char *skin : {"Fluent Night", "Air", "DeepPurple", "Emerald", "Material Dark"}) {
        Form1->sSkinManager1->setSkinName(skin);
        EXPECT_TRUE(Form1->sSkinManager1->SkinLoaded()) << skin;
        for (TForm *f : {static_cast<TForm *>(mp), static_cast<TForm *>(miditextform)}) {
            const QImage img = grabForm(*f);
            EXPECT_EQ(img.width(), f->widget()->width());
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                // For example, player1-Fluent_Night.png.
                img.save(dir + "/" + QString::fromStdString(f == mp ? "player1" : "exportrecord") + "-" +
                         QString(skin).replace(' ', '_') + ".png");
            }
        }
    }
    Form1->sSkinManager1->setSkinDirectory(oldDir);
    Form1->sSkinManager1->setSkinName(oldName);
}

}  // namespace

namespace {

// The copy menu ("Copy Chan", "Paste Chan", ... "Undo") belongs to every store button of both
// rows, not only to the first.
TEST_F(SlotTest, EveryStoreButtonCarriesTheCopyMenu)
{
    // Must stop here on null: buttons without a menu would otherwise equal the null copyPopup and
    // pass.
    ASSERT_NE(mp->copyPopup, nullptr);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(mp->storebuts[i]->PopupMenu(), mp->copyPopup) << "store " << i;
    for (int i = 18; i <= 33; ++i)
        EXPECT_EQ(mp->bankstorebuts[i]->PopupMenu(), mp->copyPopup) << "store " << i;
    EXPECT_EQ(mp->playbuts[1]->PopupMenu(), nullptr) << "the play buttons have none";
}

}  // namespace
