// The skin manager: a skin is a Qt style sheet "<SkinDirectory>/<SkinName>.qss" applied to every
// window. A missing or unreadable file leaves the default look.
#pragma once

#include "controls/Classes.h"

#include <QString>

class QWidget;
class TControl;

// Gives a widget its own look rules; on a window they go with the skin it carries. A widget not
// yet polished takes them when it is, unless `now`.
void setWidgetLook(QWidget *w, const QString &look, bool now = false);
// A program window takes the skin when it is first shown or measured, not when Qt polishes it.
void dressOnFirstShow(QWidget *window);
// Puts the skin in force on the window holding `w` now: measuring a control needs it.
void dressWindowOf(QWidget *w);
// True when the outermost window `window` carries the skin in force.
bool carriesSkinInForce(const QWidget *window);
// The skin sheet every window takes, empty for the default look.
QString skinSheetInForce();

class TsSkinManager : public TComponent {
public:
    explicit TsSkinManager(TControl *owner = nullptr, const std::string &name = "");
    std::string SkinDirectory() const { return skinDirectory_; }
    void setSkinDirectory(const std::string &d);
    std::string SkinName() const { return skinName_; }
    void setSkinName(const std::string &n);
    bool Active() const { return active_; }
    void setActive(bool b);
    bool SkinLoaded() const { return loaded_; }  // a style sheet is in force
    std::string SkinFile() const;                // the file for the current name
    void UpdateSkin();                           // reloads and repaints every window
    void RepaintForms() { UpdateSkin(); }

private:
    void apply();
    std::string skinDirectory_;
    std::string skinName_;
    bool active_ = false;
    bool loaded_ = false;
};

using SkinManager = TsSkinManager;
