#pragma once
// Keys pressed on the X server itself, as a keyboard would (the server's test extension), through
// a connection of the test's own. Kept apart from Qt's headers: Xlib's names clash with Qt's.
#include <chrono>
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
    // How soon a held key starts repeating and how often it repeats then, in ms (put back as it
    // was when this goes): the tests need not hold a key for long to hear its repeats.
    void setRepeatRate(unsigned delay, unsigned interval);
    // The key of a Latin-1 character goes down or comes up.
    void key(char c, bool down);
    // The key of an X keysym (Escape is 0xff1b) goes down or comes up.
    void keysym(unsigned long sym, bool down);
    static constexpr unsigned long Escape = 0xff1b;
    // The X window that has the keyboard focus.
    uint64_t focus() const;
    // A top-level window of this connection, that is of another program than the one tested,
    // shown (made once; 0 when it could not be shown within 4 s).
    uint64_t otherWindow();
    // Gives the keyboard focus to the X window `w`.
    void focusOn(uint64_t w);
    // The key presses and releases that reached otherWindow() so far.
    int keysAtOtherWindow();

private:
    struct _XDisplay *dpy_ = nullptr;
    std::string why_;
    int repeatWas_ = -1;
    unsigned delayWas_ = 0, intervalWas_ = 0;
    bool rateSet_ = false;
    unsigned long other_ = 0;
    int otherKeys_ = 0;
    std::chrono::steady_clock::time_point last_;  // the last key event
};
