/*
 * Builds one chord at a time inside the checked arpeggiator windows and then starts it.
 * resetListArps empties their records, appendToListArps adds one record per call, and
 * handToListArps numbers the records and starts play, so a chord needs the calls in that order.
 * The chord lives in the windows themselves, as arparcnt and arprec, not here.
 */
#include "fretboard/FbArps.h"

#include "arps/Arp.h"
#include "shared/Shared.h"

#include <algorithm>

namespace fbarps {
void resetListArps()
{
    for (int k = 1; k <= 6; ++k)
        if (TArpBase *a = arpwindow(k); a->ArpOn->Checked()) {
            a->arparcnt = 0;
            a->setloaded = 0;
            a->arprec.clear();
            a->arprectemp.clear();
        }
}

void appendToListArps(int pc, int s, int note, bool spread)
{
    for (int k = 1; k <= 6; ++k) {
        TArpBase *a = arpwindow(k);
        const bool mustShow = !spread || k >= 4;  // the Alt. windows
        if (!a->ArpOn->Checked() || a->arparcnt >= 12 || a->arparcnt < 0 ||
            (mustShow && !a->Showing()))
            continue;
        pcAdd(a->setloaded, pc);
        ++a->arparcnt;
        arprectype r;
        r.arpnotes = static_cast<int16_t>(note);
        r.zz = static_cast<int16_t>(pc);
        r.qq = static_cast<int16_t>(s);
        r.onn = false;
        a->arprec.resize(static_cast<size_t>(a->arparcnt));
        a->arprec.back() = r;
        a->arprectemp.resize(a->arprec.size());
    }
}

void handToListArps()
{
    TArpBase *const order[6] = {ArpForm, ArpForm2, ArpF3, ArpF2, ArpF32, ArpF22};
    for (TArpBase *a : order) {
        if (!a->ArpOn->Checked())
            continue;
        // A negative arparcnt becomes 0 and one larger than arprec is cut to its size, so the
        // loops below stay inside the records.
        const size_t n = std::min(a->arprec.size(), static_cast<size_t>(std::max(0, int(a->arparcnt))));
        if (a == ArpForm)
            for (size_t i = 0; i < n; ++i) {
                size_t m = i;
                for (size_t j = i + 1; j < n; ++j)
                    if (a->arprec[j].arpnotes < a->arprec[m].arpnotes)
                        m = j;
                std::swap(a->arprec[i], a->arprec[m]);
            }
        for (size_t i = 0; i < n; ++i)
            a->arprec[i].ord = static_cast<int16_t>(i + 1);
        // Copied after sorting and numbering, so arprectemp holds the same order and ord values
        // before arpplay starts.
        a->arprectemp = a->arprec;
        a->arpplay();
    }
}
}  // namespace fbarps
