#pragma once
// What Player 1 shows of the notes it sounds on the keyboard and fretboard views. The player
// works the picture out during its step (flags, labels, bars) and only asks the view to
// repaint; the view's paint handler draws it. Fixed sizes: nothing is allocated while playing.
// Player 2 draws its keyboard picture into the same record, in its own colours.
#include "controls/Types.h"

#include <array>
#include <cstdint>
#include <string_view>

// A box label: at most two characters.
struct PictureLabel {
    std::array<char, 3> text{};
    uint8_t size = 0;
    std::string_view view() const { return {text.data(), size}; }
    void clear() { size = 0; text[0] = 0; }
    void set(std::string_view s);   // the first two characters of s
    void append(std::string_view s);  // appends, the result cut to two characters
    void setNumber(int n);            // n in decimal, cut to two characters
};

enum class PictureBar : uint8_t { None, White, Aqua };

struct PictureBox {
    int16_t x = 0, y = 0;  // the slot's box position (keyboard) or cell position (fretboard)
    int8_t pc = 0, slot = 0;
    bool small = false;    // the keyboard's leftmost F: a 3 x 5 box
    PictureBar bar = PictureBar::None;
    PictureLabel label;
};

// The keyboard: the key ground, black keys and one box per lit slot (12 classes x slots
// 3..6). Player 1 draws on gray with silver boxes, Player 2 on white with white boxes.
struct KeyboardPicture {
    bool active = false;  // drawn instead of the view's own chord until the view redraws
    TColor ground = clGray, boxColour = clSilver;
    uint8_t count = 0;
    std::array<PictureBox, 48> boxes{};
    void clear() { count = 0; }
    // A new picture in the given colours.
    void restart(TColor groundColour, TColor box)
    {
        count = 0;
        ground = groundColour;
        boxColour = box;
    }
    void add(const PictureBox &b) { if (count < boxes.size()) boxes[count++] = b; }
};

// The fretboard: neck, frets, inlays, strings and one box per lit cell (12 classes x 6 strings).
struct FretboardPicture {
    bool active = false;
    bool invertNeck = false, invertStrings = false;
    uint8_t count = 0;
    std::array<PictureBox, 72> boxes{};
    void clear() { count = 0; }
    void add(const PictureBox &b) { if (count < boxes.size()) boxes[count++] = b; }
};

// The steps both players' keyboard pictures share.
// The box name of pitch class pc: degrees in interval mode, else the chosen spelling.
std::string_view pictureClassName(int pc);
// Adds the box of slot s of pitch class pc; with bars, aqua when the slot is marked, else white.
void addKeyboardBox(KeyboardPicture &pic, int pc, int s, const PictureLabel &label, bool bars);
// Has the keyboard view paint its picture, unless the view is hidden.
void showKeyboardPicture();
