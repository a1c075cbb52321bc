#include "midi/ListParts.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<ListNotes *> &parts()
{
    static std::vector<ListNotes *> all;
    return all;
}
}  // namespace

ListNotes::ListNotes() { parts().push_back(this); }

ListNotes::~ListNotes()
{
    auto &all = parts();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void endlistparts()
{
    for (ListNotes *p : parts())
        p->endall();
}
