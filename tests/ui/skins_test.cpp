// Under every skin sheet in Skins/: text the program draws in lists and grids stands out from
// what lies under it, unticked check marks can be seen, disabled menu items look disabled.
#include "ui/ui_support.h"

#include "controls/Graphics.h"
#include "controls/Grids.h"
#include "controls/StdCtrls.h"

#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

// The strongest contrast any pixel of `area` has against `back`.
double strongest(const QImage &img, const QRect &area, const QColor &back)
{
    double best = 1.0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, contrastRatio(img.pixelColor(x, y), back));
    return best;
}

// The pixel of `area` that stands out most from `back`.
QColor strongestPixel(const QImage &img, const QRect &area, const QColor &back)
{
    double best = 0;
    QColor out = back;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (const double c = contrastRatio(img.pixelColor(x, y), back); c > best) {
                best = c;
                out = img.pixelColor(x, y);
            }
    return out;
}

class Skins : public ProgramTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(ui::useSkin(GetParam())) << GetParam();
        form = std::make_unique<TForm>(nullptr, "lookProbe");
        form->setBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        form.reset();
        ProgramTest::TearDown();
    }
    QImage grab()
    {
        form->Show();
        processEvents();
        return form->widget()->grab().toImage();
    }
    std::unique_ptr<TForm> form;
};

// Rows drawn in the colours a dark skin's list uses (white) and a light skin's (black), and in
// two note colours: every row must show its text, whatever the skin draws under it.
TEST_P(Skins, ListAndGridTextStandsOut)
{
    const TColor inks[] = {clWhite, clBlack, clNavy, clYellow};
    auto *list = new TListBox(form.get(), "rows");
    list->setStyle(lbOwnerDrawVariable);
    list->setItemHeight(17);
    list->Font().setStyle({fsBold});
    list->setBounds(0, 0, 200, 100);
    for (int i = 0; i < 4; ++i)
        list->Items().Add("A  C# E  - A  M");
    list->OnDrawItem = [&](TControl *, int i, TRect r, TCanvas &cv) {
        cv.FillRect(r);
        cv.Font().setColor(inks[i]);
        cv.TextOut(r.Left + 2, r.Top + 1, "A  C# E  - A  M");
    };
    auto *grid = new TStringGrid(form.get(), "cells");
    grid->setBounds(210, 0, 180, 100);
    grid->setColCount(2);
    grid->setRowCount(3);
    grid->setCells(1, 1, "C  E  G");
    grid->setCells(1, 2, "Am7");
    grid->setCells(0, 1, "1");
    const QImage img = grab();
    for (int i = 0; i < 4; ++i) {
        const TRect r = list->ItemRect(i);
        const QPoint at = list->widget()->mapTo(form->widget(), QPoint(r.Left, r.Top));
        // The text and the row right of it, inside the list's frame.
        const QRect area(at.x() + 2, at.y() + 1, 120, r.Height() - 2);
        const QColor back = img.pixelColor(at.x() + 170, area.center().y());
        EXPECT_GE(strongest(img, area, back), 3.0) << "list row " << i << " under " << GetParam();
    }
    const QRect gridArea(grid->widget()->mapTo(form->widget(), QPoint(0, 0)), grid->widget()->size());
    for (int row = 1; row <= 2; ++row) {
        const QRect cell(gridArea.left() + grid->ColWidths(0) + 1, gridArea.top() + row * (grid->DefaultRowHeight() + 1),
                         grid->ColWidths(1), grid->DefaultRowHeight());
        const QColor back = img.pixelColor(cell.right() - 2, cell.center().y());
        EXPECT_GE(strongest(img, cell, back), 3.0) << "grid row " << row << " under " << GetParam();
    }
}

TEST_P(Skins, UntickedCheckMarksCanBeSeen)
{
    auto *box = new TCheckBox(form.get(), "box");
    box->setCaption("Highlight Notes");
    box->setBounds(10, 10, 150, 20);
    auto *radio = new TRadioButton(form.get(), "radio");
    radio->setCaption("Main");
    radio->setBounds(10, 40, 150, 20);
    const QImage img = grab();
    const QColor back = img.pixelColor(5, 5);
    for (auto [w, element] : {std::pair<QWidget *, QStyle::SubElement>{box->widget(), QStyle::SE_CheckBoxIndicator},
                              {radio->widget(), QStyle::SE_RadioButtonIndicator}}) {
        QStyleOptionButton opt;
        opt.initFrom(w);
        QRect ind = w->style()->subElementRect(element, &opt, w);
        ind.translate(w->mapTo(form->widget(), QPoint(0, 0)));
        EXPECT_GE(strongest(img, ind, back), 3.0) << w->objectName().toStdString() << " under " << GetParam();
    }
}

TEST_P(Skins, DisabledMenuItemsLookDisabled)
{
    QMenu menu;
    menu.addAction("Keyboard Voicings Played");
    menu.addAction("Keyboard Voicings Played")->setEnabled(false);
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage img = menu.grab().toImage();
    const QList<QAction *> acts = menu.actions();
    const QRect on = menu.actionGeometry(acts[0]), off = menu.actionGeometry(acts[1]);
    const QColor back = img.pixelColor(on.right() - 2, on.center().y());
    const QColor inkOn = strongestPixel(img, on, back), inkOff = strongestPixel(img, off, back);
    EXPECT_GE(contrastRatio(inkOn, back), 3.0) << GetParam();
    // The disabled text is clearly weaker than the enabled one, and still there.
    EXPECT_GE(contrastRatio(inkOn, inkOff), 1.5) << GetParam();
    EXPECT_GE(contrastRatio(inkOff, back), 1.3) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(EverySkin, Skins, ::testing::ValuesIn(ui::allSkins()), ui::skinTestName);

}  // namespace
