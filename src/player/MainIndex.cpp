#include "player/MainIndex.h"

MainIndex mainindex;
StepIndex accindex(false, true), acc2index(false, false);

const std::vector<MainIndex::Entry> *MainIndex::visits(midifpointer head, int32_t mainloop, int32_t step,
                                                        chanset32 pulsing)
{
    if (!ready(head, mainloop))
        return nullptr;
    begin();
    if (!addstep(step) || !addmarks() || (pulsing && !addpulses(pulsing)) || !addtail(size() - 1))
        return nullptr;
    return &finish();
}

void MainIndex::clearpld(midifpointer head, bool whole)
{
    if (!whole && pldexact_ && head == pldhead_ && listgeneration == pldgen_) {
        for (size_t i = 0; i < pldcount_; ++i)
            pldnodes_[i]->pld = false;
    } else {
        for (midifpointer p = head; p && p->link; p = p->link)
            p->pld = false;
        pldexact_ = true;
        pldhead_ = head;
        pldgen_ = listgeneration;
    }
    pldcount_ = 0;
}
