#include "arps/SyncUnit.h"

Tsyncarpsalt *syncarpsalt = nullptr;
Tsyncarps *syncarps = nullptr;

TSyncBase::TSyncBase(const char *name, const char *caption)
{
    setName(name);
    setCaption(caption);
    setClientWidth(300);
    setClientHeight(110);
    shiftlab = new TLabel(this, "shiftlab");
    shiftlab->setCaption("Shift Time");
    shiftlab->setBounds(60, 4, 80, 18);
    TLabel **labs[3] = {&arp1lab, &arp2lab, &arp3lab};
    TSpinEdit **spins[3] = {&arp1chan, &arp2chan, &arp3chan};
    TCheckBox **rests[3] = {&arp1rest, &arp2rest, &arp3rest};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        auto *l = new TLabel(this, "arp" + n + "lab");
        l->setCaption("Arp" + n);
        l->setBounds(4, 28 + i * 26, 50, 18);
        *labs[i] = l;
        auto *s = new TSpinEdit(this, "arp" + n + "chan");
        s->setMinValue(-100);
        s->setMaxValue(100);
        s->setValue(0);
        s->setBounds(60, 24 + i * 26, 60, 22);
        *spins[i] = s;
        // PENDING(arps): the rest of the window (effect rows, their handlers).
        auto *r = new TCheckBox(this, "arp" + n + "rest");
        r->setCaption("Rest before Ovly");
        r->setBounds(130, 26 + i * 26, 150, 20);
        *rests[i] = r;
    }
}

void TSyncBase::FormCreate()
{
    for (TSpinEdit *s : {arp1chan, arp2chan, arp3chan})
        s->setValue(0);
}

int TSyncBase::shift(int n) const
{
    const TSpinEdit *s = n == 1 ? arp1chan : n == 2 ? arp2chan : arp3chan;
    return s->Value();
}

TCheckBox *TSyncBase::restbox(int n) const { return n == 1 ? arp1rest : n == 2 ? arp2rest : arp3rest; }

void TSyncBase::showplaying(int n)
{
    TLabel *labs[3] = {arp1lab, arp2lab, arp3lab};
    for (int i = 0; i < 3; ++i)
        labs[i]->Font().setColor(i + 1 == n ? 0xFFFF00 : 0x000000);
}

Tsyncarpsalt::Tsyncarpsalt() : TSyncBase("syncarpsalt", "Sync Arps Alt.") {}
Tsyncarps::Tsyncarps() : TSyncBase("syncarps", "Sync Arps") {}
