/*
 * Writes fixed values straight into the roll window, the player and voiceinfo through their global
 * pointers, so all three objects must exist before the call. Boxes and menu items go through their
 * setters, the rest by plain assignment.
 */
#pragma once
// The Grid window back to its start state between player tests: its play modes, marks and
// sets are read by the players' steps.
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "player/PlayerUnit.h"

inline void resetgrid()
{
    Tpianoroll *g = pianoroll;
    g->Hide();
    for (TMenuItem *m : {g->StayAt1, g->Mute1, g->Remove, g->SubLoop, g->CountbetweenX1, g->SkipbetweenX1,
                         g->StayAt2, g->Mute2, g->Remove2, g->CountbetweenX3, g->SkipbetweenX3})
        m->setChecked(false);
    for (TCheckBox *b : {g->mutesel, g->loopselect, g->StayAtLp})
        b->setChecked(false);
    g->RadioGroup1->setItemIndex(0);
    g->hideshow->setCaption("Show");
    g->gostat = g->popused = g->invrtsolo = g->Countblank = g->Countblank2 = false;
    g->lastltmp = 0;
    g->gfromvar = g->gtovar = g->gfromvarls = g->gtovarls = 0;
    g->orig.clear();
    g->origall.clear();
    g->marks.clear();
    g->marks2.clear();
    // One of these three flags stays true, so they can't simply be cleared together.
    g->AllRad = true;
    g->LpRad = g->TmRad = false;
    g->clearcells();
    for (TCheckBox *b : {g->Add, g->Cut, g->dup, g->vol, g->shape, g->keep, g->accgroove})
        b->setChecked(false);
    g->harmv->setChecked(true);
    // Written after the boxes are unchecked: their OnClick stays attached, unlike in
    // genswitch::quiet, so these values stand whatever a handler did.
    g->shape->setCaption("Shape");
    g->shpall = g->shprel = false;
    g->addchn->setValue(0);
    Tmidiplayer *p = midiplayer;
    p->st = p->st2 = p->st3 = p->stacc = p->st2acc = p->st3acc = 0;
    p->st2go = p->st3go = p->st2goacc = p->st3goacc = false;
    p->mtimercntsublp = p->skipfirst = p->skiplast = 0;
    // The only player field here whose reset value isn't zero or false.
    p->chansetpr = ALLBUT10;
    voiceinfo->st2bool = voiceinfo->st3bool = false;
}
