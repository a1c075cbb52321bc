/*
 * Holds the constant data and small rules behind the voicing and skin menus, with no window state
 * of its own. fretSpan works its span out from a tag, while the two table functions return
 * references to function-local statics built on the first call and valid until the program ends.
 * skinIndex searches the skin table, so its result can index skinItems directly.
 */
#include "mainwindow/MainCommands.h"

// Tag 1 gives 70 and tag 11 gives 570: 50 per fret, the same fret width TForm1::posneck uses, plus
// a constant 20.
int16_t fretSpan(int tag) { return static_cast<int16_t>(20 + 50 * tag); }

const std::array<KeySpanItem, 4> &keySpanItems()
{
    // The widest item spans four octaves of keys whatever its caption says.
    static const std::array<KeySpanItem, 4> items{{
        {"12 Keys", 180}, {"24 Keys", 360}, {"36 Keys", 540}, {"43 Keys", 720}}};
    return items;
}

const std::array<SkinItem, skinItemCount> &skinItems()
{
    // Captions and sheet names differ in some rows, such as "Deep Purple" and "DeepPurple". Keep
    // the row count equal to skinItemCount: a missing row would leave a zero-filled item whose
    // null caption skinIndex then compares.
    static const std::array<SkinItem, skinItemCount> items{{
        {"No Skin", "", false, clBlack},
        {"Air", "Air", false, clBlack},
        {"Aluminium", "Aluminium", false, clBlack},
        {"Android OS", "Android OS", false, clWhite},
        {"AutumnSky", "AutumnSky", false, clWhite},
        {"Beijing", "Beijing", false, clBlack},
        {"Black Box", "Black Box", false, clWhite},
        {"Deep", "Deep", false, clWhite},
        {"Deep Purple", "DeepPurple", false, clBlack},
        {"Elegant", "Elegant", false, clBlack},
        {"Emerald", "Emerald", true, clWhite},
        {"Fluent Night", "Fluent Night", true, clWhite},
        {"FM", "FM", true, clWhite},
        {"Office2007 Black", "Office2007 Black", false, clWhite},
        {"iOS4", "iOS4", false, clBlack},
        {"iOS dark", "iOS dark", false, clWhite},
        {"Lunar Base", "Lunar base", false, clBlack},
        {"Neon Night", "NeonNight", true, clWhite},
        {"Material Dark", "Material Dark", true, clWhite},
        {"Moonlight", "Moonlight", false, clWhite},
        {"Pulsar", "Pulsar", false, clBlack},
        {"Sapphire", "Sapphire", false, clBlack},
        {"SoapSky - Blue", "SoapSky - Blue", false, clBlack},
        {"Steam", "Steam", true, clWhite},
        {"Steam2", "Steam2", true, clWhite},
        {"Underwater", "Underwater", false, clBlack},
        {"Winter2011", "Winter2011", false, clBlack},
        {"XPLuna", "XPLuna", false, clBlack},
    }};
    return items;
}

int skinIndex(const std::string &caption)
{
    // The match is exact and on captions alone: "Deep Purple" gives 8, "DeepPurple" gives -1.
    for (int i = 0; i < skinItemCount; ++i)
        if (caption == skinItems()[i].caption)
            return i;
    return -1;
}
