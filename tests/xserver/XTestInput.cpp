/*
 * Makes keys and clicks at the X server through one shared connection, which available() must have
 * found usable first. Events are flushed but not awaited, so a call may return before the server
 * handles them.
 */
#include "xserver/XTestInput.h"

#ifdef QV_WITH_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
Display *display()
{
    // Opened at the first call, from DISPLAY as it is then; a failed open is kept too, as null.
    static Display *d = XOpenDisplay(nullptr);
    return d;
}
}  // namespace

bool xtest::available()
{
    int ev = 0, er = 0, maj = 0, min = 0;
    return display() && XTestQueryExtension(display(), &ev, &er, &maj, &min);
}

void xtest::key(unsigned long keysym)
{
    Display *d = display();
    const KeyCode c = XKeysymToKeycode(d, KeySym(keysym));
    XTestFakeKeyEvent(d, c, True, CurrentTime);
    XTestFakeKeyEvent(d, c, False, CurrentTime);
    XFlush(d);
}

void xtest::keydown(unsigned long keysym)
{
    Display *d = display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, KeySym(keysym)), True, CurrentTime);
    XFlush(d);
}

void xtest::keyup(unsigned long keysym)
{
    Display *d = display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, KeySym(keysym)), False, CurrentTime);
    XFlush(d);
}

void xtest::click(int x, int y)
{
    Display *d = display();
    // The pointer moves first, since button events land where it is; -1 means its current screen.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}
#else
bool xtest::available() { return false; }
void xtest::key(unsigned long) {}
void xtest::keydown(unsigned long) {}
void xtest::keyup(unsigned long) {}
void xtest::click(int, int) {}
#endif
