#include "XKeyboard.h"

#ifdef QV_WITH_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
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

void XKeyboard::key(char c, bool down) { keysym(static_cast<unsigned char>(c), down); }

void XKeyboard::keysym(unsigned long sym, bool down)
{
#ifdef QV_WITH_XTEST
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
