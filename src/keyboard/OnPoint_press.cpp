/*
 * Helpers that turn a key press into the sets and tables other code reads. A pitch class gives a
 * slot, taken as it is or counted from a root; adding and removing trigger notes changes the
 * pattern slot, the allowed notes and their backup together. The rest spread notes over octaves,
 * list them as rows and place a counter in each section.
 */
#include "keyboard/OnPointPress.h"

namespace onpoint {

int setcoord(int pc, bool letters, int root)
{
    if (letters)
        return pc;
    // The second modulo covers a pc below the root: pc 2 with root 5 gives -3, then 9.
    const int s = ((pc - root) % 12 + 12) % 12;
    return s == 0 ? 12 : s;
}

void trigadd(kbtrig::TrigFields &t, int s, int m)
{
    if (s >= 1 && s <= 12)
        t.pat[s] = static_cast<uint8_t>(m);
    t.allowed.add(m);
    t.backup.add(m);
}

bool trigremove(kbtrig::TrigFields &t, int s, int m, bool bybackup)
{
    if (!(bybackup ? t.backup : t.allowed).has(m))
        return false;
    const bool inslot = s >= 1 && s <= 12;
    if (inslot)
        t.pat[s] = 30;
    t.allowed.remove(m);
    t.backup.remove(m);
    if (!t.allowed.empty())
        return true;
    // The last allowed note stays: a trigger never runs out of notes by a key press.
    t.allowed.add(m);
    t.backup.add(m);
    if (inslot)
        t.pat[s] = static_cast<uint8_t>(m);
    return false;
}

void octavefill(noteset &s)
{
    for (int j = 30; j <= 87; ++j)
        if (s.has(j))
            for (int d : {12, -12, 24, -24})
                if (j + d <= 127)
                    s.add(j + d);
}

void noterows(Array1<int16_t, 16> &rows, const noteset &s)
{
    int k = 16;
    for (int n = 31; n <= 75 && k >= 1; ++n)
        if (s.has(n))
            rows[k--] = static_cast<int16_t>(n - 60);
    for (int n = 76; n <= 90 && k > 1; ++n)
        if (s.has(n))
            rows[k--] = static_cast<int16_t>(n - 60);
}

std::vector<int32_t> sectiontimes(int32_t counter, int numinloop, int sections, int32_t loop)
{
    std::vector<int32_t> v;
    if (numinloop <= 0)
        return v;
    // A counter on a boundary belongs to the end of the section before it: with numinloop 64, a
    // counter of 128 gives 64, 128 and 192 for three sections, if loop reaches that far.
    int32_t pos = counter % numinloop;
    if (pos == 0 && counter >= numinloop)
        pos = numinloop;
    for (int k = 0; k < sections; ++k) {
        int32_t t = int32_t(k) * numinloop + pos;
        if (t == 0)
            t = 1;
        else if (t > loop)
            t = 0;
        v.push_back(t);
    }
    return v;
}

}  // namespace onpoint
