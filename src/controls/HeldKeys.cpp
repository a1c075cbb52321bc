// A key held down on an X server. Left alone, the server repeats it as a release and a press per
// repeat, both with the same time; Qt marks the pair as a repeat only when the press already waits
// in its queue as it handles the release, which it often does not (the busier the program, the
// less), and an unmarked release ends the note a held key plays. So the server is asked to repeat
// a held key as presses alone (XKB's detectable auto-repeat) and to send the one release when the
// key comes up. A server that cannot is asked, at each release Qt did not mark, whether the key
// is still down: a repeat's release and press are made together, so by the time the question is
// answered a repeated key is down again, while a key that came up is up.
#include "controls/HeldKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#if __has_include(<xcb/xcb.h>) && defined(QV_WITH_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#define QV_X_KEYS QT_CONFIG(xcb)
#if QV_X_KEYS && defined(QV_WITH_XCB_XKB) && __has_include(<xcb/xkb.h>)
// The C header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#define QV_X_DETECTABLE_REPEAT 1
#else
#define QV_X_DETECTABLE_REPEAT 0
#endif
#else
#define QV_X_KEYS 0
#define QV_X_DETECTABLE_REPEAT 0
#endif

namespace {

bool asPresses = false;  // the server repeats held keys as presses alone

#if QV_X_KEYS
// Qt's own connection to the X server (the flag is the client's, per connection), or none.
xcb_connection_t *xConnection()
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
#endif

}  // namespace

bool setRepeatHeldKeysAsPresses(bool on)
{
    asPresses = false;
#if QV_X_DETECTABLE_REPEAT
    if (xcb_connection_t *c = xConnection()) {
        // Qt has already said it uses the keyboard extension on this connection.
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        xcb_xkb_per_client_flags_reply_t *r = xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr);
        const bool supported = r && (r->supported & flag);
        asPresses = supported && (r->value & flag);
        std::free(r);
        return supported && asPresses == on;
    }
#endif
    return !on;
}

bool repeatHeldKeysAsPresses()
{
    static QPointer<QCoreApplication> asked;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && asked != app) {
        asked = app;
        setRepeatHeldKeysAsPresses(true);
    }
    return asPresses;
}

bool releaseOfHeldKey(const QKeyEvent *e)
{
    if (e->type() != QEvent::KeyRelease)
        return false;
    if (e->isAutoRepeat())
        return true;
#if QV_X_KEYS
    if (asPresses || e->nativeScanCode() == 0 || e->nativeScanCode() > 255 || !e->spontaneous())
        return false;
    xcb_connection_t *c = xConnection();
    if (!c)
        return false;
    xcb_query_keymap_reply_t *r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    const quint32 code = e->nativeScanCode();
    const bool down = r && (r->keys[code / 8] & (1u << (code % 8)));
    std::free(r);
    return down;
#else
    return false;
#endif
}
