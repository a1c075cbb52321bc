/*
 * Lists the skin sheets of the source tree and switches the running program's skin manager to one
 * of them or to the plain look.
 */
#include "ui/ui_support.h"

#include <QDir>

namespace ui {

std::vector<std::string> allSkins()
{
    std::vector<std::string> out;
    const QDir dir(QString::fromUtf8(QV_SOURCE_DIR "/Skins"));
    // Name order keeps the list the same from run to run; chopped(4) drops the extension, so
    // "Air.qss" becomes "Air".
    for (const QString &f : dir.entryList({"*.qss"}, QDir::Files, QDir::Name))
        out.push_back(f.chopped(4).toStdString());
    return out;
}

bool useSkin(const std::string &name)
{
    TsSkinManager &sm = *Form1->sSkinManager1;
    sm.setSkinDirectory(QV_SOURCE_DIR "/Skins/");
    sm.setSkinName(name);
    sm.setActive(true);
    processEvents();
    return sm.SkinLoaded();
}

std::vector<std::string> allSkinsAndNone()
{
    std::vector<std::string> out = allSkins();
    out.push_back("No Skin");
    return out;
}

bool useSkinOrNone(const std::string &name)
{
    if (name != "No Skin")
        return useSkin(name);
    Form1->sSkinManager1->setActive(false);
    processEvents();
    return true;
}

}  // namespace ui
