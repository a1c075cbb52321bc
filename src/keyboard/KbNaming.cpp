/*
 * Turns a set of pitch classes into text. Both public builders go through keyclassname, which
 * picks a letter name or a degree and cuts it to three characters, so the clipboard text and the
 * caption spell a class alike.
 */
#include "keyboard/KbNaming.h"

#include "mainwindow/ChordLib.h"

namespace {
int wrap12(int v)
{
    // The second modulo brings negatives into range: -3 gives 9. A class equal to the root gives
    // 0, which becomes 12.
    v = ((v % 12) + 12) % 12;
    return v == 0 ? 12 : v;
}

std::string cut3(std::string s)
{
    if (s.size() > 3)
        s.resize(3);
    return s;
}
}  // namespace

std::string keyclassname(int pc, bool letters, bool flats, int root)
{
    if (pc < 1 || pc > 12)
        return {};
    if (letters)
        return cut3(flats ? flatnames[pc] : sharpnames[pc]);
    return cut3(degnames[wrap12(pc - root)]);
}

std::string chordnotestext(pcset shown, bool letters, bool flats, int root)
{
    std::string text;
    for (int pc = 1; pc <= 12; ++pc)
        if (pcHas(shown, pc))
            text += keyclassname(pc, letters, flats, root) + " ";
    return text;
}

std::string chordlibname(pcset shown, bool letters, bool flats, int root, int rows)
{
    // The row count may come from a library file: never past the table.
    if (rows > chordlib.high())
        rows = chordlib.high();
    std::string name;
    for (int r = 1; r <= rows; ++r)
        for (int i = 1; i <= 12; ++i)
            if (chordlib[r].majorset[i] == shown) {
                name = keyclassname(rootOfEntry(i), letters, flats, root) + " " +
                       chordlib[r].majorid;
                // Leaves the rotation loop; later rows still run and may replace the name.
                break;
            }
    return name;
}
