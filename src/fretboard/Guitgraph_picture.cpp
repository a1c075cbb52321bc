// Player 1's picture of the cells it sounds, painted in place of the view's own chord.
#include "fretboard/Guitgraph.h"

void TGuitarGraph::drawplayerpic()
{
    TCanvas &c = board->Canvas();
    TBrush &brush = c.Brush();
    TPen &pen = c.Pen();

    // Black neck, white frets, white hatched inlays.
    pen.setWidth(1);
    pen.setColor(clBlack);
    brush.setStyle(bsSolid);
    brush.setColor(clBlack);
    c.Rectangle(25, 15, 628, 135);
    for (int k = 0; k < 6; ++k)
        c.Rectangle(3, 17 + 20 * k, 20, 33 + 20 * k);  // the strings' name boxes, empty
    brush.setColor(clWhite);
    pen.setColor(clWhite);
    for (int x = 25; x <= 625; x += 50)
        c.Rectangle(x, 15, x + 3, 135);
    drawInlays(c, playerpic.invertNeck, bsDiagCross);
    drawStrings(c, playerpic.invertStrings);
    pen.setWidth(1);

    // The lit cells, on every string alike.
    c.Font().setSize(7);
    c.Font().setColor(clBlack);
    for (int i = 0; i < playerpic.count; ++i) {
        const PictureBox &b = playerpic.boxes[i];
        c.Rectangle(b.x + 34, b.y + 17, b.x + 64, b.y + 33);
        c.TextOut(b.x + 48, b.y + 18, std::string(b.label.view()));
    }
}
