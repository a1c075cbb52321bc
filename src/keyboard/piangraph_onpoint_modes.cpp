// The on-point mode controls: the list-source radios, "Select", "Rec" and "Main and Acc
// Melodic On-Point". The list walks are in OnPoint_modes.cpp.
#include "keyboard/OnPointControls.h"
#include "keyboard/piangraph.h"

#include "editors/Session.h"
#include "editors/Slicers.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "generator/GenLinks.h"
#include "generator/Unit2.h"
#include "keyboard/KbLinks.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <initializer_list>

namespace kbonpoint {

// list is 0 for Main, 1 for Acc and 2 for Acc2. The order matters: the selection and edit modes of
// the old list are cleared before the cursor xmmf1c goes to the head of an Acc list.
void sourceClick(TPianoGraph &pg, int list)
{
    Tmidiplayer *mp = midiplayer;
    if (list == 0) {
        selfilter = false;
        if (mp)
            mp->accsel = false;
    } else {
        if (mp)
            mp->accsel = true;
        // With the second player active an Acc choice stops at accsel, and the boxes, labels and
        // cursor stay as they were.
        if (p2active)
            return;
    }
    if (voiceinfo && voiceinfo->rec->Checked())
        voiceinfo->rec->setChecked(false);
    // Channel labels are numbered from 1 to 16, and their style goes back to plain in both slicers
    // and in the player. Missing windows and labels are skipped.
    for (int ch = 1; ch <= 16; ++ch) {
        for (TSliceForm *f : {static_cast<TSliceForm *>(Form4), static_cast<TSliceForm *>(Form5)})
            if (f && f->llabs[ch])
                f->llabs[ch]->Font().setStyle(TFontStyles{});
        if (mp && mp->llabs[ch])
            mp->llabs[ch]->Font().setStyle(TFontStyles{});
    }
    // An Acc list keeps the selection filter while the piano roll's mutesel is checked. For Main
    // it was cleared at the top.
    if (list != 0 && !(pianoroll && pianoroll->mutesel->Checked()))
        selfilter = false;
    if (voiceinfo && voiceinfo->none)
        voiceinfo->none->setChecked(true);
    if (list == 0) {
        pg.midmute = false;
        pg.xmmf1c = mainst;
    }
    for (TCheckBox *b : {pg.rec, pg.plussoff, pg.Oct, pg.mvonpnt, pg.tmonpnt, pg.Chnonpnt, pg.vol,
                         pg.NoteLength})
        if (b && b->Checked())
            b->setChecked(false);
    if (list == 1)
        pg.xmmf1c = mp ? mp->mfsustst : nullptr;
    else if (list == 2)
        pg.xmmf1c = mp ? mp->ntrlst : nullptr;
    if (list == 0)
        pg.Cop2chan();
}

void sourceMouseUp(TPianoGraph &, int list)
{
    if (SessionForm) {
        // The Session radios and the piano roll's group follow the choice, using the same 0, 1, 2
        // numbering.
        TRadioButton *r = list == 0 ? SessionForm->main : list == 1 ? SessionForm->acc1
                                                                    : SessionForm->acc2;
        if (r)
            r->setChecked(true);
    }
    if (pianoroll && pianoroll->RadioGroup1)
        pianoroll->RadioGroup1->setItemIndex(list);
    if (Tmidiplayer *mp = midiplayer; mp && mp->notesftSpin && mp->notesftSpin->Value() != 0) {
        // The remembered value is zeroed before the spin, so the two already agree when the spin
        // reaches 0.
        mp->notesftlast = 0;
        mp->notesftSpin->setValue(0);
    }
}

void selectpntClick(TPianoGraph &pg)
{
    if (!(storeplay || playpause) || !pg.selectpnt->Checked())
        return;
    pg.newmidioutreset();
    Tmidiplayer *mp = midiplayer;
    onpoint::SelectIn in;
    in.head = pg.chosenlist();
    pg.xmmf1c = in.head;
    in.mainloop = mainloop;
    // Without a player the defaults of SelectIn stand, and the capture still gets the list and the
    // loop.
    if (mp) {
        in.chan10 = mp->chanplay == 10;
        in.playchan = mp->playchanspin ? mp->playchanspin->Value() : 0;
        in.chanset = mp->chanset;
    }
    onpoint::selectcapture(pg, in, selfilter);
    if (mp)
        mp->grdseltrig = true;
    // The solo state holds only while the caption says so; with any other caption the flag is
    // dropped.
    if (pg.SelectMute) {
        if (pg.selectpnt->Caption() != "SoloSelect")
            pg.SelectMute = false;
        else if (pianoroll)
            pianoroll->mutesel->setChecked(true);
    }
}

void selectpntMouseUp(TPianoGraph &pg, TMouseButton Button)
{
    if (Button == mbRight) {
        pg.SelectMute = !pg.SelectMute;
        // Switching solo off ends here, and the filter and the proll marks keep their values.
        if (!pg.SelectMute) {
            pg.selectpnt->setCaption("Select");
            if (pianoroll)
                pianoroll->mutesel->setChecked(false);
            return;
        }
        pg.selectpnt->setCaption("SoloSelect");
        selfilter = true;
        if (pianoroll)
            pianoroll->mutesel->setChecked(true);
        pg.newmidioutreset();
        const Tmidiplayer *mp = midiplayer;
        // With a play channel set on Main, proll is rewritten for each note: true if its channel
        // is in the player's set, false otherwise. The closing node is not touched.
        if (pg.setmain->Checked() && mp && mp->playchanspin && mp->playchanspin->Value() > 0)
            for (midifpointer n = mainst; n && n->link; n = n->link)
                n->proll = chanHas(mp->chanset, n->midichan);
    } else if (Button == mbMiddle) {
        if (pianoroll)
            pianoroll->invrtsolo = !pianoroll->invrtsolo;
    } else if (!pg.selectpnt->Checked()) {
        // Reached by the left button: letting go with the box clear ends the selection filter.
        selfilter = false;
    }
}

void recClick(TPianoGraph &pg)
{
    midiplayer->recing = false;
    if (pg.rec->Checked()) {
        // Recording here and in the Session window exclude each other.
        if (SessionForm && SessionForm->rec->Checked())
            SessionForm->rec->setChecked(false);
        pg.SR->setChecked(true);
        pg.Cop2chan();
    }
    midifpointer n = pg.chosenlist();
    pg.xmmf1c = n;
    // Marking every note as moved keeps the existing ones apart from what is recorded next. The
    // loop ends with n on the closing node, or null for a null list.
    for (; n && n->link; n = n->link)
        n->midimoveud = true;
    // The cursor stays on the end node, where pointer recording appends.
    if (n)
        pg.xmmf1c = n;
}

void recMouseUp(TPianoGraph &pg)
{
    if (!pg.rec->Checked())
        return;
    // Rec here takes over from the other windows' Rec boxes and from the piano roll's keep. A
    // window that does not exist gives a null entry, which the loop skips.
    for (TCheckBox *b : {pianoroll ? pianoroll->keep : nullptr,
                         SessionForm ? SessionForm->rec : nullptr,
                         voiceinfo ? voiceinfo->rec : nullptr, Generate ? Generate->rec : nullptr})
        if (b && b->Checked())
            b->setChecked(false);
}

void MainandAccClick(TPianoGraph &pg)
{
    // Choosing the item again does not switch it off; mvonpntClick clears it.
    pg.MainandAcc->setChecked(true);
    pg.holdlp->setEnabled(true);
    pg.mvset.clear();
    const Tmidiplayer *mp = midiplayer;
    // The Acc list must have been started, which addchannop marks through msustinit. Otherwise
    // mvset stays empty.
    if (p2active || !mp || !mp->msustinit || !LayoutForm)
        return;
    onpoint::groupbykeys(pg, mp->mfsustst, keypos, LayoutForm->plonums,
                         onpoint::accgrouprule(pg.moct));
}

}  // namespace kbonpoint
