// Text drawn in fixed state colours, as the X server shows it under every skin of the skin menu:
// the Acc section slicer's "Section" label and its section, length and direction labels, the
// note names of a Variance list made under the dark start skin, and the Mix window's channel
// chips. Each must stand out from what the screen shows right around it. Needs an X display
// named by QV_TEST_DISPLAY (scripts/test starts a private Xvfb); skipped without one.
#include "OnDisplay.h"

#include "common/TextInk.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "controls/Graphics.h"
#include "editors/Slicers.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/ChordLib.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/MainInputs.h"
#include "shared/Shared.h"

#include <QAbstractItemView>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The contrast of the text in `area` of the screen.
double textContrast(const QImage &screen, const QRect &area)
{
    return textInk(screen, area).contrast;
}

// The screen now; with QV_SHOT_DIR set, window w as the screen shows it is kept there as
// <what>-<skin>.png.
QImage screenWith(TForm &w, const std::string &what, const std::string &skin)
{
    const QImage screen = screenNow();
    if (const char *dir = std::getenv("QV_SHOT_DIR")) {
        std::string name = what + "-";
        for (char ch : skin)
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
        screen.copy(w.widget()->frameGeometry()).save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
    }
    return screen;
}

// Each skin of the skin menu in turn, by its caption (traced): `before` runs ahead of the skin's
// choice, `check` after it.
void eachSkin(const std::function<void()> &before, const std::function<void(const std::string &)> &check)
{
    for (int i = 0; i < skinItemCount; ++i) {
        const std::string skin = skinItems()[size_t(i)].caption;
        SCOPED_TRACE(skin);
        before();
        Form1->skinItemClick(i);
        check(skin);
    }
}

// Text that reads (the usual bar for small text): a skin's own text on its ground lies far above
// it; black on a near-black chip or lime on a light ground (about 1.3) and white note names
// lightened only as far as a contrast of 3 on a white list lie below.
constexpr double readable = 4.5;

class StateLabels : public OnDisplayTest {
protected:
    void TearDown() override
    {
        if (dlg) {
            Form4->Close();
            Varianceform->Hide();
            Form1->skinItemClick(skinIndex("Fluent Night"));
        }
        OnDisplayTest::TearDown();
    }
};

}  // namespace

// The slicer before slicing ("Section" in the label colour) and while slicing ("Section" lime,
// the section labels, a direction lime and the others in the label colour).
TEST_F(StateLabels, SectionSlicerLabelsReadInEverySkin)
{
    eachSkin(backToStartState, [&](const std::string &skin) {
        TForm4 &s = *Form4;
        s.init();
        s.Show();
        for (const bool slicing : {false, true}) {
            SCOPED_TRACE(slicing ? "slicing" : "not slicing");
            if (slicing) {
                s.StayAtLp->setChecked(true);
                s.StayAtLpMouseUp(s.StayAtLp, mbRight, {}, 4, 4);
                ASSERT_TRUE(s.st.stayslice);
            }
            std::vector<TLabel *> labels{s.loopLabe};
            for (int k = 1; k <= 16; ++k)
                labels.push_back(s.llabs[k]);
            for (int k = 0; k <= 5; ++k)
                labels.push_back(s.lengths[k]);
            for (int k = 1; k <= 4; ++k)
                labels.push_back(s.dirs[k]);
            auto faults = [&] {
                const QImage screen = screenWith(s, slicing ? "slicer-slicing" : "slicer", skin);
                std::string f;
                for (TLabel *l : labels)
                    if (l->Showing()) {
                        const QRect r(l->widget()->mapToGlobal(QPoint(0, 0)), l->widget()->size());
                        if (const double c = textContrast(screen, r); c < readable)
                            f += "\"" + l->Caption() + "\" contrast " + std::to_string(c) + "\n";
                    }
                return f;
            };
            EXPECT_EQ(onceShown(faults), "");
        }
        s.Close();
    });
}

