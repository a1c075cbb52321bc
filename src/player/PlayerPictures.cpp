// Showing what Player 1 sounds on the keyboard and fretboard views. Each operation works the
// picture out now, with its effects on the key records and chord sets, and only asks the view
// to repaint: the clock tick never paints.
#include "player/PlayerPictures.h"

#include "fretboard/Guitgraph.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <algorithm>

void PictureLabel::set(std::string_view s)
{
    clear();
    append(s);
}

void PictureLabel::append(std::string_view s)
{
    const size_t n = std::min<size_t>(s.size(), 2 - size);
    for (size_t i = 0; i < n; ++i)
        text[size++] = s[i];
    text[size] = 0;
}

void PictureLabel::setNumber(int n)
{
    // Channels are 0..16; the digits are written without a string.
    char digits[12];
    int len = 0;
    unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && len < 11);
    if (n < 0)
        digits[len++] = '-';
    std::reverse(digits, digits + len);
    set({digits, static_cast<size_t>(len)});
}

std::string_view pictureClassName(int pc)
{
    if (!letmode)
        return degnames[pc];
    return useflats ? flatnames[pc] : sharpnames[pc];
}

void addKeyboardBox(KeyboardPicture &pic, int pc, int s, const PictureLabel &label, bool bars)
{
    const keyposrec &key = *keypos[pc];
    PictureBox b;
    b.x = key.pos[s].x;
    b.y = key.pos[s].y;
    b.pc = static_cast<int8_t>(pc);
    b.slot = static_cast<int8_t>(s);
    b.small = b.x <= 10 || b.y <= 15;  // the leftmost F has no room for a full box
    b.label = label;
    if (bars)
        b.bar = key.marked[s] ? PictureBar::Aqua : PictureBar::White;
    pic.add(b);
}

namespace {
// The picture replaces the view's own until the view redraws; a hidden view shows its own
// drawing when it comes back, so the picture is dropped there.
template <typename View, typename Picture>
void showpicture(View &view, Picture &pic, TPaintBox *box)
{
    pic.active = view.Showing();
    if (pic.active)
        box->Invalidate();
}
}  // namespace

void showKeyboardPicture() { showpicture(*PianoGraph, PianoGraph->playerpic, PianoGraph->kbbox); }

void Tmidiplayer::piangraph()
{
    TPianoGraph &kb = *PianoGraph;
    KeyboardPicture &pic = kb.playerpic;
    // Paused, the stepping display below rebuilds the shown sets.
    if (playpause) {
        kb.pmr2set = 0;
        graphset = 0;
    }
    pic.restart(clGray, clSilver);
    if (playpause)
        for (int pc = 1; pc <= 12; ++pc)
            for (int s = 3; s <= 6; ++s)
                keypos[pc]->marked[s] = keypos[pc]->shown[s];
    PictureLabel label;
    if (repeatbool)
        tstchans = 0;
    const bool named = !kb.showchans->Checked() && !kb.showchans10->Checked();
    const bool stepshow = stepping && !jazzarp18;
    const bool allchans = playchanspin->Value() == 0;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s) {
            keyposrec &key = *keypos[pc];
            if (!key.shown[s])
                continue;
            if (!playpause)
                label.setNumber(LayoutForm->plonums[pc][s].chan);
            else if (!repeatbool)
                key.marked[s] = stpmove;
            if (stepshow) {
                // The channels of the chosen list's notes that sound this key at the last step.
                tstchans = 0;
                label.clear();
                const int note = LayoutForm->plonums[pc][s].note + kb.moct;
                for (midifpointer n = kb.chosenlist(); n && n->link; n = n->link) {
                    if (!n->midion)
                        continue;
                    const bool counts = allchans || chanHas(chanset, n->midichan);
                    if (counts && n->miditime == mtimercntbu && n->midinum == note &&
                        !chanHas(tstchans, n->midichan)) {
                        PictureLabel ch;
                        ch.setNumber(n->midichan);
                        label.append(ch.view());
                        tstchans |= chanset32{1} << n->midichan;
                    }
                    pcAdd(kb.pmr2set, n->midinote);
                    pcAdd(graphset, n->midinote);
                }
            }
            if (named)
                label.set(pictureClassName(pc));
            addKeyboardBox(pic, pc, s, label, stpmove);
        }
    stpmove = false;
    showKeyboardPicture();
}

void Tmidiplayer::piangraphrep()
{
    TPianoGraph &kb = *PianoGraph;
    KeyboardPicture &pic = kb.playerpic;
    pic.restart(clGray, clSilver);
    PictureLabel label;
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 3; s <= 6; ++s)
            if (keypos[pc]->shown[s]) {
                label.set(pictureClassName(pc));
                addKeyboardBox(pic, pc, s, label, stpmove);
            }
    stpmove = false;
    showKeyboardPicture();
}

void Tmidiplayer::gitgraph()
{
    TGuitarGraph &fb = *GuitarGraph;
    FretboardPicture &pic = fb.playerpic;
    pic.clear();
    pic.invertNeck = fb.InvertNeck->Checked();
    pic.invertStrings = fb.InvertStrings->Checked();
    for (int pc = 1; pc <= 12; ++pc)
        for (int s = 1; s <= 6; ++s) {
            const keyposrec &cell = *fretpos[pc];
            if (!cell.shown[s])
                continue;
            PictureBox b;
            b.x = cell.pos[s].x;
            b.y = cell.pos[s].y;
            b.pc = static_cast<int8_t>(pc);
            b.slot = static_cast<int8_t>(s);
            b.label.set(pictureClassName(pc));
            pic.add(b);
        }
    showpicture(fb, pic, fb.board);
}
