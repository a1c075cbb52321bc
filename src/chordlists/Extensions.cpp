/*
 * Ties the Extensions window to its list builders: the find methods hand build() a function that
 * runs one builder on this window's list, and the click handlers work on the list between pull()
 * and push() or start a new build.
 */
#include "chordlists/Extensions.h"

FormSlot<Textsubchords> extsubchords;

Textsubchords::Textsubchords() : TRelForm(RelKind::Extensions) { setCaption("Extensions/Subchords"); }

void Textsubchords::findext() { build([](RelList &x, RelList &, const RelEnv &e) { extFindext(x, e); }); }
void Textsubchords::modfindext() { build([](RelList &x, RelList &, const RelEnv &e) { extModfindext(x, e); }); }
void Textsubchords::findlabext() { build([](RelList &x, RelList &, const RelEnv &e) { extFindlabext(x, e); }); }
void Textsubchords::modfindlabext()
{
    build([](RelList &x, RelList &, const RelEnv &e) { extModfindlabext(x, e); });
}

void Textsubchords::write_set(pcset set, int row)
{
    ::write_set(rl, env(), set, row);
    list->Invalidate();
}

void Textsubchords::LargeCFClick(TObject *)
{
    pull();
    // Repeats the last build, whose builder left its number in procdr.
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
