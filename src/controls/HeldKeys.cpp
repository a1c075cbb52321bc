// A key held down on an X server. Left alone, the server repeats it as a release and a press per
// repeat, both with the same time; Qt marks the pair as a repeat only when the press already waits
// in its queue as it handles the release, which it often does not (the busier the program, the
// less), and an unmarked release ends the note a held key plays. So the server is asked to repeat
// a held key as presses alone (XKB's detectable auto-repeat) and to send the one release when the
// key comes up. A server that cannot is asked, at each release Qt did not mark, whether the key
// is still down: a repeat's release and press are made together, so by the time the question is
// answered a repeated key is down again, while a key that came up is up.
// Either way Qt marks few of the presses that repeat a key, so the program keeps its own account
// of the keys that are down: a press of a key that has not come up since its last press repeats.
#include "controls/HeldKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <bitset>
#include <cstdlib>
#include <functional>

#if __has_include(<xcb/xcb.h>) && defined(QV_WITH_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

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

// The server's keymap: the keys down at this moment (none when it cannot be asked).
std::bitset<256> keysDown()
{
    std::bitset<256> down;
    xcb_connection_t *c = xConnection();
    if (!c)
        return down;
    xcb_query_keymap_reply_t *r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (r)
        for (int code = 0; code < 256; ++code)
            down[code] = r->keys[code / 8] & (1u << (code % 8));
    std::free(r);
    return down;
}
#else
std::bitset<256> keysDown() { return {}; }
#endif

// A release Qt did not mark: made for a key still down (a repeat), asked of the server.
bool askedHeld(const QKeyEvent *e)
{
    if (e->isAutoRepeat())
        return true;
#if QV_X_KEYS
    if (asPresses || e->nativeScanCode() == 0 || e->nativeScanCode() > 255 || !e->spontaneous())
        return false;
    return keysDown()[e->nativeScanCode()];
#else
    return false;
#endif
}

// Follows the keys that are down, from the key events as they reach a window of the program
// (once each, before any control sees them): a press of a key already down is a repeat. The
// server's keymap fills in what happened while the focus was elsewhere.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(QGuiApplication *app) : QObject(app)
    {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::focusWindowChanged, this, &KeyWatch::focusMoved);
        focus_ = QGuiApplication::focusWindow();
    }

    bool repeats = false;               // the press being handled
    std::function<void()> focusLeaves;  // what a window that loses the focus ends

    // The verdict on the release last judged, when `e` is that release.
    bool judged(const QKeyEvent *e, bool &held) const
    {
        if (!release_.valid || e->nativeScanCode() != release_.code || e->timestamp() != release_.time ||
            e->key() != release_.key)
            return false;
        held = release_.held;
        return true;
    }

protected:
    bool eventFilter(QObject *o, QEvent *ev) override
    {
        const QEvent::Type t = ev->type();
        if ((t != QEvent::KeyPress && t != QEvent::KeyRelease) || !o->isWindowType())
            return false;
        auto *e = static_cast<QKeyEvent *>(ev);
        const int code = codeOf(e);
        if (t == QEvent::KeyPress) {
            repeats = e->isAutoRepeat() || (code >= 0 ? down_[code] : keys_.contains(e->key()));
            if (code >= 0)
                down_[code] = true;
            else
                keys_.insert(e->key());
            // Handlers asked later, outside any key event, hear no repeat.
            if (repeats && !clearing_) {
                clearing_ = true;
                QMetaObject::invokeMethod(this, [this] { repeats = clearing_ = false; }, Qt::QueuedConnection);
            }
            return false;
        }
        const bool held = askedHeld(e);
        release_ = {true, e->nativeScanCode(), e->timestamp(), e->key(), held};
        if (!held) {
            if (code >= 0)
                down_[code] = false;
            else
                keys_.remove(e->key());
        }
        return false;
    }

private:
    static int codeOf(const QKeyEvent *e)
    {
        const quint32 c = e->nativeScanCode();
        return c > 0 && c < 256 ? int(c) : -1;
    }
    void focusMoved(QWindow *now)
    {
        QWindow *was = focus_;
        focus_ = now;
        // The keys down as the focus moves: their repeats are no new presses wherever they go.
        down_ = keysDown();
        keys_.clear();
        if (was && was != now && focusLeaves)
            focusLeaves();
    }

    std::bitset<256> down_;  // by the window system's key code
    QSet<int> keys_;         // keys that came without one (synthesized), by Qt's key
    struct {
        bool valid = false;
        quint32 code = 0;
        ulong time = 0;
        int key = 0;
        bool held = false;
    } release_;
    QPointer<QWindow> focus_;
    bool clearing_ = false;
};

QPointer<KeyWatch> watch;
std::function<void()> pendingHook;  // set before the application was made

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
        if (auto *gui = qobject_cast<QGuiApplication *>(app)) {
            watch = new KeyWatch(gui);
            watch->focusLeaves = pendingHook;
        }
    }
    return asPresses;
}

bool releaseOfHeldKey(const QKeyEvent *e)
{
    if (e->type() != QEvent::KeyRelease)
        return false;
    // Judged once as it reached the window: the server is not asked again per control.
    if (bool held = false; watch && watch->judged(e, held))
        return held;
    return askedHeld(e);
}

bool keyPressRepeats() { return watch && watch->repeats; }

void onKeyboardFocusLeaves(std::function<void()> f)
{
    pendingHook = f;
    if (watch)
        watch->focusLeaves = std::move(f);
}
