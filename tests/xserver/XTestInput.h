#pragma once
// Keys and clicks made by the X server itself (its test extension), as a musician's hands make
// them: they reach whatever window or menu the server gives them to, grabs included. Apart from
// the program's headers, whose names clash with Xlib's.
namespace xtest {
// The display named by DISPLAY has the test extension (and the tests were built with it).
bool available();
// A press and release of the key with this X keysym (XK_Escape is 0xff1b); or each alone, for a
// key held while the program answers its press, as a hand holds it.
void key(unsigned long keysym);
void keydown(unsigned long keysym);
void keyup(unsigned long keysym);
constexpr unsigned long Escape = 0xff1b;
// A left click at this point of the screen.
void click(int x, int y);
}  // namespace xtest
