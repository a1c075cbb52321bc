#include "editors/voiceinfoUnit.h"

Tvoiceinfo *voiceinfo = nullptr;

Tvoiceinfo::Tvoiceinfo()
{
    for (int c = 1; c <= 16; ++c) {
        mi[c] = new TLabel(this, "mi" + std::to_string(c));
        mi[c]->setCaption(std::to_string(c));
        mi[c]->setBounds(10 + 24 * (c - 1), 100, 20, 16);
    }
    setCaption("Mix");
}

// PENDING(editors): the window's own defaults and controls.
void Tvoiceinfo::FormCreate() {}
