#include "chordlists/VarUnit.h"

#include "chordlists/Extensions.h"

Tvar2form *var2form = nullptr;

Tvar2form::Tvar2form() : TRelForm(RelKind::Var2) { setCaption(""); }

TVarianceform *Varianceform = nullptr;

TVarianceform::TVarianceform() : TRelForm(RelKind::Variance) { setCaption("Variance of "); }

namespace {
// Runs one Variance build with both windows' content taken from and put back to the controls.
template <typename F>
void build(TVarianceform &v, F f)
{
    v.pull();
    if (extsubchords)
        extsubchords->pull();
    RelList spare(RelKind::Extensions);
    f(v.rl, extsubchords ? extsubchords->rl : spare, TRelForm::env());
    v.push();
    if (extsubchords)
        extsubchords->push();
}
}  // namespace

void TVarianceform::findext(int vnum, bool inpt)
{
    build(*this, [&](RelList &v, RelList &x, const RelEnv &e) { varFindext(v, x, e, vnum, inpt); });
}

void TVarianceform::modfindext(int vnum)
{
    build(*this, [&](RelList &v, RelList &x, const RelEnv &e) { varModfindext(v, x, e, vnum); });
}

void TVarianceform::findvarrun()
{
    build(*this, [&](RelList &v, RelList &, const RelEnv &e) { varFindvarrun(v, e); });
}

void TVarianceform::findlabext(int vnum)
{
    build(*this, [&](RelList &v, RelList &, const RelEnv &e) { varFindlabext(v, e, vnum); });
}

void TVarianceform::modfindlabext(int vnum)
{
    build(*this, [&](RelList &v, RelList &, const RelEnv &e) { varModfindlabext(v, e, vnum); });
}
