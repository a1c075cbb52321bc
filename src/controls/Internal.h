// Qt side of the window layer: the object that carries a widget's events to its control.
// Included only by the layer's own sources.
#pragma once

#include "controls/Control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QFont;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;

// Every top-level window made from now on takes the screen's default colormap on an X server
// (nothing elsewhere); once per application.
void useScreenColormaps();

class ControlBridge : public QObject {
public:
    ControlBridge(TControl *c, QWidget *main);
    ~ControlBridge() override;
    // Another widget whose events belong to the control (inner edit, list viewport). With
    // clientOrigin its coordinates are the control's client coordinates as they are.
    void watch(QWidget *w, bool clientOrigin = false);
    void release() { ctl_ = nullptr; }
    TControl *control() const { return ctl_; }
    bool eventFilter(QObject *obj, QEvent *ev) override;

    static uint16_t keyCode(const QKeyEvent *e);
    static TShiftState shiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b);
    static TMouseButton buttonOf(Qt::MouseButton b);

private:
    bool watched(QObject *o) const;
    QPoint clientPos(QObject *obj, QPointF pos) const;
    bool keyEvent(QObject *obj, QKeyEvent *e, bool down);
    bool contextMenu(QPoint global, QPoint local);

    TControl *ctl_;
    QPointer<QWidget> main_;
    const QWidget *owned_;  // the widget whose owner this bridge records
    std::vector<std::pair<QPointer<QWidget>, bool>> extra_;
    bool hasFocus_ = false;
    QEvent *passing_ = nullptr;
    bool passThrough(QObject *obj, QEvent *ev);
};

// The QWidget of a control, for the layer's own use.
QString qs(const std::string &s);
std::string ss(const QString &s);
// The TControl that a widget belongs to (nullptr when none).
TControl *controlOf(const QWidget *w);

// Style sheet colour rules for a control whose colours were set by the program (they win over
// the skin): background when Color differs from defBack, text when Font.Color is not default.
std::string colorRules(const TControl &c, bool background, bool text, TColor defBack);
std::string cssOf(TColor c);
// v * m / d rounded to the nearest (window zoom); v itself when d is 0.
int mulDiv(int v, int m, int d);

// One-line edits (TEdit, TSpinEdit): text set only when it differs, and the selection as the
// original reports it (the caret when nothing is selected), clamped to the text.
void setLineText(QLineEdit *e, const std::string &s);
int lineSelStart(const QLineEdit *e);
void setLineSelStart(QLineEdit *e, int i);
void setLineSelLength(QLineEdit *e, int n);

// The advance of a line of text and the line height in a font, as QFontMetrics gives them,
// remembered per font and text.
int textWidth(const QFont &f, const QString &text);
int textHeight(const QFont &f);

// The colour a widget shows for one of the window system's colours under the skin in force
// (the skin's base, text and selection colours); any other colour is returned as it is.
TColor skinColor(TColor c, const QWidget *w);

