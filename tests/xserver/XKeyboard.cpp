/*
 * Sends key events to the X server over a private connection and puts the server's repeat settings
 * back at the end. The constructor opens the connection and the other methods use it unchecked, so
 * open() must be true before they are called. Key, focus and repeat requests end in XSync, so the
 * server has processed them when the call returns. Without QV_WITH_XTEST the connection stays null
 * and open() is false.
 */
#include "XKeyboard.h"

#ifdef QV_WITH_XTEST
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>
#endif

XKeyboard::XKeyboard(const char *display)
{
#ifdef QV_WITH_XTEST
    dpy_ = XOpenDisplay(display);
    if (!dpy_) {
        why_ = std::string("cannot open display ") + (display ? display : "");
        return;
    }
    int ev, err, major, minor;
    // The connection stays open here, but a non-empty why_ makes open() false; the destructor
    // still closes it.
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
        why_ = "the X server has no test extension";
#else
    (void)display;
    why_ = "built without the X test extension library (libxtst)";
#endif
}

XKeyboard::~XKeyboard()
{
#ifdef QV_WITH_XTEST
    if (!dpy_)
        return;
    if (other_)
        XDestroyWindow(dpy_, other_);
    if (rateSet_)
        XkbSetAutoRepeatRate(dpy_, XkbUseCoreKbd, delayWas_, intervalWas_);
    // Still -1 when setAutoRepeat was never called: the server's setting is then left alone.
    if (repeatWas_ == 0)
        XAutoRepeatOff(dpy_);
    else if (repeatWas_ == 1)
        XAutoRepeatOn(dpy_);
    XCloseDisplay(dpy_);
#endif
}

void XKeyboard::setAutoRepeat(bool on)
{
#ifdef QV_WITH_XTEST
    // Read at the first call only: a later one would take the test's own setting for the one to
    // restore.
    if (repeatWas_ < 0) {
        XKeyboardState s;
        XGetKeyboardControl(dpy_, &s);
        repeatWas_ = s.global_auto_repeat == AutoRepeatModeOn ? 1 : 0;
    }
    if (on)
        XAutoRepeatOn(dpy_);
    else
        XAutoRepeatOff(dpy_);
    XSync(dpy_, False);
#else
    (void)on;
#endif
}

void XKeyboard::setRepeatRate(unsigned delay, unsigned interval)
{
#ifdef QV_WITH_XTEST
    if (!rateSet_)
        rateSet_ = XkbGetAutoRepeatRate(dpy_, XkbUseCoreKbd, &delayWas_, &intervalWas_);
    XkbSetAutoRepeatRate(dpy_, XkbUseCoreKbd, delay, interval);
    XSync(dpy_, False);
#else
    (void)delay;
    (void)interval;
#endif
}

// Latin-1 keysyms equal the character codes; the cast keeps codes above 127 from turning negative.
void XKeyboard::key(char c, bool down) { keysym(static_cast<unsigned char>(c), down); }

void XKeyboard::keysym(unsigned long sym, bool down)
{
#ifdef QV_WITH_XTEST
    // No two key events in one millisecond of the server's: a release and a press of a key at the
    // same time are what the server's own repeat makes, and the program rightly takes them so.
    const auto gap = std::chrono::milliseconds(3);
    // With 1 ms gone since the last event, this sleeps the remaining 2.
    if (const auto since = std::chrono::steady_clock::now() - last_; since < gap)
        std::this_thread::sleep_for(gap - since);
    last_ = std::chrono::steady_clock::now();
    const KeyCode code = XKeysymToKeycode(dpy_, KeySym(sym));
    XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
    XSync(dpy_, False);
#else
    (void)sym;
    (void)down;
#endif
}

uint64_t XKeyboard::focus() const
{
#ifdef QV_WITH_XTEST
    Window w = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &w, &revert);
    return w;
#else
    return 0;
#endif
}

uint64_t XKeyboard::otherWindow()
{
#ifdef QV_WITH_XTEST
    if (other_)
        return other_;
    const int screen = DefaultScreen(dpy_);
    other_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 1300, 900, 200, 150, 0,
                                 BlackPixel(dpy_, screen), WhitePixel(dpy_, screen));
    // Selected before mapping, or the MapNotify awaited below could be missed.
    XSelectInput(dpy_, other_, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
    XMapRaised(dpy_, other_);
    XSync(dpy_, False);
    // Shown once the server says so (a bound only).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    XEvent ev;
    while (!XCheckTypedWindowEvent(dpy_, other_, MapNotify, &ev)) {
        if (std::chrono::steady_clock::now() > until) {
            XDestroyWindow(dpy_, other_);
            // Zero lets a later call try again and keeps the destructor from destroying the window
            // twice.
            other_ = 0;
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return other_;
#else
    return 0;
#endif
}

void XKeyboard::focusOn(uint64_t w)
{
#ifdef QV_WITH_XTEST
    XSetInputFocus(dpy_, Window(w), RevertToParent, CurrentTime);
    XSync(dpy_, False);
#else
    (void)w;
#endif
}

int XKeyboard::keysAtOtherWindow()
{
#ifdef QV_WITH_XTEST
    XEvent ev;
    // Takes matching events off the queue without blocking, so none is counted twice and the total
    // grows over calls.
    while (other_ && XCheckWindowEvent(dpy_, other_, KeyPressMask | KeyReleaseMask, &ev))
        ++otherKeys_;
#endif
    return otherKeys_;
}
