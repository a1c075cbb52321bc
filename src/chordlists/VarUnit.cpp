/*
 * Defines the Variance window and its Var2 sibling over TRelForm; the Variance builders run
 * through build, which pulls the controls before the list function and pushes the result after it.
 */
#include "chordlists/VarUnit.h"

FormSlot<Tvar2form> var2form;

Tvar2form::Tvar2form() : TRelForm(RelKind::Var2) { setCaption(""); }

FormSlot<TVarianceform> Varianceform;

TVarianceform::TVarianceform() : TRelForm(RelKind::Variance) { setCaption("Variance of "); }

void TVarianceform::findext(int vnum, bool inpt)
{
    // Capturing by reference holds because build calls the function before it returns.
    build([&](RelList &v, RelList &x, const RelEnv &e) { varFindext(v, x, e, vnum, inpt); });
}

void TVarianceform::modfindext(int vnum)
{
    build([&](RelList &v, RelList &x, const RelEnv &e) { varModfindext(v, x, e, vnum); });
}

void TVarianceform::findvarrun()
{
    build([](RelList &v, RelList &, const RelEnv &e) { varFindvarrun(v, e); });
}

void TVarianceform::findlabext(int vnum)
{
    build([&](RelList &v, RelList &, const RelEnv &e) { varFindlabext(v, e, vnum); });
}

void TVarianceform::modfindlabext(int vnum)
{
    build([&](RelList &v, RelList &, const RelEnv &e) { varModfindlabext(v, e, vnum); });
}
