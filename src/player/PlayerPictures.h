#pragma once
// What Player 1 shows of the notes it sounds on the keyboard and fretboard views. The player
// works the picture out during its step (flags, labels, bars) and only asks the view to
// repaint; the view's paint handler draws it. Fixed sizes: nothing is allocated while playing.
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

// The keyboard: gray keys, black keys and one box per lit slot (12 classes x slots 3..6).
struct KeyboardPicture {
    bool active = false;  // drawn instead of the view's own chord until the view redraws
    uint8_t count = 0;
    std::array<PictureBox, 48> boxes{};
    void clear() { count = 0; }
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
