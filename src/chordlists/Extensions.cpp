#include "chordlists/Extensions.h"

Textsubchords *extsubchords = nullptr;

Textsubchords::Textsubchords() : TRelForm(RelKind::Extensions) { setCaption("Extensions/Subchords"); }

namespace {
template <typename F>
void build(Textsubchords &x, F f)
{
    x.pull();
    f(x.rl, TRelForm::env());
    x.push();
}
}  // namespace

void Textsubchords::findext() { build(*this, extFindext); }
void Textsubchords::modfindext() { build(*this, extModfindext); }
void Textsubchords::findlabext() { build(*this, extFindlabext); }
void Textsubchords::modfindlabext() { build(*this, extModfindlabext); }

void Textsubchords::write_set(pcset set, int row)
{
    ::write_set(rl, env(), set, row);
    list->Invalidate();
}

void Textsubchords::LargeCFClick(TObject *)
{
    pull();
    switch (rl.procdr) {
    case 1: findlabext(); break;
    case 2: modfindlabext(); break;
    case 4: findext(); break;
    case 5: modfindext(); break;
    default: break;
    }
}

void Textsubchords::clearhClick(TObject *)
{
    pull();
    ::clearhClick(rl);
    push();
}
