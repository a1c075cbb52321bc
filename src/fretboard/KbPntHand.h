#pragma once
// A pointer's note handed to the arpeggiator windows that listen to the pointers ("KB Pnt"):
// the fretboard's and the keyboard's on-point pointers share it.
#include <functional>
#include <initializer_list>

class TArpBase;

namespace kbpnt {
struct Window {
    TArpBase *w;
    const bool *run;  // the window's run flag; null: the window needs none
};
// Each window of `order` in turn takes part when its "KB Pnt" box is checked, its window state
// is normal, its run flag (when it has one) is set and `takes` accepts it. It then gets the note
// and its pitch class in note record `record` (1-based) when it holds that record, and `took`
// runs for it.
void hand(std::initializer_list<Window> order, int record, int note, int pc,
          const std::function<bool(const TArpBase &)> &takes,
          const std::function<void(TArpBase &)> &took = {});
}  // namespace kbpnt
