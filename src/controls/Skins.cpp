#include "controls/Skins.h"

#include "controls/Internal.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

TsSkinManager::TsSkinManager(TControl *, const std::string &name) : TComponent(name) {}

std::string TsSkinManager::SkinFile() const
{
    std::string dir = skinDirectory_;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir + skinName_ + ".qss";
}

void TsSkinManager::setSkinDirectory(const std::string &d)
{
    skinDirectory_ = d;
    if (active_)
        apply();
}

void TsSkinManager::setSkinName(const std::string &n)
{
    skinName_ = n;
    if (active_)
        apply();
}

void TsSkinManager::setActive(bool b)
{
    active_ = b;
    apply();
}

void TsSkinManager::UpdateSkin()
{
    apply();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->update();
}

void TsSkinManager::apply()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QString sheet;
    loaded_ = false;
    if (active_ && !skinName_.empty()) {
        QFile f(qs(SkinFile()));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            sheet = QString::fromUtf8(f.readAll());
            loaded_ = true;
        }
    }
    // A skin that cannot be read leaves the default look.
    if (app->styleSheet() != sheet)
        app->setStyleSheet(sheet);
}
