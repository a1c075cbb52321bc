// The global through which the program reaches one of its windows. Start-up may make the main
// window alone and leave the others for later; whatever then uses a window not yet made makes it
// first, with every window before it in the creation order, so each window's creation handler
// still runs in its place and sees what it saw when all were made at once.
#pragma once

namespace formslots {
// True while windows wait to be made.
inline bool waiting = false;
// Makes the windows up to the one held in `slot`, in their order (installed by start-up). From
// within the making of a window it makes nothing: a window not yet made then reads as none, as
// it did when the windows were made one after another.
void makeThrough(const void *slot);
// Before a change that reaches every window at once (a new skin): makes the windows left, unless
// one is being made (its handler's change reaches those made after it anyway).
void makeAll();
void setMaker(void (*maker)(const void *slot), void (*all)());
}  // namespace formslots

template <typename T>
class FormSlot {
public:
    constexpr FormSlot() = default;
    FormSlot(const FormSlot &) = delete;
    FormSlot &operator=(const FormSlot &) = delete;

    T *get() const
    {
        if (!p_ && formslots::waiting)
            formslots::makeThrough(this);
        return p_;
    }
    // The window if it is made, without making it.
    T *made() const { return p_; }
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    FormSlot &operator=(T *p)
    {
        p_ = p;
        return *this;
    }

private:
    T *p_ = nullptr;
};