// A Variance list made under the dark start skin, then the skin changed with the list open: the
// note names of every row read on the list's ground.
TEST_F(StateLabels, VarianceNoteNamesReadAfterASkinChange)
{
    Form1->skinItemClick(skinIndex("Fluent Night"));
    // C E G on the keyboard, C major as the input scale (pitch classes counted from D = 1).
    auto pcs = [](std::initializer_list<int> l) {
        pcset s = 0;
        for (int p : l)
            s = pcset(s | 1u << p);
        return s;
    };
    fillNameTables();
    loaddefault();
    const bool filterOff = Form1->FilterOff->Checked(), allcomb = Form1->allcomb;
    Form1->FilterOff->setChecked(true);  // library chords, not only those of the main list
    Form1->allcomb = false;
    Form1->KeyboardButton->Click();
    PianoGraph->N11->Click();
    graphset = pcs({11, 3, 6});
    // Made again for C E G inside C major (the keyboard's command takes the whole library and the
    // keyboard's own chord): every note of every row in the in-scale colour.
    inscale = extscale = pcs({1, 3, 4, 6, 8, 10, 11});
    TVarianceform &v = *Varianceform;
    v.findext(1, true);
    ASSERT_TRUE(v.Showing());
    ASSERT_GT(v.list->Count(), 2);
    eachSkin([] {}, [&](const std::string &skin) {
        v.Show();
        v.list->Invalidate();
        auto faults = [&] {
            const QImage screen = screenWith(v, "variance", skin);
            std::string f;
            QWidget *rows = static_cast<QAbstractItemView *>(v.list->widget())->viewport();
            for (int row = 0; row < std::min(v.list->Count(), 6); ++row) {
                if (row == v.list->ItemIndex())  // drawn on the selection colour
                    continue;
                // The note cells of a row: the text left of its "-", character c drawn at 10 c.
                const std::string text = v.list->Items().Strings(row);
                const size_t dash = text.find('-');
                const int cells = int(dash == std::string::npos ? text.size() : dash);
                const TRect ir = v.list->ItemRect(row);
                const QRect r(rows->mapToGlobal(QPoint(ir.Left + 9, ir.Top)), QSize(10 * cells, ir.Height()));
                if (const double c = textContrast(screen, r); c < readable)
                    f += "row " + std::to_string(row + 1) + " \"" + text.substr(0, size_t(cells)) + "\" contrast " + std::to_string(c) + "\n";
            }
            // The list's ground below its rows is the rows' ground.
            const TRect last = v.list->ItemRect(v.list->Count() - 1);
            const QRgb rowGround = screen.pixel(rows->mapToGlobal(QPoint(last.Right - 4, last.Top + 1)));
            const QRgb below = screen.pixel(rows->mapToGlobal(QPoint(last.Right - 4, rows->height() - 4)));
            if (last.Bottom < rows->height() - 8 && rowGround != below)
                f += "list ground " + QColor(below).name().toStdString() + " under rows on " +
                     QColor(rowGround).name().toStdString() + "\n";
            return f;
        };
        EXPECT_EQ(onceShown(faults), "");
    });
    Form1->FilterOff->setChecked(filterOff);
    Form1->allcomb = allcomb;
}

// The Mix window's channel chips, one of each state, under every skin: the screen shows each
// chip's ground in its state's colour and its number black on yellow, white on blue and gray.
TEST_F(StateLabels, MixChipNumbersKeepTheirStatesColourInEverySkin)
{
    Tvoiceinfo &v = *voiceinfo;
    v.Show();
    v.mainClick(1);  // yellow
    v.mainClick(3);
    v.mainClick(3);  // blue; 2 stays gray
    eachSkin([] {}, [&](const std::string &skin) {
        v.Show();
        auto faults = [&] {
            const QImage screen = screenWith(v, "mix", skin);
            std::string f;
            for (int c = 1; c <= 3; ++c) {
                const TLabel *l = v.main[c];
                const mix::Colour s = v.m.row(mix::mainrow).colour[c];
                const QRgb ground = s == mix::Colour::yellow ? 0xffff00 : s == mix::Colour::blue ? 0x0000ff : 0x808080;
                const QRgb ink = s == mix::Colour::yellow ? 0x000000 : 0xffffff;
                const TextInk t = textInk(screen, QRect(l->widget()->mapToGlobal(QPoint(0, 0)), l->widget()->size()));
                if (t.ground != ground || t.ink != ink)
                    f += "chip " + std::to_string(c) + ": " + QColor(t.ink).name().toStdString() + " on " +
                         QColor(t.ground).name().toStdString() + "\n";
            }
            return f;
        };
        EXPECT_EQ(onceShown(faults), "");
    });
    v.Close();
}
