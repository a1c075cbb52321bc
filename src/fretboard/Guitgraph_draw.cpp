// Drawing the neck and the chord, naming it, the mirrored layouts and the string tuning.
#include "fretboard/Guitgraph.h"

#include "generator/Unit2.h"
#include "keyboard/KbNaming.h"
#include "mainwindow/ChordLib.h"
#include "midi/layout.h"

namespace {
// Paints the neck and the chord in gmr2set, names the chord, and keeps cell positions and stored
// notes in step with the layout and tuning. Redraws go through loaddriv to drawBoard, which also
// sets the shown flags of the cells it paints. setformname reads those flags back, so it belongs
// after a redraw. The tuning and mirroring methods change fretpos and the note table in LayoutForm
// first and redraw last.
constexpr int BoardLeft = 25, BoardTop = 15, BoardRight = 628, BoardBottom = 135;
}  // namespace

void TGuitarGraph::FormPaint(TObject *)
{
    if (playerpic.active)
        drawplayerpic();
    else
        loaddriv(1);
}

void TGuitarGraph::loaddriv(int octave)
{
    // Drawing the chord ends the player picture, so later paints come back here until something
    // activates it again.
    playerpic.active = false;
    graphclick = false;
    if (octave == 0)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s)
                fretpos[pc]->shown[s] = false;
    drawBoard(octave);
}

void TGuitarGraph::drawBoard(int octave)
{
    TCanvas &c = board->Canvas();
    TBrush &brush = c.Brush();
    TPen &pen = c.Pen();
    const bool invNeck = InvertNeck->Checked();
    const bool invStrings = InvertStrings->Checked();

    // Neck and fret bars.
    pen.setWidth(1);
    pen.setColor(clBlack);
    brush.setStyle(bsSolid);
    brush.setColor(clBlack);
    c.Rectangle(BoardLeft, BoardTop, BoardRight, BoardBottom);
    brush.setColor(clSilver);
    pen.setColor(clSilver);
    // Gives 13 bars, from x = 25 to 625, the last one ending exactly at BoardRight.
    for (int x = 25; x <= 625; x += 50)
        c.Rectangle(x, BoardTop, x + 3, BoardBottom);

    drawInlays(c, invNeck, bsCross);
    drawStrings(c, invStrings);

    // Name boxes of the strings.
    pen.setWidth(1);
    pen.setColor(clBlack);
    brush.setColor(clBlack);
    // The boxes are blanked first, so a string whose open note is not in the chord does not keep
    // an old name.
    for (int k = 0; k < 6; ++k)
        c.Rectangle(3, 17 + 20 * k, 20, 33 + 20 * k);
    brush.setColor(clSilver);

    // The chord: every string's cell of each member.
    c.Font().setSize(7);
    c.Font().setColor(clBlack);
    const bool withOffset = octave != 3 && !letmode;
    for (int i = 1; i <= 12; ++i) {
        if (!pcHas(gmr2set, i))
            continue;
        const std::string name = fret::cellName(i, letmode, useflats, Generate->sharps);
        const int pc = fret::drawnClass(i, fileroot, withOffset);
        keyposrec &cells = *fretpos[pc];
        for (int s = 1; s <= 6; ++s) {
            // Drawing also updates the state: each member becomes shown on all six strings, which
            // mouse editing and setformname rely on.
            cells.shown[s] = true;
            const int x = cells.pos[s].x, y = cells.pos[s].y;
            pen.setColor(clSilver);
            c.Rectangle(x + 34, y + 17, x + 64, y + 33);
            c.TextOut(x + 48, y + 18, name);
            // An unmarked cell gets its bar in silver, which vanishes against the box.
            // FormMouseDown paints the same bar at the same offsets when it toggles a mark, so
            // both places must agree.
            pen.setColor(cells.marked[s] ? clBlue : clSilver);
            pen.setWidth(pen.Width() + 5);
            c.MoveTo(x + 40, y + 19);
            c.LineTo(x + 40, y + 31);
            pen.setColor(clSilver);
            pen.setWidth(1);
            if (x == fret::LastX) {
                // The open string's class also names the string.
                pen.setColor(clBlack);
                brush.setColor(clBlack);
                c.Rectangle(3, y + 17, 20, y + 33);
                brush.setColor(clSilver);
                c.TextOut(6, y + 18, name);
                pen.setColor(clSilver);
            }
        }
    }
}

