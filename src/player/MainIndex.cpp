/*
 * Gathers the nodes a Main step visits, and defines the shared indexes and Acc played record.
 */
#include "player/MainIndex.h"

MainIndex mainindex;
StepIndex accindex(false, true), acc2index(false, false);
PlayedMarks accplayed{&midiftype::pld2};

const std::vector<MainIndex::Entry> *MainIndex::visits(midifpointer head, int32_t mainloop, int32_t step,
                                                        chanset32 pulsing)
{
    if (!ready(head, mainloop))
        return nullptr;
    begin();
    // The first add to fail gives up the whole gathering; zero `pulsing` skips addpulses and
    // doesn't count as failure.
    if (!addstep(step) || !addmarks() || (pulsing && !addpulses(pulsing)) || !addtail(size() - 1))
        return nullptr;
    return &finish();
}
