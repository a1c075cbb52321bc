// A player's picture of the keys it sounds, painted in place of the view's own chord.
#include "keyboard/piangraph.h"

void TPianoGraph::drawplayerpic()
{
    TCanvas &c = kbbox->Canvas();
    TBrush &brush = c.Brush();
    TPen &pen = c.Pen();
    c.Font().setSize(6);
    c.Font().setColor(clBlack);  // dark text on the light boxes, whatever the skin
    pen.setColor(clBlack);
    pen.setWidth(1);
    brush.setStyle(bsSolid);
    brush.setColor(playerpic.ground);
    c.Rectangle(0, 0, 700, 110);
    drawKeyFrame(c);

    for (int i = 0; i < playerpic.count; ++i) {
        const PictureBox &b = playerpic.boxes[i];
        const std::string label(b.label.view());
        brush.setColor(playerpic.boxColour);
        if (b.small) {
            c.Rectangle(b.x, b.y, b.x + 3, b.y + 5);
            c.TextOut(b.x, b.y, label);
        } else {
            c.Rectangle(b.x, b.y, b.x + 17, b.y + 20);
            c.TextOut(b.x + 2, b.y + 5, label);
        }
        if (b.bar != PictureBar::None) {
            pen.setColor(b.bar == PictureBar::Aqua ? clAqua : clWhite);
            pen.setWidth(pen.Width() + 4);
            c.MoveTo(b.x, b.y);
            c.LineTo(b.x + 15, b.y);
            pen.setColor(clBlack);
            pen.setWidth(pen.Width() - 4);
        }
    }
}