void TGuitarGraph::drawInlays(TCanvas &c, bool invNeck, TBrushStyle cross)
{
    TBrush &brush = c.Brush();
    auto inlay = [&](int left, TBrushStyle style) {
        brush.setStyle(style);
        c.Rectangle(left, 35, left + 30, 115);
    };
    if (!invNeck) {
        for (int left : {135, 235, 335, 435})
            inlay(left, bsFDiagonal);
        // The two layouts mirror each other as 620 minus the left edge: 135 becomes 485 and 585
        // becomes 35.
        inlay(585, cross);
    } else {
        inlay(35, cross);
        for (int left : {185, 285, 385, 485})
            inlay(left, bsFDiagonal);
    }
    // The boxes drawn later need a solid fill, so the hatch style must not leak out of here.
    brush.setStyle(bsSolid);
}

void TGuitarGraph::drawStrings(TCanvas &c, bool invStrings)
{
    static constexpr int widths[6] = {1, 1, 2, 2, 3, 3};
    TPen &pen = c.Pen();
    for (int k = 0; k < 6; ++k) {
        pen.setWidth(invStrings ? widths[5 - k] : widths[k]);
        c.MoveTo(BoardLeft, 25 + 20 * k);
        c.LineTo(BoardRight, 25 + 20 * k);
    }
}

void TGuitarGraph::setformname(int)
{
    pcset set = 0;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            if (fretpos[pc]->shown[s])
                pcAdd(set, pc);
    // Naming a chord also overwrites the system clipboard with the chord's notes.
    clipboard().setAsText(chordnotestext(set, letmode, useflats, fileroot));
    const fret::ChordName n = fret::nameChord(set, libnum, letmode, useflats, fileroot);
    fnd = n.found;
    if (fnd)
        proconvch(n.rootCode);
    if (gmr2set != 0)
        Generate->sharps = fret::chooseSharps(gmr2set);
    setCaption(fnd ? n.caption : "Not Named");
}

// ------------------------------------------------------------------ layouts and tuning

void TGuitarGraph::normaltuning()
{
    for (int s = 1; s <= 6; ++s) {
        Edits[s]->setTop(14 + 20 * (s - 1));
        UpDowns[s]->setTop(14 + 20 * (s - 1));
        Edits[s]->setText(fret::stringName(s, 0, false));
        UpDowns[s]->setPosition(0);
        lastupdn[s] = 0;
    }
    // Standard tuning again in the note table.
    if (LayoutForm)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 1; s <= 6; ++s) {
                const int note = fret::standardNote(pc, s);
                LayoutForm->lonums[pc][s].note = static_cast<uint8_t>(note);
                // The octave is stored as a digit character counted from note 24: note 64 gives
                // (64 - 24) / 12 = 3, stored as '3'.
                LayoutForm->lonums[pc][s].octave = static_cast<char16_t>(u'0' + (note - 24) / 12);
            }
}

void TGuitarGraph::inverttuning()
{
    for (int s = 1; s <= 6; ++s) {
        // Only the rows of the controls flip: string 1 moves from 14 to 114. normaltuning puts
        // them back, so this has to run after it.
        Edits[s]->setTop(14 + 20 * (6 - s));
        UpDowns[s]->setTop(14 + 20 * (6 - s));
    }
}

void TGuitarGraph::InvertNeckClick(TObject *)
{
    // Starts from the normal layout each time, so mirrors do not pile up when a box is toggled.
    // The cost is that any retuning of the strings is lost.
    normaltuning();
    fret::normalposneck(fretpos);
    if (InvertNeck->Checked())
        fret::invertneckposneck(fretpos);
    if (InvertStrings->Checked()) {
        inverttuning();
        fret::invertstringsposneck(fretpos);
    }
    loaddriv(1);
}

void TGuitarGraph::posString(int s)
{
    fret::resetString(fretpos, s, InvertNeck->Checked(), InvertStrings->Checked());
}

void TGuitarGraph::UpDownChanging(int s, int p)
{
    const bool invNeck = InvertNeck->Checked();
    // Reads the string's cells as the previous tuning left them, so it must come before posString
    // and rotateString move them.
    const fret::RetuneChange ch = fret::retuneStep(fretpos, s, lastupdn[s], p, invNeck);
    if (ch.pc != 0) {
        voicecell &cell = LayoutForm->lonums[ch.pc][s];
        const int note = cell.note + ch.delta;
        // A result outside the MIDI range 0 to 127 leaves the stored note and octave unchanged.
        if (note >= 0 && note <= 127) {
            cell.note = static_cast<uint8_t>(note);
            cell.octave = static_cast<char16_t>(u'0' + (note - 24) / 12);
        }
    }
    Edits[s]->setText(fret::stringName(s, p, invNeck));
    posString(s);
    // The string was just reset, so p is applied as a whole offset and not added to the earlier
    // rotation.
    fret::rotateString(fretpos, s, p);
    loaddriv(0);
}
