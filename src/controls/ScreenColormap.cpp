// Top-level windows on an X server take the screen's default colormap.
//
// Qt's X platform gives every top-level window a colormap of its own, even when the window uses
// the screen's default visual. The X server's own tools then treat each of our windows as needing
// a colormap of its own: `xwd -root` reads such a window separately and drops one that lies wholly
// inside a lower window, showing the lower window's hidden (black) part instead. A window of the
// default visual has no need of a private colormap, so it is given the default one as soon as
// its native window exists, before it is mapped. Native windows are only touched when Qt creates
// them anyway: nothing is created ahead for windows not yet shown.
#include "controls/Internal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>

#if __has_include(<xcb/xcb.h>) && defined(QV_WITH_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#define QV_X_COLORMAPS QT_CONFIG(xcb)
#else
#define QV_X_COLORMAPS 0
#endif

#if QV_X_COLORMAPS
namespace {

// The screen's default colormap for a window of the default visual.
void giveDefaultColormap(xcb_connection_t *c, xcb_window_t w)
{
    // Both questions in flight at once: one round trip.
    const xcb_get_window_attributes_cookie_t ac = xcb_get_window_attributes(c, w);
    const xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, w);
    xcb_get_window_attributes_reply_t *attrs = xcb_get_window_attributes_reply(c, ac, nullptr);
    xcb_get_geometry_reply_t *geom = xcb_get_geometry_reply(c, gc, nullptr);
    if (attrs && geom) {
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
            const xcb_screen_t *s = it.data;
            if (s->root != geom->root)
                continue;
            // Another visual (a translucent window's 32-bit one) keeps the colormap made for it.
            if (attrs->visual == s->root_visual && attrs->colormap != s->default_colormap) {
                const uint32_t cmap = s->default_colormap;
                xcb_change_window_attributes(c, w, XCB_CW_COLORMAP, &cmap);
            }
            break;
        }
    }
    std::free(attrs);
    std::free(geom);
}

class ColormapWatch : public QObject {
public:
    ColormapWatch(QObject *parent, xcb_connection_t *c) : QObject(parent), conn_(c) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::PlatformSurface || !o->isWindowType())
            return false;
        if (static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto *w = static_cast<QWindow *>(o);
        // Qt's X platform makes a colormap for top-level windows only.
        if (w->parent() || w->surfaceType() == QSurface::OpenGLSurface || w->surfaceType() == QSurface::VulkanSurface)
            return false;
        giveDefaultColormap(conn_, xcb_window_t(w->winId()));
        return false;
    }

private:
    xcb_connection_t *conn_;
};

}  // namespace
#endif

void useScreenColormaps()
{
#if QV_X_COLORMAPS
    static QPointer<QCoreApplication> watched;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watched == app)
        return;
    watched = app;
    auto *gui = qobject_cast<QGuiApplication *>(app);
    if (!gui || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    app->installEventFilter(new ColormapWatch(app, x11->connection()));
#endif
}
