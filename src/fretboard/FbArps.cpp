#include "fretboard/FbArps.h"

#include "arps/Arp.h"
#include "shared/Shared.h"

#include <algorithm>

namespace fbarps {
namespace {
TArpBase *const *listOrder()
{
    static TArpBase *order[6];
    order[0] = ArpForm;
    order[1] = ArpF3;
    order[2] = ArpF2;
    order[3] = ArpForm2;
    order[4] = ArpF32;
    order[5] = ArpF22;
    return order;
}
}  // namespace

void resetListArps()
{
    TArpBase *const *w = listOrder();
    for (int k = 0; k < 6; ++k)
        if (w[k]->ArpOn->Checked()) {
            w[k]->arparcnt = 0;
            w[k]->setloaded = 0;
            w[k]->arprec.clear();
            w[k]->arprectemp.clear();
        }
}

void appendToListArps(int pc, int s, int note, bool spread)
{
    TArpBase *const *w = listOrder();
    for (int k = 0; k < 6; ++k) {
        TArpBase *a = w[k];
        const bool mustShow = !spread || k >= 3;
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
        a->arprectemp = a->arprec;
        a->arpplay();
    }
}
}  // namespace fbarps
