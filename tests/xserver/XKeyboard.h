#pragma once
// Keys pressed on the X server itself, as a keyboard would (the server's test extension), through
// a connection of the test's own. Kept apart from Qt's headers: Xlib's names clash with Qt's.
#include <cstdint>
#include <memory>
#include <string>

class XKeyboard {
public:
    // Connects to `display`; open() tells whether it could, and why not.
    explicit XKeyboard(const char *display);
    ~XKeyboard();
    XKeyboard(const XKeyboard &) = delete;
    XKeyboard &operator=(const XKeyboard &) = delete;
    bool open() const { return dpy_ != nullptr && why_.empty(); }
    const std::string &why() const { return why_; }

    // The server's auto-repeat for held keys, on or off (put back as it was when this goes).
    void setAutoRepeat(bool on);
    // The key of a Latin-1 character goes down or comes up.
    void key(char c, bool down);
    // The key of an X keysym (Escape is 0xff1b) goes down or comes up.
    void keysym(unsigned long sym, bool down);
    static constexpr unsigned long Escape = 0xff1b;
    // The X window that has the keyboard focus.
    uint64_t focus() const;

private:
    struct _XDisplay *dpy_ = nullptr;
    std::string why_;
    int repeatWas_ = -1;
};
