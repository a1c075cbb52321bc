// Small helpers for the window-layer tests: real Qt input events sent to a control's widget.
#pragma once

#include "controls/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qvtest {

// Sends one mouse event to the widget synchronously, so the handlers it triggers have run by the
// time this returns.
inline void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Qt's button state describes the moment after the event: a left press reports the left button
    // held, its release reports none.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), b, held, mods);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, pos, b, mods);
    mouse(w, QEvent::MouseButtonRelease, pos, b, mods);
}

inline void click(QWidget *w)
{
    click(w, w->rect().center());
}

// Press and release carry the same text and modifiers; a caller that wants a character typed must
// pass the text, since the key code alone leaves it empty.
inline void key(QWidget *w, int qtKey, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &up);
}

inline void wheel(QWidget *w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QPointF pos = w->rect().center();
    // The delta goes in as the vertical angle, in eighths of a degree, so 120 is one notch of a
    // common wheel.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

}  // namespace qvtest
